/*
 * Reads, converts and writes single values and rows on top of Recordset, and builds the small
 * SELECTs behind lookups and snapshots. Null handling runs in two directions: GetFieldValue turns
 * a stored Null into a typed empty value for the reader, while ValueForField turns an empty or
 * zero value back into what a field should hold. DLookup and MoveRecord return their results
 * through these conversions, whereas CopyRecordFields moves raw values. The functions keep no
 * state of their own; position and pending edits live in the Recordset passed in.
 */
#include "db/RecordPrimitives.h"

#include "core/Clock.h"
#include "db/Connection.h"
#include "db/DbError.h"

namespace velmarp::db {

namespace {

Value emptyOfField(const FieldInfo& f) {
    // The field's own storage kind wins; the type code is consulted only when none is set, and a
    // code with no known storage gives Empty.
    const auto storage = f.storage ? f.storage : StorageOf(f.typeCode);
    if (!storage) return Value();
    switch (*storage) {
    case StorageKind::Integer:
    case StorageKind::DateTime: return Value(0);
    case StorageKind::Money: return Value(Money());
    case StorageKind::Decimal8: return Value(Decimal8());
    case StorageKind::Boolean: return Value(false);
    case StorageKind::Text: return Value(QString());
    case StorageKind::Bytes: return Value();
    }
    return Value();
}

bool isNumberCode(int t) {
    switch (t) {
    case adSmallInt: case adInteger: case adSingle: case adDouble: case adCurrency: case adDecimal:
    case adTinyInt: case 139:
        return true;
    default:
        return false;
    }
}
bool isDateCode(int t) { return t == adDate || t == adDBDate || t == adDBTime; }
bool isTextCode(int t) { return t == adChar || t == adVarChar || t == adLongVarChar || t == adVarWChar; }

// Decides between query text and table name by finding SELECT anywhere, in either case.
bool isSelect(const QString& source) { return source.contains(QLatin1String("SELECT"), Qt::CaseInsensitive); }

}  // namespace

Value GetFieldValue(const Recordset& recordset, int fieldIndex) {
    const Value v = recordset.value(fieldIndex);
    if (!v.isNull()) return v;
    return emptyOfField(recordset.field(fieldIndex));
}

Value GetFieldValue(const Recordset& recordset, const QString& fieldName) {
    const int i = recordset.fieldIndex(fieldName);
    if (i < 0) throw DbError(ErrColumnMissing, QStringLiteral("Campo inesistente: %1").arg(fieldName));
    return GetFieldValue(recordset, i);
}

Value ValueForField(const Value& value, int typeCode) {
    // Blanks are not trimmed here, so a text of one space counts as a value and is returned
    // unchanged.
    const bool nothing = value.isNull() || value.isEmpty() || value.toText().isEmpty();
    if (nothing) {
        if (isNumberCode(typeCode)) return Value(0);
        if (isDateCode(typeCode)) return Value::null();
        if (typeCode == adBoolean) return Value(false);
        if (isTextCode(typeCode)) return Value(QString());
        return Value();
    }
    // Reverses the reading side: a Null date read through GetFieldValue becomes 0, and storing
    // that 0 gives Null again.
    if (isDateCode(typeCode) && value.isNumber() && value.toDecimal().isZero()) return Value::null();
    return value;
}

QString FieldText(const Value& value, int typeCode) {
    if (value.isNull() || value.isEmpty()) return QString();
    if (isNumberCode(typeCode)) {
        // Text held in a number field is trimmed first, so " 12.50 " comes out as "12,50".
        QString t = value.isNumber() ? value.toText() : value.toText().trimmed();
        t.replace(QLatin1Char('.'), QLatin1Char(','));
        return t;
    }
    if (isDateCode(typeCode)) {
        if (value.isNumber() && value.toDecimal().isZero()) return QString();
        const QDateTime dt = value.toDateTime();
        // A value that does not convert to a valid date is exported as its own text, not dropped.
        return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : value.toText();
    }
    if (typeCode == adBoolean) return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toText();
}

Value DLookup(Connection& connection, const QString& source, const QString& field, const QString& condition) {
    const Dialect& d = connection.dialect();
    QString sql;
    if (isSelect(source)) {
        sql = source;
        // The condition is appended at the very end, so a SELECT passed with one must still accept
        // a WHERE there.
        if (!condition.trimmed().isEmpty()) sql += QStringLiteral(" WHERE (") + condition + QLatin1Char(')');
    } else {
        sql = QStringLiteral("SELECT ") + d.identifier(field) + QStringLiteral(" FROM ") + source;
        if (!condition.trimmed().isEmpty()) sql += QStringLiteral(" WHERE (") + condition + QLatin1Char(')');
        const QStringList keys = connection.primaryKey(source);
        if (!keys.isEmpty()) sql += QStringLiteral(" ORDER BY ") + d.identifiers(keys);
        // Limiting comes after the ORDER BY is added, so the one row kept is the lowest in key
        // order. A table without a primary key gives whichever row the server returns first.
        sql = d.limit(sql, 1);
    }
    Recordset rs = connection.query(sql);
    const int i = rs.fieldIndex(field);
    if (i < 0) throw DbError(ErrColumnMissing, QStringLiteral("Campo inesistente: %1").arg(field), {}, MaskSqlValues(sql));
    // No row and a Null in the row found differ for dates: the first gives Null through
    // ValueForField, the second gives 0 through GetFieldValue.
    Value result = rs.isEmpty() ? ValueForField(QString(), rs.field(i).typeCode) : GetFieldValue(rs, i);
    rs.close();
    return result;
}

Recordset OpenStaticRecordset(Connection& connection, const QString& source) {
    if (isSelect(source)) return connection.query(source);
    const Dialect& d = connection.dialect();
    QString sql = QStringLiteral("SELECT * FROM ") + source;
    const QStringList keys = connection.primaryKey(source);
    if (!keys.isEmpty()) sql += QStringLiteral(" ORDER BY ") + d.identifiers(keys);
    return connection.query(sql);
}

bool CloseRecordset(Recordset& recordset) {
    recordset.close();
    recordset = Recordset();
    return true;
}

bool FindRecord(Recordset& recordset, const QStringList& keyFields, const std::vector<Value>& keyValues) {
    // Requerying first lets the search see rows saved since the recordset was opened; the previous
    // position is given up even if nothing is found.
    recordset.requery();
    return recordset.find(keyFields, keyValues);
}

bool FindRecord(Recordset& recordset, const QString& keyField, const Value& keyValue) {
    return FindRecord(recordset, QStringList{keyField}, {keyValue});
}

std::vector<Value> MoveRecord(MoveDirection direction, Recordset& recordset, const QStringList& keyFields) {
    if (!recordset.isOpen() || recordset.isEmpty()) return {};
    switch (direction) {
    case MoveDirection::First: recordset.moveFirst(); break;
    case MoveDirection::Previous:
        recordset.movePrevious();
        // Stepping back from the first row lands before it, where there is no row to read keys
        // from, so the position returns to the first.
        if (recordset.bof()) recordset.moveFirst();
        break;
    case MoveDirection::Next:
        recordset.moveNext();
        if (recordset.eof()) recordset.moveLast();
        break;
    case MoveDirection::Last: recordset.moveLast(); break;
    }
    std::vector<Value> keys;
    // An unknown key field throws after the move has already been made.
    for (const QString& k : keyFields) keys.push_back(GetFieldValue(recordset, k));
    return keys;
}

void CopyRecordFields(const Recordset& source, Recordset& target, bool skipAutoIncrement) {
    for (int i = 0; i < source.fieldCount(); ++i) {
        const QString& name = source.field(i).name;
        const int t = target.fieldIndex(name);
        if (t < 0) continue;
        if (skipAutoIncrement && target.field(t).autoIncrement) continue;
        // The raw value is copied, so a Null stays Null instead of becoming 0 or ''.
        target.setValue(name, source.value(i));
    }
}

void StampRecord(Recordset& recordset, const QString& userName) {
    // The mode is taken before any field is set, and the caller must already have begun the edit
    // or the addition for it to be meaningful.
    const int mode = int(recordset.editMode());
    recordset.setValue(QStringLiteral("User"), userName.left(20));
    recordset.setValue(QStringLiteral("Time"), Now());
    recordset.setValue(QStringLiteral("Mode"), mode);
}

}  // namespace velmarp::db
