/*
 * Rebuilds the due dates of a small archive and compares the resulting tables row by row. The
 * fiscal year, categories, currencies and some stale due dates go in first, then seven documents
 * and three collections chosen to take different paths. A single RebuildDueDates call turns them
 * into headers in Scadenze and instalments in ScadRighe, and the checks after it all read the
 * outcome of that one call.
 */
#include <gtest/gtest.h>

#include "Catalogues.h"
#include "CompanyFixture.h"
#include "DueDateRebuild.h"
#include "db/Recordset.h"
#include "db/schema/DatabaseCreation.h"
#include "support/DbTestSupport.h"

using namespace velmarp;
using namespace velmarp::db;
using namespace velmarp::updater;

namespace {

class DueDateRebuildTest : public ::testing::TestWithParam<Engine> {};

// Gives one string per row with the values separated by a space; the caller's ORDER BY fixes the
// order of the list.
QStringList rows(Connection& c, const QString& sql) {
    QStringList out;
    Recordset rs = c.query(sql);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList values;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const Value v = rs.value(i);
            // Null is tested first and shown as a dash, which keeps it apart from 0: in Lng1 a
            // paid instalment without an invoice has 0, an unpaid one a dash. Dates are cut to day
            // and month.
            values << (v.isNull() ? QStringLiteral("-") : v.kind() == Value::Kind::DateTime
                                                              ? v.toDateTime().toString("dd/MM")
                                                              : v.toText());
        }
        out << values.join(' ');
    }
    return out;
}

// Total and withholding are in company currency; the document's own amounts come from dividing by
// the rate, so 1000 at 0.5 stores 2000 in Totale and 1000 in c_Totale. The texts must parse and
// the rate must not be zero. The number serves as both registration and document number.
void document(Connection& c, int year, int number, const char* type, int stato, const char* date, const char* total,
              const char* withholding = "0", const char* currency = "EUR", const char* rate = "1") {
    const Money companyTotal = *Money::parse(total);
    const Decimal8 cambio = *Decimal8::parse(rate);
    c.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, Stato, "
              "TipoControparte, Contropartita, CodVal, Cambio, Imponibile, Imposta, Totale, c_Imponibile, c_Imposta, "
              "c_Totale, c_TotRit) VALUES (?, ?, ?, '', ?, ?, ?, 'C', 'C001', ?, ?, ?, 0, ?, ?, 0, ?, ?)",
              {year, number, type, number, QDateTime::fromString(date, "yyyy-MM-dd"), stato, currency, cambio,
               divide<4>(companyTotal, cambio, Rounding::HalfUp), divide<4>(companyTotal, cambio, Rounding::HalfUp),
               companyTotal, companyTotal, *Money::parse(withholding)});
}

// Attaches a collection to a document of fiscal year 1, which is fixed in the SQL. The invoice is
// another document's registration number and is expected back in the instalment's Lng1.
void collection(Connection& c, int number, const char* date, const char* amount, int invoice = 0) {
    c.execute("INSERT INTO ServiziPag (TipoInfo, RifEsercizio, RifNumReg, Data, Avere, Descrizione, RifEsercizio2, "
              "RifNumReg2) VALUES ('INCASSO', 1, ?, ?, ?, ?, 1, ?)",
              {number, QDateTime::fromString(date, "yyyy-MM-dd"), *Money::parse(amount),
               QStringLiteral("Incasso del %1").arg(date), invoice});
}

}  // namespace

