/*
 * Trims the greatest code and has FormatValue write either that code or its leading number plus
 * one in the mask.
 */
#include "text/NextCode.h"

#include "text/ValueFormat.h"

namespace velmarp {

QString GreatestCodeInMask(const QString& greatest, const QString& mask) {
    const QString code = greatest.trimmed();
    return code.isEmpty() ? QString() : FormatValue(code, mask);
}

QString NextCodeInMask(const QString& greatest, const QString& mask) {
    if (mask.isEmpty()) return QString();
    const QString code = greatest.trimmed();
    int digits = 0;
    while (digits < code.size() && code[digits].isDigit()) ++digits;
    // Leading zeros are lost in the number; the mask puts them back.
    const long long next = digits == 0 ? 1 : code.left(digits).toLongLong() + 1;
    return FormatValue(QString::number(next), mask);
}

}  // namespace velmarp
