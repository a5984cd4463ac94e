#include <gtest/gtest.h>

#include "Catalogues.h"
#include "CompanyFixture.h"
#include "CompanyUpgrade.h"
#include "db/DatabaseUse.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "db/RowView.h"
#include "db/TypedValue.h"
#include "db/schema/CatalogueText.h"
#include "db/schema/DatabaseCreation.h"
#include "db/schema/LiveSchema.h"
#include "db/schema/SchemaTools.h"
#include "db/schema/SchemaVersion.h"
#include "support/DbTestSupport.h"

using namespace velmarp;
using namespace velmarp::db;
using namespace velmarp::updater;

namespace {

class CompanyUpgradeTest : public ::testing::TestWithParam<Engine> {
protected:
    // A company of the oldest version with one row in every table.
    std::unique_ptr<test::CompanyDatabase> oldCompany() {
        auto company = std::make_unique<test::CompanyDatabase>(GetParam());
        test::CreateWithRows(*company->open(), test::Version1CompanyCatalogue());
        return company;
    }
};

UpgradeOptions marked(const QString& version = QStringLiteral("2.6.000")) {
    UpgradeOptions o;
    o.versionText = version;
    o.installedVersion = QStringLiteral("2.6.0");
    return o;
}

}  // namespace

TEST_P(CompanyUpgradeTest, OldestVersionReachesTheCatalogueAndKeepsItsRows) {
    auto company = oldCompany();
    QStringList phases;
    int backups = 0;
    UpgradeOptions options = marked();
    options.backup = [&](Connection& held) {
        ++backups;
        // The backup runs on the held connection: nobody else gets in meanwhile.
        EXPECT_TRUE(DatabaseInUse(company->settings()));
        EXPECT_FALSE(held.inTransaction());
    };
    const CompanyUpgradeResult r = UpgradeCompany(company->settings(), UpgradeType::Quick, options,
                                                  [&](UpgradePhase, const QString& status) { phases << status; });
    ASSERT_TRUE(r.succeeded()) << r.error.toStdString();
    EXPECT_EQ(backups, 1);
    EXPECT_TRUE(phases.contains("aggiornamento tabelle in corso..."));
    EXPECT_TRUE(phases.contains("aggiornamento dati in corso..."));
    // Nothing to report but the postcode step, without a list of postcodes to load.
    EXPECT_EQ(r.log, QStringList{"Elenco dei CAP (cap.txt nella cartella del programma) non presente: passo saltato"});
    EXPECT_FALSE(DatabaseInUse(company->settings()));

    auto c = company->open();
    const SchemaDifferences diff = CompareWithCatalogue(schema::CompanyCatalogue(), DescribeDatabase(*c), c->engine());
    EXPECT_TRUE(diff.isEmpty()) << diff.describe().join('\n').toStdString();
    test::CompanyDatabase freshCompany(GetParam());
    {
        auto fresh = freshCompany.open();
        CreateDatabase(*fresh, schema::CompanyCatalogue());
        EXPECT_EQ(test::SchemaLines(*c), test::SchemaLines(*fresh));
    }
    EXPECT_EQ(test::MissingFilledRows(*c, test::Version1CompanyCatalogue()), QStringList());
    EXPECT_EQ(test::VersionRows(*c), (QStringList{QStringLiteral("schema %1").arg(schema::CompanyCatalogue().version),
                                                  "UPD 2.6.000"}));
    const QString desc = c->dialect().identifier("Desc");
    EXPECT_EQ(c->query("SELECT " + desc + " FROM Tabelle WHERE Cat = 'UPD'").value(0).toText().left(31),
              "Aggiornamento eseguito in data ");
    const QString clearMarker = "UPDATE Tabelle SET Dt1 = NULL, " + desc + " = NULL WHERE Cat = 'UPD'";

    // A second run changes nothing but the date of its marker.
    const QStringList schemaBefore = test::SchemaLines(*c);
    c->execute(clearMarker);
    const QStringList rowsBefore = test::TableChecksums(*c);
    c.reset();
    const CompanyUpgradeResult again = UpgradeCompany(company->settings(), UpgradeType::Full, marked());
    ASSERT_TRUE(again.succeeded()) << again.error.toStdString();
    c = company->open();
    c->execute(clearMarker);
    EXPECT_EQ(test::SchemaLines(*c), schemaBefore);
    EXPECT_EQ(test::TableChecksums(*c), rowsBefore);
}

