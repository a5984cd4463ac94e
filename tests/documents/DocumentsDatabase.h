#pragma once
// A company database created from the company catalogue, on either engine,
// for the documents tests.

#include <memory>

#include "support/DbTestSupport.h"
#include "records/DocumentContext.h"

namespace velmarp::test {

class DocumentsDatabase {
public:
    explicit DocumentsDatabase(db::Engine engine);
    db::Connection& connection() { return database_.connection(); }
    documents::DocumentContext& context() { return context_; }
    std::unique_ptr<db::Connection> openAnother() const;
    const db::ConnectionSettings& settings() const { return database_.settings(); }

    // A fiscal year with its calendar year and currency.
    void addFiscalYear(int number, int year, const QString& currency = QStringLiteral("EUR"));
    void addCurrency(const QString& code, const QString& format, const QString& cambio = QStringLiteral("1"),
                     const QString& cambioEur = QStringLiteral("0"));

private:
    TestDatabase database_;
    documents::DocumentContext context_;
};

// The company file a worker process works on: SQLite, waiting up to two
// minutes for the other workers' writes, with the company catalogue.
std::unique_ptr<db::Connection> OpenWorkerCompany(const QString& path);

// Every worker process adds a byte to the shared barrier file, then waits
// (a minute at most) for the others'.
void MeetAtBarrier(const QString& path, int workers);

}  // namespace velmarp::test
