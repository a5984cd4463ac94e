/*
 * Sets up the company databases that the documents tests work on. The constructor builds all the
 * tables from the company catalogue, so rows can be added as soon as the object exists. Tests with
 * several processes open the same database by its path in each worker, then meet at a shared file
 * before they start.
 */
#include "documents/DocumentsDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

#include "Catalogues.h"
#include "db/schema/DatabaseCreation.h"

namespace velmarp::test {

// context_ is built from the connection of database_, so database_ must be declared before it in
// the class.
DocumentsDatabase::DocumentsDatabase(db::Engine engine)
    : database_(engine), context_{database_.connection(), QStringLiteral("mario"), QStringLiteral("PC1")} {
    connection().setCatalogue(&schema::CompanyCatalogue());
    db::CreateDatabase(connection(), schema::CompanyCatalogue());
}

std::unique_ptr<db::Connection> DocumentsDatabase::openAnother() const {
    auto c = database_.openAnother();
    c->setCatalogue(&schema::CompanyCatalogue());
    return c;
}

// The fiscal year covers the calendar year, from 1 January to 31 December.
void DocumentsDatabase::addFiscalYear(int number, int year, const QString& currency) {
    connection().execute(QStringLiteral("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, CodVal) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                         {Value(number), Value(year), Value(QDate(year, 1, 1)), Value(QDate(year, 12, 31)),
                          Value(currency)});
}

// The code also serves as description and symbol. Both rates must be text that Decimal8 can parse.
void DocumentsDatabase::addCurrency(const QString& code, const QString& format, const QString& cambio,
                                    const QString& cambioEur) {
    connection().execute(QStringLiteral("INSERT INTO TabValut (Codice_Valuta, Descrizione, Cambio, CambioEur, Formato, "
                                        "Simbolo) VALUES (?, ?, ?, ?, ?, ?)"),
                         {Value(code), Value(code), Value(*Decimal8::parse(cambio.toStdString())),
                          Value(*Decimal8::parse(cambioEur.toStdString())), Value(format), Value(code)});
}

std::unique_ptr<db::Connection> OpenWorkerCompany(const QString& path) {
    db::ConnectionSettings settings;
    settings.engine = db::Engine::SQLite;
    settings.path = path;
    // SQLite lets one connection write at a time; a worker waits up to two minutes for the other's
    // lock before its statement fails.
    settings.busyTimeoutMs = 120000;
    auto connection = db::OpenConnection(settings);
    connection->setCatalogue(&schema::CompanyCatalogue());
    return connection;
}

// Each worker appends one byte, so the file's size is the number of arrivals. The path must be new
// for each meeting, or old bytes would be counted.
void MeetAtBarrier(const QString& path, int workers) {
    QFile barrier(path);
    ASSERT_TRUE(barrier.open(QIODevice::Append));
    barrier.write("x");
    barrier.close();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (QFileInfo(path).size() < workers) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the other worker never came";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace velmarp::test
