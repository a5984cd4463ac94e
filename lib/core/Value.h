#pragma once
// The system's dynamically typed value: empty, Null, yes/no, whole number,
// floating number, money, 8-decimal number, date-time, text or bytes.
// Records, lookups, form fields and formulas exchange values of this type.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <variant>

#include "core/FixedDecimal.h"

namespace velmarp {

class Value {
public:
    enum class Kind { Empty, Null, Bool, Int, Double, Money, Decimal, DateTime, Text, Bytes };

    Value() = default;
    static Value null() { Value v; v.data_ = NullTag{}; return v; }
    Value(bool b) : data_(b) {}
    Value(int i) : data_(int64_t(i)) {}
    Value(long i) : data_(int64_t(i)) {}
    Value(long long i) : data_(int64_t(i)) {}
    Value(double d) : data_(d) {}
    Value(Money m) : data_(m) {}
    Value(Decimal8 d) : data_(d) {}
    Value(const QDateTime& dt);   // an invalid QDateTime becomes Null
    Value(const QDate& d);        // midnight of that day; invalid becomes Null
    Value(const QString& s) : data_(s) {}
    Value(const char* s) : data_(QString::fromUtf8(s)) {}
    Value(const QByteArray& b) : data_(b) {}

    Kind kind() const { return Kind(data_.index()); }
    bool isEmpty() const { return kind() == Kind::Empty; }
    bool isNull() const { return kind() == Kind::Null; }
    // Empty, Null or an empty text: what the forms treat as "nothing typed".
    bool isBlank() const;
    bool isNumber() const;  // Int, Double, Money or Decimal

    // Conversions. Each is exact where the kinds allow it; text is parsed in
    // machine form first and then in Italian form. A value that does not
    // convert gives the type's zero (false, 0, invalid date, empty text);
    // use the `try` forms where that matters.
    bool toBool() const;
    int64_t toInt() const;
    double toDouble() const;
    Money toMoney() const;
    Decimal8 toDecimal() const;
    QDateTime toDateTime() const;
    QString toText() const;       // machine form: numbers with ".", dates stored form
    QByteArray toBytes() const;

    std::optional<int64_t> tryInt() const;
    std::optional<Decimal8> tryDecimal() const;
    std::optional<Money> tryMoney() const;
    std::optional<QDateTime> tryDateTime() const;

    bool operator==(const Value& other) const { return data_ == other.data_; }

private:
    struct EmptyTag { bool operator==(const EmptyTag&) const { return true; } };
    struct NullTag { bool operator==(const NullTag&) const { return true; } };
    std::variant<EmptyTag, NullTag, bool, int64_t, double, Money, Decimal8, QDateTime, QString,
                 QByteArray>
        data_;
    template <class T> const T* get() const { return std::get_if<T>(&data_); }
};

}  // namespace velmarp
