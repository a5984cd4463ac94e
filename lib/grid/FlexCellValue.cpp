/*
 * Turns the text of a grid cell into a Value picked by a numeric type code: the text is trimmed,
 * then parsed for its type or kept as text. An empty text never fails: it gives zero, Null for a
 * date, false for code 11 or the empty text itself. A non-empty text its parser refuses ends in
 * AppError 13, which callers catch.
 */
#include "grid/FlexCellValue.h"

#include "core/AppError.h"
#include "text/TypedEntry.h"

namespace velmarp {

namespace {

constexpr long ErrTypeMismatch = 13;

[[noreturn]] void TypeMismatch(const QString& text) {
    throw AppError(ErrTypeMismatch, QStringLiteral("Tipo non corrispondente: \"%1\"").arg(text));
}

QDateTime ItalianDate(const QString& text) {
    const auto d = Value(text).tryDateTime();
    // No date at all and a date that is not valid end in the same error, so a returned QDateTime
    // is valid.
    if (!d || !d->isValid()) TypeMismatch(text);
    return *d;
}

}  // namespace

bool IsFlexNumberType(int t) { return (t >= 2 && t <= 6) || t == 14 || t == 17; }

Value FlexCellValue(const QString& raw, int dataType) {
    const QString text = raw.trimmed();
    switch (dataType) {
    case 3:
    case 20: {
        // A whole number as typed numbers read ("1.250" is 1250); "1,5" or "1,2,3" is none.
        if (text.isEmpty()) return Value(0);
        const std::optional<long long> whole = ReadWholeEntry(text);
        if (!whole) TypeMismatch(text);
        return Value(*whole);
    }
    case 4:
    case 5: {
        if (text.isEmpty()) return Value(0.0);
        const auto d = Decimal8::parseItalian(text, Rounding::HalfEven);
        if (!d) TypeMismatch(text);
        return Value(d->toDouble());
    }
    case 6: {
        if (text.isEmpty()) return Value(Money());
        const auto m = Money::parseItalian(text, Rounding::HalfEven);
        if (!m) TypeMismatch(text);
        return Value(*m);
    }
    case 7:
        if (text.isEmpty()) return Value::null();
        return Value(ItalianDate(text));
    case 11: {
        const QString t = text.toLower();
        return Value(!(t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("false") ||
                       t == QLatin1String("no")));
    }
    default: return Value(text);
    }
}

}  // namespace velmarp
