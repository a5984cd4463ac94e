/*
 * Builds and removes the installation that the company tests work on. The constructor creates the
 * base database, opens it, creates the archive of DEMO at the location registered there and fills
 * it with rows whose counts the tests rely on. Locations of installed companies are read from the
 * base database, so that connection has to be open before any of them is asked for. The destructor
 * closes it before dropping the server databases.
 */
#include "CompaniesTestSupport.h"

#include <QCoreApplication>
#include <QDir>

#include "companies/CompanyPaths.h"
#include "core/FixedDecimal.h"
#include "db/PostgresConnection.h"
#include "session/DatabaseLocation.h"
#include "session/InitialArchives.h"
#include "support/DbTestSupport.h"

namespace velmarp::test {

namespace {

// What the destructor drops, each appended to the prefix and dbdibase. A test that creates a
// company under another code needs its suffix here, in lower case, or the database stays on the
// server.
const char* const kServerSuffixes[] = {"",          "_demo",       "_demo_p",          "_nuova",   "_nuova_creating",
                                       "_altra",    "_studio1",    "_nwind",           "_nwind_importing", "_rossi",   "_rossi_importing",
                                       "_restored", "_az2"};

void seedBusinessData(db::Connection& demo) {
    demo.execute("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, esczflag, CodVal) "
                 "VALUES (2, 2027, '2027-01-01 00:00:00', '2027-12-31 00:00:00', 0, 'EUR')");
    demo.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, NumDoc, TipoControparte, Contropartita) "
                 "VALUES (1, 1, 'FT', 1, 'C', 'C001')");
    demo.execute("INSERT INTO Contatori (CTEsercizio, CTQuale, CTUltimoNumero, CTDescrizione) VALUES "
                 "(1, 'REG', 5, 'Registrazioni'), (2, 'REG', 3, 'Registrazioni')");
    demo.execute("INSERT INTO ProtContatIVA (poanno, poquale, poprotocollo, podescrizione, poultimonumero, "
                 "potipogiornale) VALUES (1, 'V', '', 'Vendite', 7, 'G'), (2, 'V', '', 'Vendite', 2, 'G')");
    demo.execute("INSERT INTO COMPOSIVA (SIANNO, siivadebitoap, siivacreditoap, siprotfattemesse) VALUES (1, 0, ?, 'V')",
                 {Value(*Money::parse("100"))});
    // Rows of two categories that a new company must not receive, unless it is a full copy.
    demo.execute("INSERT INTO Tabelle (Cat, Cod) VALUES ('NN', 'X'), ('UPD', 'Y')");
    demo.execute("INSERT INTO Articoli (CodArt) VALUES ('SERV1')");
}

}  // namespace

Installation::Installation(db::Engine engine) : engine_(engine) {
    static int counter = 0;
    if (engine == db::Engine::SQLite) {
        baseLocation_ = dir_.filePath("dbdibase.db");
    } else {
        const db::ConnectionSettings server = PostgresTestServer();
        // Process 4711 gets co4711_1_dbdibase for its first installation and
        // co4711_1_dbdibase_demo for DEMO.
        prefix_ = QStringLiteral("co%1_%2_").arg(QCoreApplication::applicationPid()).arg(++counter);
        baseLocation_ = QStringLiteral("postgresql://%1@/%2dbdibase?host=%3&port=%4")
                            .arg(server.user, prefix_, server.host)
                            .arg(server.port);
    }
    CreateBaseArchive(baseLocation_, LocationSettings(baseLocation_), folder(), reportsFolder());
    base_ = db::OpenConnection(LocationSettings(baseLocation_));
    CreateDemoCompanyArchive(LocationSettings(companyLocation("DEMO")), "DEMO");
    // The temporary connection closes at the end of this statement, so DEMO is not in use when a
    // test starts.
    seedBusinessData(*openCompany("DEMO"));
    QDir().mkpath(reportsFolder() + "/DEMO");
}

Installation::~Installation() {
    // PostgreSQL refuses to drop a database that still has a session.
    base_.reset();
    if (engine_ != db::Engine::PostgreSQL) return;
    for (const char* suffix : kServerSuffixes) {
        // Caught for each name, so one failure does not keep the other databases from being
        // dropped; an exception leaving a destructor would end the program.
        try {
            db::DropPostgresDatabase(PostgresTestServer(), prefix_ + "dbdibase" + suffix);
        } catch (const std::exception&) {
        }
    }
}

QString Installation::reportsFolder() const { return dir_.filePath("Reports"); }

QString Installation::companyLocation(const QString& code) {
    CompanyPaths paths;
    EXPECT_TRUE(GetAziendaPaths(*base_, code, paths));
    return paths.archive;
}

std::unique_ptr<db::Connection> Installation::openCompany(const QString& code) {
    return db::OpenConnection(LocationSettings(companyLocation(code)));
}

// Computed from the code without a lookup, so it also works before the company exists.
QString Installation::newCompanyLocation(const QString& code) const {
    return CompanyLocation(baseLocation_, code, folder());
}

int64_t CountRows(db::Connection& c, const QString& table, const QString& where) {
    return c.query("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? QString() : " WHERE " + where)).value(0).toInt();
}

}  // namespace velmarp::test
