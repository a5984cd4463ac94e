#pragma once
// A company database for the schedule tests: the due-date database with the
// session's work tables, two clients and a supplier, instalments written
// straight into the due-date tables, a clock fixed at 15 June 2026 and a
// program host whose rights level for "contab\scadenzeexec" a test can set.

#include <QDate>
#include <functional>

#include "ProgramHost.h"
#include "call/cReport.h"
#include "collections/CollectionsDatabase.h"
#include "core/Clock.h"

namespace velmarp::test {

class RightsHost : public host::ProgramHost {
public:
    QStringList KeyRights(const QString& key) override {
        return {key.compare(QLatin1String("contab\\scadenzeexec"), Qt::CaseInsensitive) == 0 ? level : QString(),
                QString(), QString()};
    }
    db::Connection* CompanyConnection() override { return company; }
    bool RunCommand(const QString& key) override { return run ? run(key) : false; }
    reports::cReport* ReportObject() override { return report; }
    QString UserMailAddress() override { return mailAddress; }

    QString level;
    QString mailAddress;
    db::Connection* company = nullptr;
    std::function<bool(const QString&)> run;
    reports::cReport* report = nullptr;
};

struct InstalmentRow {
    long long numero;  // registration; one header per number
    int nRata;
    QDate due;
    const char* amount;
    const char* party = "000001";
    const char* partyType = "C";
    const char* paid = "0";
    bool settled = false;
    bool suspended = false;
    long long rifNumReg = 0;
    const char* type = "RD";
};

class ScheduleDatabase : public CollectionsDatabase {
public:
    explicit ScheduleDatabase(db::Engine engine);
    ~ScheduleDatabase();
    // Adds the instalment (and its registration's header when new); answers its IDRec.
    long long add(const InstalmentRow& row);
    static QDateTime now() { return QDateTime(QDate(2026, 6, 15), QTime(10, 30)); }

    FixedClock clock{now()};
    RightsHost host;
};

}  // namespace velmarp::test
