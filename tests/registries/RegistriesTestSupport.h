#pragma once
// A demonstration company's database on either engine, made by the
// installation's own seeding, and a program host that answers the
// registries' questions: the rights level of each command key, the session's
// user, the code masks, the commands run.

#include <QMap>
#include <QStringList>
#include <memory>

#include "Catalogues.h"
#include "ProgramHost.h"
#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "db/LookupConnection.h"
#include "db/schema/DatabaseCreation.h"
#include "session/InitialArchives.h"
#include "support/DbTestSupport.h"

namespace velmarp::test {

class RegistriesHost : public host::ProgramHost {
public:
    QMap<QString, QString> levels;  // command key (lower case) -> rights level
    QStringList commands;           // the keys run, in order
    db::Connection* company = nullptr;
    reports::cReport* report = nullptr;

    QStringList KeyRights(const QString& key) override { return {levels.value(key.toLower()), QString(), QString()}; }
    bool RunCommand(const QString& key) override {
        commands << key;
        return true;
    }
    db::Connection* CompanyConnection() override { return company; }
    reports::cReport* ReportObject() override { return report; }
};

class RegistriesDatabase {
public:
    explicit RegistriesDatabase(db::Engine engine) : database_(engine) {
        SetClock(&clock_);
        db::CreateDatabase(connection(), schema::CompanyCatalogue());
        connection().setCatalogue(&schema::CompanyCatalogue());
        SeedDemoCompany(connection(), kDemoCompany);
        host_.company = &connection();
        host_.Session().UserName = QStringLiteral("Tester");
        host_.Session().UserProfile = QStringLiteral("Operatori");
        host_.Context().MaskCli = QStringLiteral("000000");
        host_.Context().MaskFor = QStringLiteral("000000");
        host_.Context().CodValuta = QStringLiteral("EUR");
        host::SetProgramHost(&host_);
        db::SetLookupConnection(&connection());
    }
    ~RegistriesDatabase() {
        db::SetLookupConnection(nullptr);
        host::SetProgramHost(nullptr);
        SetClock(nullptr);
    }

    db::Connection& connection() { return database_.connection(); }
    std::unique_ptr<db::Connection> openAnother() const {
        auto c = database_.openAnother();
        c->setCatalogue(&schema::CompanyCatalogue());
        return c;
    }
    const db::ConnectionSettings& settings() const { return database_.settings(); }
    RegistriesHost& host() { return host_; }
    FixedClock& clock() { return clock_; }

    // The rows of a statement, each its cells' texts joined by "|".
    QStringList rows(const QString& sql, const std::vector<Value>& params = {}) {
        QStringList out;
        db::Recordset rs = connection().query(sql, params);
        for (rs.moveFirst(); !rs.isEmpty() && !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.fieldCount(); ++i) cells << rs.value(i).toText();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Counts the rows of a statement.
    long long count(const QString& sql, const std::vector<Value>& params = {}) {
        return connection().query(sql, params).recordCount();
    }

private:
    FixedClock clock_{LocalDateTime(QDate(2026, 5, 4), QTime(8, 0))};
    TestDatabase database_;
    RegistriesHost host_;
};

}  // namespace velmarp::test