// Invoices of the oldest version withholding 20 % with "RH", a code that now
// spares half the fee. The header is what was sent and withheld: the first
// withheld on the whole fee, rows and header alike (200,00), and stays so;
// the second's header withheld 100,00 while its row says 200,00, and its row
// comes to 100,00. Afterwards each certificate line agrees with its invoice,
// no header has changed, and a second upgrade changes nothing.
TEST_P(CompanyUpgradeTest, RowsComeToTheirHeadersWithholdingAndNoHeaderChanges) {
    test::CompanyDatabase company(GetParam());
    {
        auto c = company.open();
        CreateDatabase(*c, test::Version1CompanyCatalogue());
        for (const char* statement :
             {"INSERT INTO TipiDoc (Codice, Categoria) VALUES ('FATT', 'F')",
              // Amounts in ten-thousandths, rates in units of 10^-8, as stored.
              "INSERT INTO Tabelle (Cat, Cod, sng1, dbl3) VALUES ('RI', 'RH', 2000000000, 5000000000)",
              "INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, NumDoc, DataDoc, TipoControparte, Contropartita, "
              "c_TotRit) VALUES (1, 1, 'FATT', 1, '2022-06-30 00:00:00', 'C', '000001', 2000000), "
              "(1, 2, 'FATT', 2, '2022-07-01 00:00:00', 'C', '000001', 1000000)",
              "INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, CodRit, AliqRit, c_TotImp, c_TotRit) VALUES "
              "(1, 1, 1, 'RH', 2000000000, 10000000, 2000000), (1, 2, 1, 'RH', 2000000000, 10000000, 2000000)"})
            c->execute(QString::fromLatin1(statement));
    }
    const auto figures = [&] {
        auto c = company.open();
        c->setCatalogue(&schema::CompanyCatalogue());
        QStringList out;
        c->forEachRow(QStringLiteral("SELECT h.Numero, h.c_TotRit, m.c_TotRit AS RowRit, q.c_TotRit AS CertRit "
                                     "FROM MovMagTestata h JOIN MovimentiMagazzino m ON m.Esercizio = h.Esercizio AND "
                                     "m.Numero = h.Numero JOIN qry_Certificazioni q ON q.Esercizio = h.Esercizio AND "
                                     "q.Numero = h.Numero ORDER BY h.Numero"),
                      {}, [&](const RowView& r) {
                          out << QStringLiteral("%1 %2 %3 %4")
                                     .arg(r.value(0).toInt())
                                     .arg(MoneyOf(r.value(1)).toItalian(), MoneyOf(r.value(2)).toItalian(),
                                          MoneyOf(r.value(3)).toItalian());
                          return true;
                      });
        return out;
    };
    const CompanyUpgradeResult first = UpgradeCompany(company.settings(), UpgradeType::Quick, marked());
    ASSERT_TRUE(first.succeeded()) << first.error.toStdString();
    const QStringList once = figures();
    EXPECT_EQ(once, (QStringList{"1 200,00 200,00 200,00", "2 100,00 100,00 100,00"}));
    // The upgrade's log names the document it changed, with its year; only that one.
    EXPECT_TRUE(first.log.contains("Ritenuta delle righe riportata alla testata (100,00): documento FATT n. 2 del "
                                   "01/07/2022, anno 2022 (esercizio 1, registrazione 2)"))
        << first.log.join('\n').toStdString();
    EXPECT_FALSE(first.log.join('\n').contains("registrazione 1)")) << first.log.join('\n').toStdString();
    const CompanyUpgradeResult again = UpgradeCompany(company.settings(), UpgradeType::Full, marked());
    ASSERT_TRUE(again.succeeded()) << again.error.toStdString();
    EXPECT_EQ(figures(), once);
    EXPECT_FALSE(again.log.join('\n').contains("Ritenuta")) << again.log.join('\n').toStdString();
}

