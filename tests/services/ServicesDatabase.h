#pragma once
// A company database created from the company catalogue, on either engine,
// for the services tests: fiscal year 1 = 2026 in euro, the shipped document
// types, and helpers to add services.

#include <QDate>
#include <memory>

#include "records/ServicesContext.h"
#include "support/DbTestSupport.h"

namespace velmarp::test {

struct ServiceRow {
    QString codice = QStringLiteral("C1");
    QDate data = QDate(2026, 1, 31);
    QString des = QStringLiteral("Consulenza");
    QString prz = QStringLiteral("100");
    int stato = 0;
    bool sospeso = false;
    QString ricorrenzaTipo = QStringLiteral("d");
    int ricorrenzaNumero = 0;
    QDate dtFine;
    long long idChild = 0;
    QString tipo = QStringLiteral("C");
    QString qta = QStringLiteral("1");
    QString codIva = QStringLiteral("22");
    QString aliquota = QStringLiteral("22");
    int tipoZaru = 0;
    QString codArt;
};

class ServicesDatabase {
public:
    explicit ServicesDatabase(db::Engine engine, const QString& workstation = QStringLiteral("PC1"));
    db::Connection& connection() { return database_.connection(); }
    services::ServicesContext& context() { return context_; }
    const db::ConnectionSettings& settings() const { return database_.settings(); }
    std::unique_ptr<db::Connection> openAnother() const;

    // Adds a service; IDParent is its own ID when it recurs. Answers the ID.
    long long addService(const ServiceRow& row);
    // Counts rows of a statement "SELECT COUNT(*) ..." with parameters.
    long long count(const QString& sql, const std::vector<Value>& params = {});

private:
    TestDatabase database_;
    services::ServicesContext context_;
};

Decimal8 D(const char* text);
Money M(const char* text);

}  // namespace velmarp::test
