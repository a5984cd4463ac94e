// A company of the oldest released version with 100,000 documents and
// 500,000 document rows, upgraded to the current catalogue, against copying
// the same rows into empty tables (INSERT ... SELECT) in the same database.
// Usage: updater_bench [PostgreSQL server folder]
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"
#include "CompanyUpgrade.h"
#include "db/Connection.h"
#include "db/schema/CatalogueText.h"
#include "db/schema/DatabaseCreation.h"
#include "db/schema/SchemaVersion.h"

using namespace velmarp;

namespace {

constexpr int kDocuments = 100000;
// With 100,000 documents this makes the 500,000 rows.
constexpr int kRowsPerDocument = 5;

// Builds the old catalogue from the stored fixture, adding the version table and the number 1 in
// code. fill creates the database from this one, so that the upgrade has an old company to start
// from.
db::SchemaCatalogue version1() {
    db::SchemaCatalogue c = db::LoadCatalogueFolder(QStringLiteral(VELMARP_SOURCE_DIR "/tests/fixtures/schema/v1/company"));
    c.tables.push_back(db::SchemaVersionTable());
    c.version = 1;
    return c;
}

// Prefix that gives the following INSERT a table n counting from 1 to %1. The condition stops the
// recursion at the limit: with 5, the row i = 4 still adds 5, and 5 adds nothing.
const char* kNumbers = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ";

// The rows are generated inside the database by two statements, so no row travels from the
// program.
void fill(db::Connection& c) {
    db::CreateDatabase(c, version1());
    db::Transaction tx = c.transaction();
    c.execute(QString::fromLatin1(kNumbers).arg(kDocuments) +
              QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, Stato, "
                             "TipoControparte, Contropartita) SELECT 1, i, 'FT', '', i, 0, 'C', 'C0001' FROM n"));
    // Joins every header with every number of n, which gives each document rows 1 to 5. It needs
    // the headers from the statement before.
    c.execute(QString::fromLatin1(kNumbers).arg(kRowsPerDocument) +
              QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, Articolo, "
                             "Descrizione, Quantita) SELECT t.Esercizio, t.Numero, n.i, 'FT', 'PREST', "
                             "'Prestazione professionale', 100000000 FROM MovMagTestata t, n"));
    tx.commit();
}

// Copies of the two tables, empty, then filled from them in one transaction.
double copyRows(db::Connection& c) {
    // The condition 1 = 0 takes over the columns but no rows. Keys and indexes are not carried
    // over either, so the copy measures bare row writing.
    for (const char* table : {"MovMagTestata", "MovimentiMagazzino"})
        c.execute(QStringLiteral("CREATE TABLE copia_%1 AS SELECT * FROM %1 WHERE 1 = 0").arg(QLatin1String(table)));
    const double ms = bench::MillisOf([&] {
        db::Transaction tx = c.transaction();
        for (const char* table : {"MovMagTestata", "MovimentiMagazzino"})
            c.execute(QStringLiteral("INSERT INTO copia_%1 SELECT * FROM %1").arg(QLatin1String(table)));
        tx.commit();
    });
    // Removed outside the clock, so that the upgrade finds only the old company's own tables.
    for (const char* table : {"MovMagTestata", "MovimentiMagazzino"})
        c.execute(QStringLiteral("DROP TABLE copia_%1").arg(QLatin1String(table)));
    return ms;
}

void measure(const char* engine, const db::ConnectionSettings& settings) {
    // Declared outside the block because the block ends the connection: filling and copying are
    // over and closed before UpgradeCompany starts from the settings.
    double copy = 0;
    {
        auto c = db::OpenConnection(settings);
        fill(*c);
        copy = copyRows(*c);
    }
    updater::UpgradeOptions options;
    options.installedVersion = QStringLiteral("2.6.0");
    updater::CompanyUpgradeResult result;
    const double upgrade = bench::MillisOf(
        [&] { result = updater::UpgradeCompany(settings, updater::UpgradeType::Quick, options); });
    // A failed upgrade only adds this line; the times are still printed after it, so they mean
    // something only when it is absent.
    if (!result.succeeded()) std::printf("updater_failed_%s: %s\n", engine, qPrintable(result.error));
    std::printf("updater_upgrade_%s: %.3f s\n", engine, upgrade / 1000.0);
    std::printf("updater_copy_rows_%s: %.3f s\n", engine, copy / 1000.0);
    std::printf("updater_upgrade_vs_copy_%s: %.2f x\n", engine, upgrade / copy);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    db::ConnectionSettings settings;
    settings.path = dir.filePath("azienda.db");
    settings.createIfMissing = true;
    // Opened just to create the file; the unnamed result is released at the end of the statement.
    // With the flag then cleared, later openings work on the file that is already there.
    db::OpenConnection(settings);
    settings.createIfMissing = false;
    measure("sqlite", settings);
    if (argc > 1) {
        // Stays alive until measure returns, since the settings passed on belong to it.
        const bench::PostgresBenchDatabase database(QString::fromLocal8Bit(argv[1]), "velmarp_updater_bench");
        if (database.settings()) measure("postgres", *database.settings());
        else std::printf("updater_postgres_skipped: 1 flag\n");
    }
    return 0;
}
