/*
 * Converts values between what callers hand over, what a column stores and what the engine gives
 * back. On the way in, StorableValue calls ConvertForStorage for the field's storage kind and then
 * checks the text length. On the way out, ValueAsStored gives the result of an expression the kind
 * its column would have, and the small accessors read it as one C++ type.
 */
#include "db/TypedValue.h"

#include "db/DbError.h"
#include "db/FieldInfo.h"
#include "db/StoredForms.h"

namespace velmarp::db {

Money MoneyOf(const Value& v) {
    // A whole number counts as units here, not as a whole amount, unlike in ConvertForStorage,
    // where tryMoney reads the value.
    if (v.kind() == Value::Kind::Int) return Money::fromUnits(v.toInt());
    return v.toMoney();
}

Decimal8 DecimalOf(const Value& v) {
    if (v.kind() == Value::Kind::Int) return Decimal8::fromUnits(v.toInt());
    return v.toDecimal();
}

int64_t IntegerOf(const Value& v) { return v.toInt(); }

Value ValueAsStored(const Value& raw, StorageKind storage) {
    switch (storage) {
    case StorageKind::Money: return raw.kind() == Value::Kind::Int ? Value(MoneyOf(raw)) : raw;
    case StorageKind::Decimal8: return raw.kind() == Value::Kind::Int ? Value(DecimalOf(raw)) : raw;
    case StorageKind::Boolean: return Value(raw.toBool());
    case StorageKind::DateTime:
        if (raw.kind() == Value::Kind::Text) {
            const QByteArray text = raw.toText().toUtf8();
            const QDateTime dt = ParseStoredDateTime(text.constData(), size_t(text.size()));
            // A text that is no stored date is passed on unchanged instead of being refused.
            if (dt.isValid()) return Value(dt);
        }
        return raw;
    default: return raw;
    }
}
bool BooleanOf(const Value& v) { return v.toBool(); }
QDateTime DateTimeOf(const Value& v) { return v.toDateTime(); }
QString TextOf(const Value& v) { return v.toText(); }

namespace {

// Quotes at most 40 characters of the value, so that a long text does not swamp the message.
[[noreturn]] void refuse(const Value& value, int typeCode) {
    throw DbError(ErrWrongValueType, QStringLiteral("Il valore \"%1\" non è valido per un campo di tipo %2.")
                                         .arg(value.toText().left(40))
                                         .arg(typeCode));
}

}  // namespace

Value ConvertForStorage(const Value& value, StorageKind storage, int typeCode) {
    // Must come before the Null test below, which would otherwise let a yes/no column receive
    // Null.
    if (storage == StorageKind::Boolean) return Value(value.toBool());
    if (value.isEmpty() || value.isNull()) return Value::null();
    const bool text = value.kind() == Value::Kind::Text;
    // Only the number and date cases look at this; a text column keeps its blanks.
    const bool blank = text && value.toText().trimmed().isEmpty();
    const bool isDate = value.kind() == Value::Kind::DateTime;
    switch (storage) {
    case StorageKind::Integer: {
        if (blank) return Value::null();
        if (value.kind() == Value::Kind::Int) return value;
        const auto d = isDate ? std::nullopt : value.tryDecimal();
        // Only whole values pass: 2.5 leaves half a scale as remainder and is refused, while 3.00
        // divides to exactly 3. Dates never reach this as numbers, since isDate has already
        // emptied d.
        if (!d || d->units() % Decimal8::scale != 0) refuse(value, typeCode);
        return Value(static_cast<long long>(d->units() / Decimal8::scale));
    }
    case StorageKind::Money: {
        if (blank) return Value::null();
        const auto m = isDate ? std::nullopt : value.tryMoney();
        if (!m) refuse(value, typeCode);
        return Value(*m);
    }
    case StorageKind::Decimal8: {
        if (blank) return Value::null();
        const auto d = isDate ? std::nullopt : value.tryDecimal();
        if (!d) refuse(value, typeCode);
        return Value(*d);
    }
    case StorageKind::DateTime: {
        if (blank) return Value::null();
        // Zero has to be tested before the refusal of numbers on the next line, or the zero date
        // would throw instead of becoming Null.
        if (value.isNumber() && value.toDecimal().isZero()) return Value::null();
        if (value.isNumber()) refuse(value, typeCode);
        const auto dt = value.tryDateTime();
        if (!dt || !dt->isValid()) refuse(value, typeCode);
        return Value(*dt);
    }
    case StorageKind::Text:
        return text ? value : Value(value.toText());
    case StorageKind::Bytes:
        return Value(value.toBytes());
    case StorageKind::Boolean:
        break;
    }
    return value;
}

Value StorableValue(const Value& value, const FieldInfo& field) {
    Value v = field.storage ? ConvertForStorage(value, *field.storage, field.typeCode) : value;
    // Measured after conversion and in UTF-16 units, as QString counts. A size of 0 means no limit
    // is checked.
    if (field.storage == StorageKind::Text && field.size > 0 && v.toText().size() > field.size)
        throw DbError(ErrFieldTooSmall, QStringLiteral("Il testo del campo %1 è troppo lungo: al massimo %2 caratteri.")
                                            .arg(field.name)
                                            .arg(field.size));
    return v;
}

}  // namespace velmarp::db
