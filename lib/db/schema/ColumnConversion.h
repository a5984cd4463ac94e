#pragma once
// The SQL expression that turns a column's values from one kind of storage
// into another when a column changes type: whole numbers, amounts (units of
// 10^-4) and 8-decimal numbers (units of 10^-8) are rescaled, rounding half
// away from zero; yes/no becomes 0/1 and back; text is read as a number or a
// date in machine form.

#include <QString>

#include "db/Connection.h"
#include "db/SchemaModel.h"

namespace velmarp::db {

// Throws DbError 3421 for a change that has no sound conversion (bytes to a
// number, for example).
QString ConvertedColumn(const QString& expression, StorageKind from, StorageKind to, Engine engine);

// What a live column holds, judged from the engine's type word; SQLite's
// INTEGER is taken as a whole number.
StorageKind StorageOfEngineType(const QString& engineType);

}  // namespace velmarp::db
