/*
 * Upgrades company databases on both engines and then checks their views, foreign keys and
 * leftover tables. One test changes a copy of the catalogue to act as a later release, and sees
 * which differences UpgradeCompany carries over and which it leaves out with a log line. The other
 * selects from each listed view, once in a company created from the current catalogue and once in
 * one upgraded from the first, so both ways must lead to the same columns.
 */
#include <gtest/gtest.h>

#include "Catalogues.h"
#include "CompanyFixture.h"
#include "CompanyUpgrade.h"
#include "db/Recordset.h"
#include "db/schema/DatabaseCreation.h"
#include "db/schema/LiveSchema.h"
#include "db/schema/SchemaTools.h"
#include "support/DbTestSupport.h"

using namespace velmarp;
using namespace velmarp::db;
using namespace velmarp::updater;

namespace {

class ViewsAndRelationsTest : public ::testing::TestWithParam<Engine> {};

}  // namespace

TEST_P(ViewsAndRelationsTest, ViewsAreReplacedOwnViewsKeptAndBrokenRelationsLeftOut) {
    test::CompanyDatabase company(GetParam());
    {
        auto c = company.open();
        test::CreateWithRows(*c, schema::CompanyCatalogue());
        // This code breaks the relation RelClientiIVA that is added to the catalogue below. The
        // database has no such relation yet, so the update is accepted here.
        c->execute("UPDATE TbClient SET cmclcoivdf = 'ZZ'");  // no such VAT code
        c->execute("CREATE VIEW mia_vista AS SELECT cmclcodcli FROM TbClient");
        // Neither this table nor mia_vista belongs to the catalogue, yet the upgrade must drop the
        // table and keep the view.
        c->execute("CREATE TABLE zTEMP_Stampa (IDPC TEXT)");
    }
    // The next version: one view changed, two relations new, one of which
    // the client's row breaks.
    SchemaCatalogue next = schema::CompanyCatalogue();
    // Only the text of the view changes. The copy keeps its version number, so the new view has to
    // be put in place although that number is the same.
    for (ViewDef& v : next.views)
        if (v.name.compare("qry_TabNA", Qt::CaseInsensitive) == 0) v.sql = "SELECT Cod, 1 AS Nuova FROM Tabelle WHERE Cat = 'NA'";
    // The parts are the relation's name, the referring table with its columns, then the referenced
    // table with its columns.
    next.relations.push_back({"RelClientiIVA", "TbClient", {"cmclcoivdf"}, "TabIVA", {"Codice_IVA"}});
    next.relations.push_back({"RelArticoliIVA", "Articoli", {"CodIva"}, "TabIVA", {"Codice_IVA"}});
    UpgradeOptions options;
    options.installedVersion = "2.6.0";
    // The options hold a pointer to the local catalogue, so next has to live until UpgradeCompany
    // returns.
    options.catalogue = &next;
    const CompanyUpgradeResult r = UpgradeCompany(company.settings(), UpgradeType::Quick, options);
    ASSERT_TRUE(r.succeeded()) << r.error.toStdString();
    // Data that breaks a new relation costs a log line, not the upgrade. One row of TbClient has a
    // code missing from TabIVA, hence the count of 1; RelArticoliIVA is created and gets no line.
    EXPECT_EQ(r.log, (QStringList{"Relazione RelClientiIVA non creata: 1 righe non hanno la riga collegata",
                                  "Elenco dei CAP (cap.txt nella cartella del programma) non presente: passo saltato"}));

    auto c = company.open();
    EXPECT_NO_THROW(c->query("SELECT Nuova FROM qry_TabNA"));
    EXPECT_EQ(c->query("SELECT cmclcodcli FROM mia_vista").recordCount(), 1);
    EXPECT_FALSE(TableExists(*c, "zTEMP_Stampa"));
    const LiveSchema live = DescribeDatabase(*c);
    EXPECT_TRUE(live.table("Articoli")->foreignKey("RelArticoliIVA"));
    EXPECT_FALSE(live.table("TbClient")->foreignKey("RelClientiIVA"));
    // The row that stands in the way of the relation keeps its value; it is neither corrected nor
    // emptied.
    EXPECT_EQ(c->query("SELECT cmclcoivdf FROM TbClient").value(0).toText(), "ZZ");
}

