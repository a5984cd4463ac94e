#include "db/GreatestDigitCode.h"

#include "db/Connection.h"
#include "db/Recordset.h"

namespace velmarp::db {

namespace {

// The value of the leading digits; the digits themselves compare when they
// are too many for a number.
struct LeadingValue {
    QString digits;  // without leading zeros

    explicit LeadingValue(const QString& code) {
        int end = 0;
        while (end < code.size() && code[end].isDigit()) ++end;
        int start = 0;
        while (start < end && code[start] == QLatin1Char('0')) ++start;
        digits = code.mid(start, end - start);
    }
    bool operator>(const LeadingValue& other) const {
        if (digits.size() != other.digits.size()) return digits.size() > other.digits.size();
        return digits > other.digits;
    }
};

}  // namespace

QString GreatestDigitCode(Connection& connection, const QString& table, const QString& column, const QString& rowFilter) {
    const Dialect& d = connection.dialect();
    const QString key = d.identifier(column);
    // Text from "0" up to ":", the character after "9": codes starting with a digit.
    Recordset codes = connection.query(
        QStringLiteral("SELECT %1 AS k FROM %2 WHERE %1 >= '0' AND %1 < ':'%3")
            .arg(key, d.identifier(table), rowFilter.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(rowFilter)));
    QString greatest;
    std::optional<LeadingValue> best;
    for (codes.moveFirst(); !codes.eof(); codes.moveNext()) {
        const QString code = codes.text(QStringLiteral("k")).trimmed();
        if (code.isEmpty() || !code[0].isDigit()) continue;
        const LeadingValue value(code);
        if (!best || value > *best) {
            best = value;
            greatest = code;
        }
    }
    return greatest;
}

}  // namespace velmarp::db
