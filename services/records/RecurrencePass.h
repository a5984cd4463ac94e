#pragma once
// The pass run at every company open that gives each billed recurring
// service its next occurrence. Each candidate is handled in a transaction of
// its own and claimed only where its IDChild is still 0, so two workstations
// opening the company together, or a failure half-way, never make an
// occurrence twice.

#include <QString>
#include <QStringList>
#include <vector>

namespace velmarp::db {
class Connection;
}

namespace velmarp::services {

struct RecurrencePassReport {
    int created = 0;                          // new occurrences written
    int ended = 0;                            // chains closed (next date after DtFine)
    std::vector<long long> unknownInterval;   // IDs left alone: interval code not understood
    QStringList errors;                       // one line per candidate that failed
    // The Italian text to show the user; empty when there is nothing to say.
    QString message() const;
};

// Candidates: billed (Stato 10), recurring, IDChild 0 and dated before DtFine.
// The next date on or before DtFine gets a copy of the row dated then, open
// and not suspended, stamped as added now by `userName` (the user opening the
// company), and the candidate's IDChild points at it; otherwise the
// candidate's IDChild becomes its own ID. Errors are collected, never thrown
// (but a failure of the first count, which is thrown).
RecurrencePassReport GenerazioneServiziRicorrenti(db::Connection& connection, const QString& userName);

// The pass at company open: runs it and shows its report, once every
// transaction is closed; a failure is shown and the open goes on.
void RunRecurringServicesPass(db::Connection& connection, const QString& userName);

}  // namespace velmarp::services
