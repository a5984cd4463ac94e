#pragma once
// A billing run makes documents of the current fiscal year only: a
// generation date outside it is refused with the billing-run window's message.

#include <QDateTime>
#include <QString>

namespace velmarp::db {
class Connection;
}

namespace velmarp::services {

// The refusal of a generation date outside fiscal year `esercizio`; empty
// when the date lies inside.
QString GenerationDateRefusal(db::Connection& connection, int esercizio, const QDateTime& date);

}  // namespace velmarp::services
