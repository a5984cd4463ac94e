#pragma once
// The program host of the benchmarks that open windows on a company: the
// company's connection, fiscal year `esercizio` of calendar year 2026, user
// "bench" with full rights on every key.

#include "ProgramHost.h"
#include "db/Connection.h"

namespace velmarp::bench {

class CompanyBenchHost : public host::ProgramHost {
public:
    explicit CompanyBenchHost(db::Connection& c, int esercizio = 1) : connection_(c) {
        Context().AnnoEsercizio = 2026;
        Context().Esercizio = esercizio;
        Session().UserName = QStringLiteral("bench");
    }
    QStringList KeyRights(const QString&) override { return {QStringLiteral("FULL"), QString(), QString()}; }
    db::Connection* CompanyConnection() override { return &connection_; }

private:
    db::Connection& connection_;
};

}  // namespace velmarp::bench
