#include "grid/FlexCellValue.h"

#include <QRegularExpression>

#include "core/AppError.h"
#include "text/TypedEntry.h"

namespace velmarp {

namespace {

constexpr long ErrTypeMismatch = 13;

[[noreturn]] void TypeMismatch(const QString& text) {
    throw AppError(ErrTypeMismatch, QStringLiteral("Tipo non corrispondente: \"%1\"").arg(text));
}

// The number at the start of the text, as far as it reads ("12.5 kg" is 12.5).
Value LeadingNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QString compact = QString(text).remove(QLatin1Char(' '));
    const auto m = number.match(compact);
    if (!m.hasMatch()) return Value(0);
    const QString found = m.captured(0);
    if (!found.contains(QLatin1Char('.'))) return Value(found.toLongLong());
    return Value(found.toDouble());
}

QDateTime ItalianDate(const QString& text) {
    const auto d = Value(text).tryDateTime();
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
        // A whole number typed with thousands points ("1.250") is that number.
        if (const auto typed = ReadNumberEntry(text); typed && typed->units() % Decimal8::scale == 0)
            return Value(static_cast<long long>(typed->units() / Decimal8::scale));
        return LeadingNumber(text);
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
