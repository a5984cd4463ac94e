#pragma once
// The literal builders callers use to put a value into SQL text, by the type
// code of the target column. Each engine writes its own forms (see Dialect);
// without a dialect the lookup connection's engine is used (SQLite when none).
//
// SqlValue: dates with their time (type 7, 133, 134) or as the day alone
// (code -7). SqlValueAnsi: type 7 gives the day alone, 133/134 the date with
// its time; -7 is not a date code there. Both throw DbError 3421 for a value
// that does not fit its type or a type code they do not know.

#include <QString>

#include "core/Value.h"
#include "db/Dialect.h"

namespace velmarp::db {

class Connection;

inline constexpr int DateOnlyLiteralCode = -7;

QString SqlValue(const Value& value, int typeCode, const Dialect& dialect);
QString SqlValue(const Value& value, int typeCode, const Connection& connection);
QString SqlValue(const Value& value, int typeCode);
QString SqlValueAnsi(const Value& value, int typeCode, const Dialect& dialect);
QString SqlValueAnsi(const Value& value, int typeCode, const Connection& connection);
QString SqlValueAnsi(const Value& value, int typeCode);

}  // namespace velmarp::db
