#pragma once
// What the document procedures need of the session: the company connection,
// the user and workstation that stamp and audit their writes, and the
// session's default currency and its current fiscal year (the year whose
// stock balances the ledger moves and the price kinds read).

#include <QString>

namespace velmarp::db {
class Connection;
}

namespace velmarp::documents {

class RunCounters;

struct DocumentContext {
    db::Connection& connection;
    QString userName;
    QString workstation;                          // IDPC
    QString defaultCurrency = QStringLiteral("EUR");
    int currentFiscalYear = 0;                    // TbEsercizi.escznum
    // A long run's counter rows, numbers handed out in memory (see
    // counters/DocumentCounters.h); none: each number from its row.
    RunCounters* runCounters = nullptr;
};

}  // namespace velmarp::documents
