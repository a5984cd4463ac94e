/*
 * Turns a value into SQL literal text, choosing by type code between a date written as the day
 * alone and the dialect's general literal. The overloads taking a connection, or no engine, end in
 * the one taking a dialect, so each family decides in one place.
 */
#include "db/SqlLiteral.h"

#include "db/Connection.h"
#include "db/LookupConnection.h"
#include "db/TypedValue.h"

namespace velmarp::db {

namespace {

const Dialect& defaultDialect() {
    // Looked up again at each call, so the engine follows the lookup connection of the moment.
    const Connection* c = LookupConnection();
    return c ? c->dialect() : Dialect::of(Engine::SQLite);
}

// The day alone, at midnight; NULL for nothing.
QString dayLiteral(const Value& value, int typeCode, const Dialect& d) {
    // Converting first gives one path for every kind of input: 3 May 2024 14:30 leaves only 3 May
    // 2024.
    const Value v = ConvertForStorage(value, StorageKind::DateTime, typeCode);
    if (v.isNull()) return QStringLiteral("NULL");
    return d.dateLiteral(v.toDateTime().date());
}

}  // namespace

QString SqlValue(const Value& value, int typeCode, const Dialect& dialect) {
    if (typeCode == DateOnlyLiteralCode) return dayLiteral(value, typeCode, dialect);
    return dialect.literal(value, typeCode);
}

QString SqlValue(const Value& value, int typeCode, const Connection& connection) {
    return SqlValue(value, typeCode, connection.dialect());
}

QString SqlValue(const Value& value, int typeCode) { return SqlValue(value, typeCode, defaultDialect()); }

QString SqlValueAnsi(const Value& value, int typeCode, const Dialect& dialect) {
    if (typeCode == adDate) return dayLiteral(value, typeCode, dialect);
    return dialect.literal(value, typeCode);
}

QString SqlValueAnsi(const Value& value, int typeCode, const Connection& connection) {
    return SqlValueAnsi(value, typeCode, connection.dialect());
}

QString SqlValueAnsi(const Value& value, int typeCode) { return SqlValueAnsi(value, typeCode, defaultDialect()); }

}  // namespace velmarp::db
