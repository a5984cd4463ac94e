/*
 * Converts between a cell's stored value and the text typed for it, choosing the path by the
 * column's value type. An entry that cannot be read as a number or date is kept as raw text. That
 * text is what the error check later tries to read again, so both must go on using the same reader
 * functions.
 */
#include "grid/GridCellEntry.h"

#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "forms/ValidationCodes.h"
#include "text/TypedEntry.h"

namespace velmarp {

namespace {

bool IsDateColumn(const GridColumn& column) { return column.valueType == GridType::Date; }

}  // namespace

QString CellEntryText(const GridColumn& column, const Value& value) {
    if (value.kind() != Value::Kind::Text) {
        if (IsGridNumberType(column.valueType) && value.isNumber()) return NumberEntryText(value.toDecimal());
        if (IsDateColumn(column) && value.kind() == Value::Kind::DateTime)
            return DateEntryText(value.toDateTime().date());
    }
    return value.toText();
}

Value CellEntryValue(const GridColumn& column, const QString& typed) {
    const bool number = IsGridNumberType(column.valueType);
    if (!number && !IsDateColumn(column)) return Value(typed);
    // Only number and date columns get this far; blanks typed in other columns stay text.
    if (typed.trimmed().isEmpty()) return Value::null();
    if (number) {
        if (const std::optional<Decimal8> d = ReadNumberEntry(typed)) return Value(*d);
    } else if (const std::optional<QDate> d = ReadDateEntry(typed, Today())) {
        return Value(LocalDateTime(*d));
    }
    return Value(typed);
}

int TypedCellError(const GridColumn& column, const Value& value) {
    // A value that is not text has already been converted, and blank text counts as no entry, so
    // neither is refused.
    if (value.kind() != Value::Kind::Text || value.toText().trimmed().isEmpty()) return forms::FieldValid;
    if (IsGridNumberType(column.valueType))
        return ReadNumberEntry(value.toText()) ? forms::FieldValid : forms::FieldNotNumeric;
    if (IsDateColumn(column))
        return ReadDateEntry(value.toText(), Today()) ? forms::FieldValid : forms::FieldBadDate;
    return forms::FieldValid;
}

}  // namespace velmarp
