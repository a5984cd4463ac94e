/*
 * Converts a tagged value between kinds, with tryDecimal as the hub: the other numeric conversions
 * fall back on it for kinds they do not handle themselves. The plain conversions wrap the try
 * forms and put zero or an invalid date in place of a failure. Overflow is different: it ends in
 * throwOverflow, so even toInt or toMoney can leave that way. kind() is the variant's index, so
 * the enum and the variant's types must stay in the same order.
 */
#include "core/Value.h"

#include <charconv>
#include <cmath>

#include "core/LocalDateTime.h"

namespace velmarp {

Value::Value(const QDateTime& dt) {
    if (dt.isValid()) data_ = dt; else data_ = NullTag{};
}

Value::Value(const QDate& d) {
    if (d.isValid()) data_ = LocalDateTime(d); else data_ = NullTag{};
}

bool Value::isBlank() const {
    if (isEmpty() || isNull()) return true;
    if (auto s = get<QString>()) return s->isEmpty();
    return false;
}

bool Value::isNumber() const {
    switch (kind()) {
    case Kind::Int: case Kind::Double: case Kind::Money: case Kind::Decimal: return true;
    default: return false;
    }
}

bool Value::toBool() const {
    switch (kind()) {
    case Kind::Bool: return *get<bool>();
    case Kind::Int: return *get<int64_t>() != 0;  // a legacy -1 reads as true
    case Kind::Double: return *get<double>() != 0.0;
    case Kind::Money: return !get<Money>()->isZero();
    case Kind::Decimal: return !get<Decimal8>()->isZero();
    case Kind::Text: {
        const QString s = get<QString>()->trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
            s.compare(QLatin1String("vero"), Qt::CaseInsensitive) == 0)
            return true;
        // Text is rounded to a whole number first, so "0.4" reads as false although a Decimal of
        // 0.4 reads as true.
        auto i = tryInt();
        return i && *i != 0;
    }
    default: return false;
    }
}

std::optional<Decimal8> Value::tryDecimal() const {
    switch (kind()) {
    // True counts as -1 in numbers, the same as in tryInt, while toText writes it as "1".
    case Kind::Bool: return Decimal8::fromInt(*get<bool>() ? -1 : 0);
    case Kind::Int: return Decimal8::fromInt(*get<int64_t>());
    case Kind::Double: {
        const double d = *get<double>();
        if (!std::isfinite(d)) return std::nullopt;
        // Shortest round-trip text, so 1.005 stays 1.005.
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, d);
        std::string_view sv(buf, size_t(res.ptr - buf));
        // The shortest text may use an exponent, such as 1e-05, which the machine form does not
        // accept; it is then written out in full as 0.00001.
        if (sv.find('e') != std::string_view::npos) {
            char fixed[400];
            auto r2 = std::to_chars(fixed, fixed + sizeof fixed, d, std::chars_format::fixed);
            sv = std::string_view(fixed, size_t(r2.ptr - fixed));
            return Decimal8::parse(sv, Rounding::HalfUp);
        }
        return Decimal8::parse(sv, Rounding::HalfUp);
    }
    case Kind::Money: return get<Money>()->to<8>(Rounding::HalfUp);
    case Kind::Decimal: return *get<Decimal8>();
    case Kind::Text: {
        const QString s = get<QString>()->trimmed();
        // Machine form wins where both could match: "1.250" gives 1.25 here, not 1250. "1.234,56"
        // fails on the comma and is then read as Italian, 1234.56.
        if (auto d = Decimal8::parse(s.toStdString(), Rounding::HalfUp)) return d;
        return Decimal8::parseItalian(s, Rounding::HalfUp);
    }
    default: return std::nullopt;
    }
}

std::optional<Money> Value::tryMoney() const {
    // Returned directly because Money reaches about 922 trillion and Decimal8 only about 92
    // billion; a large amount would overflow on the way through tryDecimal.
    if (auto m = get<Money>()) return *m;
    auto d = tryDecimal();
    if (!d) return std::nullopt;
    return d->to<4>(Rounding::HalfUp);
}

std::optional<int64_t> Value::tryInt() const {
    switch (kind()) {
    case Kind::Bool: return *get<bool>() ? -1 : 0;
    case Kind::Int: return *get<int64_t>();
    default: {
        auto d = tryDecimal();
        if (!d) return std::nullopt;
        // Rounding leaves an exact multiple of the scale, so the division loses nothing: 2.5
        // becomes 3 and -2.5 becomes -3.
        return d->rounded(0, Rounding::HalfUp).units() / Decimal8::scale;
    }
    }
}

std::optional<QDateTime> Value::tryDateTime() const {
    if (auto dt = get<QDateTime>()) return *dt;
    if (auto s = get<QString>()) {
        QDateTime dt = ParseStoredDateTime(*s);
        if (!dt.isValid()) {
            const QString t = s->trimmed();
            for (const char* f : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "d/M/yyyy"}) {
                const QString fmt = QString::fromLatin1(f);
                if (fmt.contains(QLatin1Char('H'))) {
                    QDateTime p = QDateTime::fromString(t, fmt);
                    // The parsed value carries the system's local time zone, so date and time are
                    // put into a new UTC-spec value, like every other date held here.
                    if (p.isValid()) { dt = LocalDateTime(p.date(), p.time()); break; }
                } else {
                    QDate p = QDate::fromString(t, fmt);
                    if (p.isValid()) { dt = LocalDateTime(p); break; }
                }
            }
        }
        if (dt.isValid()) return dt;
    }
    return std::nullopt;
}

int64_t Value::toInt() const { return tryInt().value_or(0); }
Decimal8 Value::toDecimal() const { return tryDecimal().value_or(Decimal8()); }
Money Value::toMoney() const { return tryMoney().value_or(Money()); }
QDateTime Value::toDateTime() const { return tryDateTime().value_or(QDateTime()); }

double Value::toDouble() const {
    if (auto d = get<double>()) return *d;
    if (auto d = tryDecimal()) return d->toDouble();
    return 0.0;
}

QString Value::toText() const {
    switch (kind()) {
    case Kind::Empty: case Kind::Null: return QString();
    case Kind::Bool: return *get<bool>() ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Int: return QString::number(*get<int64_t>());
    case Kind::Double: {
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, *get<double>());
        return QString::fromLatin1(buf, int(res.ptr - buf));
    }
    case Kind::Money: return QString::fromStdString(get<Money>()->toString());
    case Kind::Decimal: return QString::fromStdString(get<Decimal8>()->toString());
    case Kind::DateTime: return StoredDateTimeText(*get<QDateTime>());
    case Kind::Text: return *get<QString>();
    case Kind::Bytes: return QString::fromLatin1(*get<QByteArray>());
    }
    return QString();
}

QByteArray Value::toBytes() const {
    if (auto b = get<QByteArray>()) return *b;
    return toText().toUtf8();
}

}  // namespace velmarp
