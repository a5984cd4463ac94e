#pragma once
// Reading a stored value as the kind a caller needs. Money and 8-decimal
// values come back as Money / Decimal8 from their columns; from an expression
// (a SUM, a difference) they come back as whole numbers of units, which these
// accessors read as units. Null reads as zero, false, an invalid date or ''.

#include <QDateTime>
#include <QString>

#include "core/FixedDecimal.h"
#include "core/Value.h"

namespace velmarp::db {

Money MoneyOf(const Value& v);
Decimal8 DecimalOf(const Value& v);
int64_t IntegerOf(const Value& v);
bool BooleanOf(const Value& v);        // a legacy -1 reads as true
QDateTime DateTimeOf(const Value& v);  // invalid for Null
QString TextOf(const Value& v);

}  // namespace velmarp::db

#include "db/SchemaModel.h"

namespace velmarp::db {

// The value as a column of that storage holds it: Int, Money, Decimal, Bool,
// DateTime, Text, Bytes or Null (a yes/no is never Null; an empty text, or the
// zero date of old archives, is Null for a number or a date). Throws DbError
// 3421 when the value does not fit (a text that is no number, no date ...).
Value ConvertForStorage(const Value& value, StorageKind storage, int typeCode);

// A value the engine gave for an expression (a SUM, a CASE) read as a column
// of that storage gives it: units for amounts, a flag for yes/no, the stored
// text of a date as a date; anything else as it came.
Value ValueAsStored(const Value& raw, StorageKind storage);

struct FieldInfo;
// The value converted for the field (when its storage is known) and checked
// against the field's text length. Throws DbError 3421 or 3163.
Value StorableValue(const Value& value, const FieldInfo& field);

}  // namespace velmarp::db
