#pragma once
// The payment types (Tabelle TP) as the items of a code list: code, ": " and
// description, in code order.

#include <QStringList>

namespace velmarp::db {
class Connection;
}

namespace velmarp {

QStringList CaricaTipiPagamento(db::Connection& company);

}  // namespace velmarp
