/*
 * Evaluates a grid filter in two forms, directly against a value in memory or as SQL text for the
 * database, and turns typed text into filter values. Both forms use the same operator codes and
 * let blank cells pass the negative operators, so a change to one usually needs its counterpart in
 * the other. The column's value type steers the comparison in memory, while the data field's type
 * code steers how SQL literals are written.
 */
#include "grid/GridFilter.h"

#include "db/Dialect.h"
#include "db/SchemaModel.h"
#include "grid/GridColumn.h"

namespace velmarp {

namespace {

bool IsNegative(int op) { return op == FilterOp::NotEqual || op == FilterOp::NotContains; }

// -1, 0, 1; both values not blank. Numbers and dates by value, anything else as text without case.
int Compare(const Value& a, const Value& b, int valueType) {
    if (IsGridNumberType(valueType) || valueType == GridType::Boolean) {
        // Both sides must convert, or the pair is compared as text further down. The difference
        // matters: 9 against 10 gives -1 by value but 1 as text.
        const auto x = a.tryDecimal(), y = b.tryDecimal();
        if (x && y) return *x < *y ? -1 : *y < *x ? 1 : 0;
    }
    if (valueType == GridType::Date) {
        const auto x = a.tryDateTime(), y = b.tryDateTime();
        if (x && y) return *x < *y ? -1 : *y < *x ? 1 : 0;
    }
    const int c = a.toText().compare(b.toText(), Qt::CaseInsensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int TypeCodeFor(const Value& v, int fieldType) {
    // A column type with a known storage form wins over the value's own kind, so the literal is
    // written to suit the column and not the way the value happened to arrive.
    if (fieldType != 0 && db::StorageOf(fieldType)) return fieldType;
    switch (v.kind()) {
    case Value::Kind::Bool: return db::adBoolean;
    case Value::Kind::Int: return db::adBigInt;
    case Value::Kind::Double: return db::adDouble;
    case Value::Kind::Money: return db::adCurrency;
    case Value::Kind::Decimal: return db::adNumeric;
    case Value::Kind::DateTime: return db::adDate;
    default: return db::adVarWChar;
    }
}

bool IsTextField(int fieldType) {
    // Type 0, where the field's type is not known, counts as text and so gets no CAST.
    return fieldType == 0 || fieldType == db::adVarWChar || fieldType == db::adLongVarWChar ||
           fieldType == db::adVarChar || fieldType == db::adLongVarChar || fieldType == db::adWChar ||
           fieldType == db::adChar;
}

}  // namespace

QString FilterOperatorText(const GridFilter& f) {
    switch (f.op) {
    case FilterOp::Less: return QStringLiteral("< ");
    case FilterOp::LessEqual: return QStringLiteral("<= ");
    case FilterOp::Greater: return QStringLiteral("> ");
    case FilterOp::GreaterEqual: return QStringLiteral(">= ");
    case FilterOp::Between: return QStringLiteral("BETWEEN ");
    case FilterOp::Contains: return QStringLiteral("LIKE ");
    case FilterOp::NotContains: return QStringLiteral("NOT LIKE ");
    // The parenthesis is left open here; whoever adds the items has to close it.
    case FilterOp::InList: return f.include ? QStringLiteral("IN (") : QStringLiteral("NOT IN (");
    case FilterOp::NotEqual: return QStringLiteral("<> ");
    default: return QStringLiteral("= ");
    }
}

bool FilterAccepts(const GridFilter& f, const Value& cell, int valueType) {
    // Settled before any comparison because Compare expects two values that are not blank. An
    // excluding list lets blanks through, just as the negative operators do.
    if (cell.isBlank()) return IsNegative(f.op) || (f.op == FilterOp::InList && !f.include);
    switch (f.op) {
    case FilterOp::Less: return Compare(cell, f.first, valueType) < 0;
    case FilterOp::LessEqual: return Compare(cell, f.first, valueType) <= 0;
    case FilterOp::Greater: return Compare(cell, f.first, valueType) > 0;
    case FilterOp::GreaterEqual: return Compare(cell, f.first, valueType) >= 0;
    case FilterOp::NotEqual: return Compare(cell, f.first, valueType) != 0;
    case FilterOp::Between:
        // Both bounds are included. They are not swapped when reversed: with 10 and 5, a cell of 7
        // fails the first test.
        return Compare(cell, f.first, valueType) >= 0 && Compare(cell, f.second, valueType) <= 0;
    case FilterOp::Contains:
    case FilterOp::NotContains: {
        const bool found = cell.toText().contains(f.first.toText(), Qt::CaseInsensitive);
        return f.op == FilterOp::Contains ? found : !found;
    }
    case FilterOp::InList: {
        bool found = false;
        for (const QString& item : f.list)
            if (Compare(cell, Value(item.trimmed()), valueType) == 0) found = true;
        // With the list A, B in a text column, a cell "a" is found, so it passes when include is
        // true and fails when it is false; a cell "C" does the opposite.
        return found == f.include;
    }
    default: return Compare(cell, f.first, valueType) == 0;
    }
}

QString FilterCondition(const db::Dialect& dialect, const GridFilter& f, const QString& expr, int fieldType) {
    auto lit = [&](const Value& v) { return dialect.literal(v, TypeCodeFor(v, fieldType)); };
    // Contains on a column that is not text compares its stored text form.
    const QString asText = IsTextField(fieldType) ? expr : QStringLiteral("CAST(%1 AS TEXT)").arg(expr);
    // Giving arg() several strings at once fills the places in a single pass, so a "%1" inside a
    // typed value stays as it is. Chained arg() calls could replace it.
    switch (f.op) {
    case FilterOp::Less: return QStringLiteral("%1 < %2").arg(expr, lit(f.first));
    case FilterOp::LessEqual: return QStringLiteral("%1 <= %2").arg(expr, lit(f.first));
    case FilterOp::Greater: return QStringLiteral("%1 > %2").arg(expr, lit(f.first));
    case FilterOp::GreaterEqual: return QStringLiteral("%1 >= %2").arg(expr, lit(f.first));
    // In SQL a comparison with NULL is never true, so without the NULL test empty cells would drop
    // out here while FilterAccepts keeps them.
    case FilterOp::NotEqual: return QStringLiteral("(%1 IS NULL OR %1 <> %2)").arg(expr, lit(f.first));
    case FilterOp::Between: return QStringLiteral("%1 BETWEEN %2 AND %3").arg(expr, lit(f.first), lit(f.second));
    case FilterOp::Contains: return dialect.like(asText, f.first.toText(), db::LikeMatch::Contains);
    case FilterOp::NotContains:
        return QStringLiteral("(%1 IS NULL OR NOT %2)")
            .arg(expr, dialect.like(asText, f.first.toText(), db::LikeMatch::Contains));
    case FilterOp::InList: {
        QStringList items;
        for (const QString& item : f.list)
            if (!item.trimmed().isEmpty()) items << lit(Value(item.trimmed()));
        // With no usable item left, an empty IN () would not be standard SQL, so a constant stands
        // in: an including list matches no row, an excluding one matches every row.
        if (items.isEmpty()) return f.include ? QStringLiteral("1 = 0") : QStringLiteral("1 = 1");
        return f.include ? QStringLiteral("%1 IN (%2)").arg(expr, items.join(QLatin1Char(',')))
                         : QStringLiteral("(%1 IS NULL OR %1 NOT IN (%2))").arg(expr, items.join(QLatin1Char(',')));
    }
    default: return QStringLiteral("%1 = %2").arg(expr, lit(f.first));
    }
}

std::optional<Value> FilterValueFromText(const QString& raw, int valueType) {
    const QString text = raw.trimmed();
    if (IsGridNumberType(valueType)) {
        const auto d = Decimal8::parseItalian(text);
        // Text that does not read as a number yields no value at all, instead of falling back to a
        // text comparison.
        if (!d) return std::nullopt;
        return Value(*d);
    }
    if (valueType == GridType::Date) {
        const auto dt = Value(text).tryDateTime();
        if (!dt || !dt->isValid()) return std::nullopt;
        return Value(*dt);
    }
    if (valueType == GridType::Boolean) {
        const QString t = text.toLower();
        // This branch cannot fail: empty text, "0", "false" and "no" in any case give false, and
        // anything else, even "x", gives true.
        return Value(!(t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("no")));
    }
    return Value(text);
}

}  // namespace velmarp
