#pragma once
// The SQL of one engine. Callers compose statements from these pieces and
// never write engine syntax themselves; values enter SQL text only through
// the literal builders here (or as bound parameters).
//
// Storage on both engines: whole numbers as integers; money and 8-decimal
// numbers as integer units (10^-4, 10^-8); dates as 'YYYY-MM-DD HH:MM:SS'
// (SQLite text, PostgreSQL timestamp); yes/no as 0/1 (SQLite) or boolean;
// text compared without regard to ASCII case (NOCASE / citext).

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "core/FixedDecimal.h"
#include "core/Value.h"
#include "db/ConnectionSettings.h"

namespace velmarp::db {

enum class DatePart { Year, Month, Day, Hour, Minute, Second, DayOfWeek /* 0 = Sunday */ };
enum class LikeMatch { Contains, StartsWith, EndsWith, Exact };

class Dialect {
public:
    static const Dialect& of(Engine engine);

    Engine engine() const { return engine_; }

    // --- literal builders (the only way a value enters SQL text) ---
    // The literal of a value for a column of the given type code. Null, Empty,
    // and an empty text for a number or date give NULL; an empty text for a
    // text column gives ''. Throws DbError (3421) when the value does not fit
    // the type, or the type code is unknown.
    QString literal(const Value& value, int typeCode) const;
    QString moneyLiteral(Money m) const;
    QString decimalLiteral(Decimal8 d) const;
    QString integerLiteral(int64_t n) const;
    QString dateTimeLiteral(const QDateTime& dt) const;  // invalid -> NULL
    QString dateLiteral(const QDate& d) const;           // midnight of the day
    QString boolLiteral(bool b) const;
    QString textLiteral(const QString& text) const;       // quotes doubled
    QString bytesLiteral(const QByteArray& bytes) const;

    // --- names ---
    // Written unquoted, so that one column spelled several ways is one column;
    // reserved words and names with other characters are quoted (lower case on
    // PostgreSQL, where quoted names keep their case).
    QString identifier(const QString& name) const;
    QString identifiers(const QStringList& names) const;  // "a, b, c"
    bool isReservedWord(const QString& name) const;

    // --- expressions ---
    QString limit(const QString& select, int rows) const;
    QString concat(const QStringList& expressions) const;   // NULL parts count as ''
    QString coalesce(const QString& expression, const QString& fallback) const;
    QString caseWhen(const QString& condition, const QString& then, const QString& otherwise) const;
    QString datePart(DatePart part, const QString& expression) const;  // an integer
    QString addDays(const QString& dateExpression, const QString& daysExpression) const;
    QString dateOnly(const QString& dateExpression) const;  // midnight of the day
    // "expression falls on that day", whatever its time.
    QString dayRange(const QString& expression, const QDate& day) const;
    // "expression between two days inclusive", whatever the times.
    QString daysBetween(const QString& expression, const QDate& first, const QDate& last) const;
    // Whole days from the day of the expression to `day` (negative when later), whatever its time; an integer.
    QString daysTo(const QString& expression, const QDate& day) const;
    // Case-insensitive LIKE of a plain text (its % _ and \ match themselves).
    QString like(const QString& expression, const QString& text, LikeMatch match) const;
    // The pattern text of `like`, wildcards escaped with '\' (no quotes).
    static QString escapeLikePattern(const QString& text);
    QString orderTerm(const QString& expression, bool descending, bool nullsLast) const;
    // Whether NULL sorts above every value in an order that does not place it
    // (last ascending, first descending: PostgreSQL) or below (SQLite).
    bool nullsSortHigh() const { return engine_ == Engine::PostgreSQL; }
    QString textLength(const QString& expression) const;
    // Two 8-decimal numbers (a quantity and a price) multiplied into money,
    // half up away from zero as multiply<Money::places> rounds, for a list
    // that sorts and filters by the amount; NULL counts as 0. Worked in whole
    // numbers, each factor split at 10^6 units, so that no step leaves 64
    // bits while the amount fits money.
    QString moneyProduct(const QString& first, const QString& second) const;

    // INSERT of the columns as "?" parameters that updates `updateColumns`
    // when a row with the same `keyColumns` exists.
    QString upsert(const QString& table, const QStringList& columns, const QStringList& keyColumns,
                   const QStringList& updateColumns) const;
    QString returning(const QStringList& columns) const;  // " RETURNING a, b"
    // Appended to a SELECT of rows that the transaction will change: the row
    // lock on PostgreSQL; on SQLite the write transaction itself is the lock.
    QString forUpdate() const;

private:
    explicit Dialect(Engine engine) : engine_(engine) {}
    Engine engine_;
};

// "?, ?, ?": the placeholders of `count` parameters, as an IN list takes them.
QString ParameterMarks(size_t count);

}  // namespace velmarp::db
