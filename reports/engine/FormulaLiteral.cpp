/*
 * Switches on the kind of a Value to write it as a literal, leaves the quoting of texts and bytes
 * to FormulaText, and builds assignments from the result.
 */
#include "engine/FormulaLiteral.h"

#include "core/LocalDateTime.h"

namespace velmarp::reports {

QString FormulaText(const QString& text) {
    QString out = text;
    // The inner quotes are doubled before the outer pair is added, so that pair stays single: a"b
    // becomes "a""b".
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString FormulaLiteral(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null: return QStringLiteral("\"\"");
    case Value::Kind::Bool: return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Kind::Int:
    case Value::Kind::Double:
    case Value::Kind::Money:
    case Value::Kind::Decimal: {
        const QString t = v.toText();
        // Negative numbers in brackets, so "a - -1" can never read as a comment or a typo.
        return t.startsWith(QLatin1Char('-')) ? QLatin1Char('(') + t + QLatin1Char(')') : t;
    }
    case Value::Kind::DateTime:
        return QLatin1Char('#') + StoredDateTimeText(v.toDateTime()) + QLatin1Char('#');
    case Value::Kind::Text:
    case Value::Kind::Bytes: return FormulaText(v.toText());
    }
    // A kind that no case handles ends here and gives the same empty text as Null.
    return QStringLiteral("\"\"");
}

QString FormulaAssignment(const QString& name, const Value& value) {
    return name + QLatin1Char('=') + FormulaLiteral(value);
}

}  // namespace velmarp::reports
