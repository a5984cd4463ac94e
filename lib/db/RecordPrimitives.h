#pragma once
// The record primitives every window and run uses: values without Null
// surprises, one-value lookups, finding and walking records, copying and
// stamping rows, closing recordsets safely.

#include <QString>
#include <QStringList>
#include <vector>

#include "core/Value.h"
#include "db/Recordset.h"

namespace velmarp::db {

class Connection;

// The field's value with Null replaced by its type's empty value: 0 for
// numbers and dates, false for yes/no, '' for text, Empty for anything else.
Value GetFieldValue(const Recordset& recordset, const QString& fieldName);
Value GetFieldValue(const Recordset& recordset, int fieldIndex);

// A value fit to store in a field of that type: Null or an empty text gives
// 0 for numbers, Null for dates, false for yes/no, '' for text, Empty for
// other types; a zero date gives Null; anything else is returned unchanged.
Value ValueForField(const Value& value, int typeCode);

// Text for exports: '' for Null; numbers in the general form with a decimal
// comma; dates as "YYYY-MM-DD hh:mm:ss" ('' for the zero date); yes/no "1"/"0";
// other types as their text.
QString FieldText(const Value& value, int typeCode);

// The field of the first row of `source` (a table or a full SELECT) where the
// condition holds; the type's empty value when no row matches. A table is
// read in the order of its primary key.
Value DLookup(Connection& connection, const QString& source, const QString& field,
              const QString& condition = {});

// A read-only snapshot of a table (in key order) or of a SELECT.
Recordset OpenStaticRecordset(Connection& connection, const QString& source);

// Cancels a pending edit, closes, and releases the reference. Always true.
bool CloseRecordset(Recordset& recordset);

// Requeries and makes current the first row where the key fields hold the values.
bool FindRecord(Recordset& recordset, const QStringList& keyFields, const std::vector<Value>& keyValues);
bool FindRecord(Recordset& recordset, const QString& keyField, const Value& keyValue);

enum class MoveDirection { First = 0, Previous = 1, Next = 2, Last = 3 };
// Moves (staying on the first / last row at either end) and gives the key
// values of the row reached; an empty list when the recordset is closed or empty.
std::vector<Value> MoveRecord(MoveDirection direction, Recordset& recordset, const QStringList& keyFields);

// Copies every field of the source's current row into the target's field of
// the same name; with skipAutoIncrement the target's autoincrement fields keep
// their value. The caller adds or edits the target row and updates it.
void CopyRecordFields(const Recordset& source, Recordset& target, bool skipAutoIncrement);

// The audit stamp of the row being written: User (first 20 characters of the
// user name), Time (the clock's now) and Mode (1 editing, 2 adding).
void StampRecord(Recordset& recordset, const QString& userName);

}  // namespace velmarp::db
