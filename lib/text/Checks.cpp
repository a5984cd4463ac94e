/*
 * Answers yes or no about a text or value without changing it, leaving at the first condition that
 * settles the matter.
 */
#include "text/Checks.h"

#include "core/Value.h"
#include "text/DateUtils.h"

namespace velmarp {

namespace {
// Only the space character is trimmed; a tab at either end makes an EAN-13 code fail.
QString trimBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' ')) ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' ')) --end;
    return text.mid(begin, end - begin);
}
}  // namespace

bool IsValidEAN13(const QString& text) {
    const QString code = trimBlanks(text);
    if (code.size() != 13) return false;
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        const QChar c = code[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        if (i < 12) sum += (c.unicode() - '0') * (i % 2 == 0 ? 1 : 3);
    }
    // For 1234567890128 the weighted sum is 92, so the check digit is 10 - 2 = 8. The outer
    // remainder turns 10 into 0 when the sum ends in 0.
    return code[12].unicode() - '0' == (10 - sum % 10) % 10;
}

bool IsEmailAddress(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    // Below 1 covers both no "@" (-1) and one in first place (0).
    if (at < 1 || text.indexOf(QLatin1Char('@'), at + 1) >= 0) return false;
    if (trimBlanks(text.left(at)).isEmpty()) return false;
    const QString domain = text.mid(at + 1);
    // "a@b" gives -1 and "a@.it" gives 0, so both fail.
    return domain.indexOf(QLatin1Char('.')) >= 1;
}

bool IsTime(const Value& value) {
    if (value.kind() == Value::Kind::DateTime) return true;
    if (value.kind() != Value::Kind::Text) return false;
    return TimeOfDayFromText(value.toText()).has_value();
}

}  // namespace velmarp