// A company from before services kept the period a periodic registration
// charged: the upgrade adds the two columns, empty on the services it finds.
TEST_P(CompanyUpgradeTest, ServicesGainTheChargedPeriodEmpty) {
    const TableDef* before = test::Version1CompanyCatalogue().table("Servizi");
    ASSERT_TRUE(before);
    ASSERT_FALSE(before->column("PeriodoDal"));
    ASSERT_FALSE(before->column("PeriodoAl"));
    auto company = oldCompany();
    const CompanyUpgradeResult r = UpgradeCompany(company->settings(), UpgradeType::Quick, marked());
    ASSERT_TRUE(r.succeeded()) << r.error.toStdString();
    auto c = company->open();
    EXPECT_EQ(c->query("SELECT COUNT(*) AS N FROM Servizi WHERE PeriodoDal IS NULL AND PeriodoAl IS NULL").integer("N"), 1);
    EXPECT_EQ(c->query("SELECT COUNT(*) AS N FROM Servizi").integer("N"), 1);
}

TEST_P(CompanyUpgradeTest, AnotherSessionKeepsTheUpgradeOut) {
    auto company = oldCompany();
    auto session = company->open();
    HoldCompanyShared(*session);
    const QStringList before = test::TableChecksums(*session);
    UpgradeOptions waiting = marked();
    waiting.sessionsEndingWait = std::chrono::milliseconds(300);
    int waits = 0;
    const CompanyUpgradeResult r =
        UpgradeCompany(company->settings(), UpgradeType::Quick, waiting,
                       [&](UpgradePhase phase, const QString&) { waits += phase == UpgradePhase::SessionsEnding; });
    EXPECT_GT(waits, 0) << "reported open only after the wait";
    EXPECT_EQ(r.result, UpgradeInUse);
    EXPECT_EQ(r.error, CompanyInUseMessage());
    EXPECT_EQ(test::TableChecksums(*session), before);
    EXPECT_EQ(test::VersionRows(*session), QStringList{"schema 1"});

    // While the upgrade holds the company, a session cannot start.
    session.reset();
    UpgradeOptions options = marked();
    options.backup = [&](Connection&) {
        if (GetParam() == Engine::SQLite) {
            EXPECT_THROW(company->open(), DbError);
        } else {
            auto other = company->open();
            EXPECT_THROW(HoldCompanyShared(*other), DbError);
        }
    };
    EXPECT_TRUE(UpgradeCompany(company->settings(), UpgradeType::Quick, options).succeeded());
}

// A workstation closes the program just as the upgrade starts: its session,
// still listed by the server (and holding its locks) until its server process
// has ended, is awaited, and the upgrade goes on.
TEST_P(CompanyUpgradeTest, SessionClosedWhileTheUpgradeWaitsLetsItRun) {
    auto company = oldCompany();
    auto session = company->open();
    HoldCompanyShared(*session);
    QStringList waits;
    const UpgradeProgress progress = [&](UpgradePhase phase, const QString& status) {
        if (phase != UpgradePhase::SessionsEnding) return;
        waits << status;
        session.reset();  // the program on the other workstation closes
    };
    const CompanyUpgradeResult r = UpgradeCompany(company->settings(), UpgradeType::Full, marked(), progress);
    ASSERT_TRUE(r.succeeded()) << r.error.toStdString();
    ASSERT_FALSE(waits.isEmpty());
    EXPECT_EQ(waits.front(), "attesa della chiusura dell'archivio sulle altre postazioni...");
    EXPECT_EQ(test::VersionRows(*company->open()),
              (QStringList{QStringLiteral("schema %1").arg(schema::CompanyCatalogue().version), "UPD 2.6.000"}));
}

TEST_P(CompanyUpgradeTest, MissingDatabaseIsNotOpened) {
    ConnectionSettings missing;
    if (GetParam() == Engine::SQLite) {
        missing.path = "/nonexistent/folder/azienda.db";
    } else {
        missing = test::PostgresTestServer();
        missing.database = "nessuna_azienda";
    }
    const CompanyUpgradeResult r = UpgradeCompany(missing, UpgradeType::Quick, marked());
    EXPECT_EQ(r.result, UpgradeNotOpened);
    EXPECT_FALSE(r.error.isEmpty());
}

VELMARP_ON_BOTH_ENGINES(CompanyUpgradeTest);
