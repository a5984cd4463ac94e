#pragma once
// What the document procedures need of the session: the company connection,
// the user and workstation that stamp and audit their writes, and the
// session's default currency (the current fiscal year's).

#include <QString>

namespace velmarp::db {
class Connection;
}

namespace velmarp::documents {

struct DocumentContext {
    db::Connection& connection;
    QString userName;
    QString workstation;                          // IDPC
    QString defaultCurrency = QStringLiteral("EUR");
};

}  // namespace velmarp::documents
