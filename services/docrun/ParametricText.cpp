/*
 * Replaces the field placeholders of a template in one pass from left to right; inserted values
 * are not scanned again, so braces inside a field's value stay as they are.
 */
#include "docrun/ParametricText.h"

#include "db/Recordset.h"
#include "text/ValueFormat.h"

namespace velmarp::services {

namespace {

QString fieldText(const db::Recordset& record, const QString& name) {
    const int at = record.fieldIndex(name);
    if (at < 0) return QString();
    const Value v = record.value(at);
    if (v.isNull() || v.isEmpty()) return QString();
    // Dates lose their time of day here; other kinds go through FormatAsText.
    if (v.kind() == Value::Kind::DateTime) return v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    return FormatAsText(v, QString()).trimmed();
}

}  // namespace

QString ElaboraStringaParametrica(const QString& text, const db::Recordset& record) {
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('{'), from);
        // The first "}" after the "{" closes it, so "{a{b}" looks for a field "a{b".
        const qsizetype close = open < 0 ? -1 : text.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0) return result + text.mid(from);
        result += text.mid(from, open - from);
        result += fieldText(record, text.mid(open + 1, close - open - 1).trimmed());
        from = close + 1;
    }
}

}  // namespace velmarp::services