TEST_P(DueDateRebuildTest, DocumentsOfTheCollectionsCategoryGetTheirInstalmentsFromTheOldCollections) {
    test::CompanyDatabase company(GetParam());
    auto c = company.open();
    CreateDatabase(*c, schema::CompanyCatalogue());
    c->setCatalogue(&schema::CompanyCatalogue());
    c->execute("INSERT INTO Ditta (DtCodice_Ditta, TipoGestioneIncassi) VALUES ('1', 'PF')");
    // Ties fiscal year 1 to 2024, the year printed in "Parcella 2024-1". Year 9 gets no row, which
    // keeps document 6 out of the rebuild.
    c->execute("INSERT INTO TbEsercizi (escznum, esczanno) VALUES (1, 2024)");
    c->execute("INSERT INTO TipiDoc (Codice, Descrizione, Categoria) VALUES ('PF', 'Parcella', 'PF'), "
               "('FT', 'Fattura', 'FA'), ('DDT', 'Documento di trasporto', 'DT')");
    c->execute("INSERT INTO TabValut (Codice_Valuta, Decimali) VALUES ('EUR', 2), ('USD', 2)");
    // Due dates and a counter of before: replaced, numbering starts again.
    c->execute("INSERT INTO Scadenze (Esercizio, Numero) VALUES (1, 77)");
    // The second counter is there to show that the rebuild resets its own and leaves others as
    // they are.
    c->execute("INSERT INTO Contatori (CTEsercizio, CTQuale, CTUltimoNumero) VALUES (1, 'SCAD', 78), (1, 'MVMG', 9)");

    document(*c, 1, 1, "PF", 10, "2024-03-01", "1000");             // closed, two collections
    document(*c, 1, 2, "PF", 0, "2024-03-02", "1000");              // open, one collection
    document(*c, 1, 3, "PF", 0, "2024-03-03", "1000", "200");       // open, none, withholding
    document(*c, 1, 4, "PF", 10, "2024-03-04", "500");              // closed, none
    document(*c, 1, 5, "FT", 0, "2024-03-05", "400");               // another category
    document(*c, 9, 6, "PF", 0, "2024-03-06", "300");               // no such fiscal year
    document(*c, 1, 7, "PF", 0, "2024-03-07", "1000", "100", "USD", "0.5");  // foreign currency
    collection(*c, 1, "2024-03-20", "600");
    // Inserted after the 600 but dated before it: the expected order, 400 then 600, shows that
    // instalments follow the date and not the insertion.
    collection(*c, 1, "2024-03-10", "400", 5);
    collection(*c, 2, "2024-03-15", "400");

    QStringList statuses;
    RebuildDueDates(*c, [&](const QString& status) { statuses << status; });

    // Status line 2 names each document as it is rebuilt.
    QStringList expected;
    for (const char* label : {"Parcella 2024-1 del 01/03/2024", "Parcella 2024-2 del 02/03/2024",
                              "Parcella 2024-3 del 03/03/2024", "Parcella 2024-4 del 04/03/2024",
                              "Parcella 2024-7 del 07/03/2024"})
        expected << QStringLiteral("Generazione archivio scadenze in corso...\n(%1)").arg(label);
    EXPECT_EQ(statuses, expected);

    // Withholding lowers what is due: document 3 owes 1000 - 200 = 800. Document 7 owes 1000 - 100
    // = 900 in company currency, which at 0.5 is 1800 in its own.
    EXPECT_EQ(rows(*c, "SELECT Numero, NumRegMag, Documento, TotImp, TotScad, c_TotImp, c_TotScad FROM Scadenze "
                       "ORDER BY Numero"),
              (QStringList{"1 1 Parcella 2024-1 del 01/03/2024 1000 1000 1000 1000",
                           "2 2 Parcella 2024-2 del 02/03/2024 1000 1000 1000 1000",
                           "3 3 Parcella 2024-3 del 03/03/2024 800 800 800 800",
                           "4 4 Parcella 2024-4 del 04/03/2024 500 500 500 500",
                           "5 7 Parcella 2024-7 del 07/03/2024 1800 1800 900 900"}));
    // Document 2 has collected 400 of 1000, so an unpaid second instalment carries the other 600.
    // Document 4 is closed without a collection and counts as paid in full on its own date.
    EXPECT_EQ(rows(*c, "SELECT Numero, NRata, Importo, c_Importo, Pagato, c_Pagato, DataPag, flg1, Lng1, Note "
                       "FROM ScadRighe ORDER BY Numero, NRata"),
              (QStringList{"1 1 400 400 400 400 10/03 1 5 Incasso del 2024-03-10",
                           "1 2 600 600 600 600 20/03 1 0 Incasso del 2024-03-20",
                           "2 1 400 400 400 400 15/03 1 0 -",
                           "2 2 600 600 0 0 - 0 - -",
                           "3 1 800 800 0 0 - 0 - -",
                           "4 1 500 500 500 500 04/03 1 0 -",
                           "5 1 1800 900 0 0 - 0 - -"}));
    // Numbers 1 to 5 are in use, so the counter holds the next free one, 6.
    EXPECT_EQ(rows(*c, "SELECT CTQuale, CTUltimoNumero FROM Contatori ORDER BY CTQuale"),
              (QStringList{"MVMG 9", "SCAD 6"}));
    // FT is flagged although its document got no due dates; DDT is not.
    EXPECT_EQ(rows(*c, "SELECT Codice FROM TipiDoc WHERE FlgScadenze = true ORDER BY Codice"), (QStringList{"FT", "PF"}));
    EXPECT_TRUE(CompanyHasDueDates(*c));
}

VELMARP_ON_BOTH_ENGINES(DueDateRebuildTest);
