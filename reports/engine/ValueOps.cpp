/*
 * Computes and compares formula values of mixed kinds and gives them a default text. Arithmetic
 * settles concatenation, dates and unreadable texts first, then hands the rest to numeric, which
 * works in 64-bit integers or in Decimal8. CompareValues swaps a blank operand for a zero where
 * the other kind has one, then compares by number, date or text. DisplayText is also the common
 * text form for joining values and for comparisons that have no numeric or date reading. No state
 * is kept between calls.
 */
#include "engine/ValueOps.h"

#include "engine/ReportError.h"

namespace velmarp::reports {
namespace {

using K = Value::Kind;

bool isBlankish(const Value& v) { return v.isEmpty() || v.isNull(); }
// A Bool counts as a number, so adding true to a date moves it one day and adding false leaves it.
bool isNumeric(const Value& v) { return v.isNumber() || v.kind() == K::Bool; }

[[noreturn]] void evalError(const QString& why) { throw ReportError(kFormulaEvaluation, why); }

// The kind two numbers combine into: Money beats Decimal beats whole numbers.
K numericKind(const Value& a, const Value& b) {
    // Double ranks with Decimal, so a floating operand never gives a Double result; Money with
    // Decimal is 3 against 2 and gives Money.
    auto rank = [](const Value& v) {
        switch (v.kind()) {
        case K::Money: return 3;
        case K::Decimal:
        case K::Double: return 2;
        default: return 1;
        }
    };
    const int r = std::max(rank(a), rank(b));
    return r == 3 ? K::Money : r == 2 ? K::Decimal : K::Int;
}

// The operands are worked out with eight decimals; a Money result is then rounded half up to four,
// so 0.12345 becomes 0.1235.
Value fromDecimal(Decimal8 d, K kind) {
    if (kind == K::Money) return Value(d.to<4>(Rounding::HalfUp));
    return Value(d);
}

Value numeric(Operator op, const Value& a, const Value& b) {
    const K kind = numericKind(a, b);
    // Whole numbers are computed exactly in 64 bits, and an overflowing sum, difference or product
    // is reported instead of wrapping. Division has no case here, so 7 / 2 goes on to the Decimal8
    // path and gives 3.5.
    if (kind == K::Int) {
        const int64_t x = a.toInt(), y = b.toInt();
        int64_t r = 0;
        switch (op) {
        case Operator::Add:
            if (__builtin_add_overflow(x, y, &r)) evalError(QStringLiteral("Numero troppo grande"));
            return Value(static_cast<long long>(r));
        case Operator::Subtract:
            if (__builtin_sub_overflow(x, y, &r)) evalError(QStringLiteral("Numero troppo grande"));
            return Value(static_cast<long long>(r));
        case Operator::Multiply:
            if (__builtin_mul_overflow(x, y, &r)) evalError(QStringLiteral("Numero troppo grande"));
            return Value(static_cast<long long>(r));
        case Operator::Modulo:
            if (y == 0) evalError(QStringLiteral("Divisione per zero"));
            return Value(static_cast<long long>(x % y));
        default: break;  // division: a fraction
        }
    }
    const Decimal8 x = AsDecimal(a), y = AsDecimal(b);
    try {
        switch (op) {
        case Operator::Add: return fromDecimal(x + y, kind);
        case Operator::Subtract: return fromDecimal(x - y, kind);
        case Operator::Multiply: return fromDecimal(multiply<8>(x, y, Rounding::HalfUp), kind);
        // The combined kind does not decide a quotient: Money 10 / 4 is Money 2.5, but Money 10 /
        // Money 4 and 10 / Money 4 are both the Decimal 2.5.
        case Operator::Divide:
            if (y.isZero()) evalError(QStringLiteral("Divisione per zero"));
            // Money divided by money is a ratio; money divided by a number stays money.
            return fromDecimal(divide<8>(x, y, Rounding::HalfUp),
                               a.kind() == K::Money && b.kind() != K::Money ? K::Money : K::Decimal);
        // The quotient is cut toward zero, so the remainder takes the sign of the dividend: 7.5
        // mod 2 has q = 3 and gives 1.5, and -7.5 mod 2 gives -1.5.
        case Operator::Modulo: {
            if (y.isZero()) evalError(QStringLiteral("Divisione per zero"));
            const Decimal8 q = divide<8>(x, y, Rounding::TowardZero).rounded(0, Rounding::TowardZero);
            return fromDecimal(x - multiply<8>(q, y, Rounding::HalfUp), kind);
        }
        default: break;
        }
    } catch (const std::overflow_error&) {
        evalError(QStringLiteral("Numero troppo grande"));
    } catch (const std::domain_error&) {
        evalError(QStringLiteral("Divisione per zero"));
    }
    evalError(QStringLiteral("Operazione non valida"));
}

QChar fold(QChar c) {
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') ? QChar(u + 32) : c;
}

}  // namespace

// A value with no decimal reading comes back as 0 without an error, so a caller that must refuse
// it has to test tryDecimal first, as Arithmetic does.
Decimal8 AsDecimal(const Value& v) {
    if (v.kind() == K::Bool) return Decimal8::fromInt(v.toBool() ? 1 : 0);
    return v.tryDecimal().value_or(Decimal8());
}

Value Negate(const Value& a) {
    switch (a.kind()) {
    case K::Int: return Value(static_cast<long long>(-a.toInt()));
    case K::Money: return Value(-a.toMoney());
    case K::Empty:
    case K::Null: return Value(0);
    default: return Value(-AsDecimal(a));
    }
}

Value Arithmetic(Operator op, const Value& a, const Value& b) {
    if (op == Operator::Concat) return Value(DisplayText(a) + DisplayText(b));
    const bool textA = a.kind() == K::Text, textB = b.kind() == K::Text;
    // With a number on either side, + stays arithmetic; "2" + "3" gives "23". This test comes
    // before the date branch, so a text plus a date is joined too.
    if (op == Operator::Add && (textA || textB) && !(isNumeric(a) || isNumeric(b)))
        return Value(DisplayText(a) + DisplayText(b));
    const bool dateA = a.kind() == K::DateTime, dateB = b.kind() == K::DateTime;
    if (dateA || dateB) {
        if (op == Operator::Subtract && dateA && dateB)
            return Value(static_cast<long long>(a.toDateTime().date().daysTo(b.toDateTime().date()) * -1));
        // Days are cut toward zero, so adding 1.9 moves the date by 1 day; a blank counts as 0
        // days.
        if (dateA && (op == Operator::Add || op == Operator::Subtract) && (isNumeric(b) || isBlankish(b))) {
            const int64_t days = AsDecimal(b).rounded(0, Rounding::TowardZero).units() / Decimal8::scale;
            return Value(a.toDateTime().addDays(op == Operator::Add ? days : -days));
        }
        if (dateB && op == Operator::Add && isNumeric(a)) return Arithmetic(op, b, a);
        evalError(QStringLiteral("Operazione non valida su una data"));
    }
    if ((textA && !a.tryDecimal()) || (textB && !b.tryDecimal()))
        evalError(QStringLiteral("Operazione aritmetica su un testo"));
    return numeric(op, a, b);
}

int CompareTextNoCase(const QString& a, const QString& b) {
    const int n = std::min(a.size(), b.size());
    for (int i = 0; i < n; ++i) {
        const QChar x = fold(a[i]), y = fold(b[i]);
        if (x != y) return x.unicode() < y.unicode() ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareValues(const Value& a, const Value& b) {
    const bool blankA = isBlankish(a), blankB = isBlankish(b);
    if (blankA || blankB) {
        // Null against a value of a kind compares as that kind's zero.
        if (blankA && blankB) return 0;
        const Value& other = blankA ? b : a;
        Value zero;
        // The blank is replaced and the comparison run again, so Null equals 0 and comes after -5.
        // A date has no such zero, and the blank sorts before it.
        if (isNumeric(other)) zero = Value(0);
        else if (other.kind() == K::Text) zero = Value(QString());
        else return blankA ? -1 : 1;
        return blankA ? CompareValues(zero, b) : CompareValues(a, zero);
    }
    if (isNumeric(a) && isNumeric(b)) {
        if (a.kind() != K::Money && a.kind() != K::Decimal && a.kind() != K::Double &&
            b.kind() != K::Money && b.kind() != K::Decimal && b.kind() != K::Double) {
            const int64_t x = a.toInt(), y = b.toInt();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const Decimal8 x = AsDecimal(a), y = AsDecimal(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.kind() == K::DateTime || b.kind() == K::DateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        if (x.isValid() && y.isValid()) return x < y ? -1 : (x > y ? 1 : 0);
    }
    // The number 10 against the text "9" compares as numbers and gives 1; ordered as texts, "10"
    // would come before "9".
    if (isNumeric(a) || isNumeric(b)) {
        const auto x = a.tryDecimal(), y = b.tryDecimal();
        if (x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
    }
    return CompareTextNoCase(DisplayText(a), DisplayText(b));
}

QString DisplayText(const Value& v) {
    switch (v.kind()) {
    case K::Empty:
    case K::Null: return QString();
    case K::Bool: return v.toBool() ? QStringLiteral("Vero") : QStringLiteral("Falso");
    case K::Int: return QString::number(v.toInt());
    case K::Money: return v.toMoney().toItalian(2);
    case K::Double:
    case K::Decimal: {
        // The digits after the point in the decimal text set how many are shown: 12.5 has one and
        // gives "12,5".
        const Decimal8 d = AsDecimal(v);
        const std::string shortest = d.toString();
        const auto dot = shortest.find('.');
        const int decimals = dot == std::string::npos ? 0 : int(shortest.size() - dot - 1);
        return d.toItalian(decimals);
    }
    case K::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0)) return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case K::Text: return v.toText();
    case K::Bytes: return QString();
    }
    return QString();
}

}  // namespace velmarp::reports