// Every stored query the program reads by name, with the columns it reads,
// in a new company and in the oldest one once upgraded.
TEST_P(ViewsAndRelationsTest, EveryStoredQueryTheProgramNamesExistsWithItsColumns) {
    const QStringList services{"Codice", "Descrizione", "Prezzo", "Costo", "Gruppo", "Tipologia"};
    // An empty list asks only that the view can be queried. A filled one names columns that must
    // be there, and further columns are allowed.
    const std::vector<std::pair<const char*, QStringList>> queries{
        {"qry_Anagrafiche", {}}, {"qry_brListini", {}}, {"qry_brArticoli", services}, {"qry_brServizi", services},
        {"qry_ServiziFatt", {"ID", "Tipo", "Codice", "CodArt", "Stato", "RifEsercizio", "RifNumero", "Mode"}},
        {"qry_TabCP", {}}, {"qry_TabNA", {}}, {"qry_TabRI", {}}, {"qry_TabTC", {}}, {"qry_TabTFAT", {}},
        {"qry_CodArtFor", {}}, {"qry_Azienda", {"Denominazione", "Indirizzo", "Localita"}}, {"_sp_Azienda", {}},
        {"_sp_brDocHeads", {}}, {"_sp_brDocRows", {}}, {"_sp_brDocScad", {}}, {"_Scad_View", {}},
        {"_Scad_Scheda", {}}, {"_Scad_Scheda01", {}},
        {"_Scad_Solleciti", {"IDScad", "IDRata", "TipoAnag", "CodAnag", "Denominazione", "Stato", "email",
                             "documento", "sollecito", "dtsollecito", "dtscad", "valuta", "totale", "sospesa",
                             "docesercizio", "docnumreg"}},
        {"_brAmministratori", {}},
        {"qry_RIBA", {"Esercizio", "Numero", "NRata", "CodAnag", "CodPag", "CodBanca", "BancaAppoggio", "Scadenza",
                      "Saldata", "IDEffetto", "DataEmissione", "NumDoc", "Documento"}},
        {"qry_Certificazioni", {}},
        {"qry_Pagamenti", {"Cod", "Tipo", "NRate", "Rateazione", "Inizio", "DataFissa", "distanza", "finemese",
                           "IVAPrimaRata", "ggPosticipo", "ggPostAgosto", "ggPostDicembre", "PianoPagamento"}},
        {"Doc_GetResiduoNew", {}}, {"Doc_GetTotArt", {}}, {"Doc_Contributi", {}},
    };
    // Guards the list itself: an entry lost or added in an edit shows up here.
    ASSERT_EQ(queries.size(), 27u);
    auto check = [&](Connection& c) {
        for (const auto& [name, columns] : queries) {
            SCOPED_TRACE(name);
            Recordset rs;
            // The condition lets no row through, but the engine still has to resolve the view and
            // its columns, so a broken view throws even in an empty company. A failed ASSERT
            // leaves the lambda, and the views after that one are not tried.
            ASSERT_NO_THROW(rs = c.query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(name)));
            QStringList fields;
            // Both sides are put in lower case, so a difference in case between an engine's names
            // and this list does not matter.
            for (int i = 0; i < rs.fieldCount(); ++i) fields << rs.field(i).name.toLower();
            for (const QString& column : columns) EXPECT_TRUE(fields.contains(column.toLower())) << column.toStdString();
        }
    };
    test::CompanyDatabase fresh(GetParam());
    {
        auto c = fresh.open();
        CreateDatabase(*c, schema::CompanyCatalogue());
        check(*c);
        // Only active services are listed; only billed services are billed.
        c->execute("INSERT INTO Articoli (CodArt, Descrizione, Stato, grMerc1, grMerc2) VALUES "
                   "('CONS', 'Consulenza', 0, 'A', 'B'), ('VECCHIO', 'Non più offerto', 1, NULL, NULL)");
        // The two rows differ in Stato alone: qry_ServiziFatt must return the one with 10 and
        // leave out the one with 0.
        c->execute("INSERT INTO Servizi (Tipo, Codice, CodArt, Stato) VALUES ('C', '000001', 'CONS', 0), "
                   "('C', '000001', 'CONS', 10)");
        // Two articles were inserted, but VECCHIO has Stato 1 and is left out.
        EXPECT_EQ(c->query("SELECT Codice, Gruppo FROM qry_brServizi").recordCount(), 1);
        // The two group columns come back joined by a dot, A and B as "A.B".
        EXPECT_EQ(c->query("SELECT Gruppo FROM qry_brArticoli").value(0).toText(), "A.B");
        EXPECT_EQ(c->query("SELECT Stato FROM qry_ServiziFatt").recordCount(), 1);
        EXPECT_EQ(c->query("SELECT Stato FROM qry_ServiziFatt").value(0).toInt(), 10);
    }
    test::CompanyDatabase old(GetParam());
    // Starts from the first catalogue with rows in its tables, so the views are checked over
    // tables that the upgrade has brought up to date.
    test::CreateWithRows(*old.open(), test::Version1CompanyCatalogue());
    UpgradeOptions options;
    options.installedVersion = "2.6.0";
    const CompanyUpgradeResult r = UpgradeCompany(old.settings(), UpgradeType::Quick, options);
    ASSERT_TRUE(r.succeeded()) << r.error.toStdString();
    check(*old.open());
}

VELMARP_ON_BOTH_ENGINES(ViewsAndRelationsTest);
