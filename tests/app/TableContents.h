#pragma once
// Every table of a database as a digest of its rows, so that a test can tell
// whether an operation wrote anything, and where.

#include <QByteArray>
#include <QMap>
#include <QStringList>

#include "db/Connection.h"

namespace velmarp::test {

// Every table but the work tables of prints and runs, each as a digest of its
// rows in a fixed order, by lower-case name.
QMap<QString, QByteArray> Contents(db::Connection& c);

// The tables whose rows differ between two readings.
QStringList Changed(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after);

// Every row of the table meeting the condition, every column but the audit
// stamp (User, Time, Mode), as "column=value" joined by "|", in sorted order.
QStringList StoredRows(db::Connection& c, const QString& table, const QString& condition);

// The tables of the base and of the company database ("base.<name>", "company.<name>").
QMap<QString, QByteArray> Contents(db::Connection& base, db::Connection& company);

}  // namespace velmarp::test
