#include "encoding/Xml.h"

#include <algorithm>

namespace velmarp {
namespace {

struct Replacement {
    char16_t from;
    const char* to;
};

QString ReplaceChars(QString text, std::initializer_list<Replacement> steps) {
    for (const Replacement& r : steps) text.replace(QChar(r.from), QLatin1String(r.to));
    return text;
}

QString GeneralNumberText(const Decimal8& d) {
    return QString::fromStdString(d.toString()).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Number of decimals a format such as "0.00" asks for.
int DecimalsOfFormat(const QString& format) {
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    if (point < 0) return 0;
    return int(std::min<qsizetype>(format.size() - point - 1, Decimal8::places));
}

QString NumberText(const Value& value, const QString& format) {
    const auto number = value.tryDecimal();
    if (!number) return value.toText();
    if (format.compare(QLatin1String("general number"), Qt::CaseInsensitive) == 0)
        return GeneralNumberText(*number).replace(QLatin1Char(','), QLatin1Char('.'));
    const int decimals = DecimalsOfFormat(format.isEmpty() ? QStringLiteral("0.00") : format);
    return number->toItalian(decimals, false).replace(QLatin1Char(','), QLatin1Char('.'));
}

QString DateText(const Value& value, const QString& format) {
    const auto date = value.tryDateTime();
    if (!date) return value.toText();
    if (format.isEmpty()) return date->toString(QStringLiteral("yyyy-MM-dd"));
    if (format.compare(QLatin1String("longdate"), Qt::CaseInsensitive) == 0)
        return date->toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return value.toText();
}

}  // namespace

QString XmlEscape(const QString& text) {
    return ReplaceChars(text, {{u'&', "&amp;"},
                               {u'\u20AC', "eu"},
                               {u'<', "&lt;"},
                               {u'>', "&gt;"},
                               {u'\'', "&apos;"},
                               {u'`', "&apos;"},
                               {u'\u2018', "&apos;"},
                               {u'\u2019', "&apos;"},
                               {u'"', "&quot;"},
                               {u'\u201C', "&quot;"},
                               {u'\u201D', "&quot;"},
                               {u'\u2013', "-"},
                               {u'\u2014', "-"}});
}

QString XmlValue(const Value& value, int kind, const QString& format) {
    switch (kind) {
    case XmlKindText:
        return ReplaceChars(value.toText(), {{u'&', "&amp;"},
                                             {u'<', "&lt;"},
                                             {u'>', "&gt;"},
                                             {u'"', "&quot;"},
                                             {u'\'', "&apos;"},
                                             {u'`', "&apos;"},
                                             {u'\u2018', "&apos;"},
                                             {u'\u2019', "&apos;"}});
    case XmlKindNumber:
    case XmlKindAmount:
        return NumberText(value, format);
    case XmlKindFlag:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case XmlKindDate:
        return DateText(value, format);
    case XmlKindGeneralNumber: {
        const auto number = value.tryDecimal();
        return number ? GeneralNumberText(*number) : value.toText();
    }
    default:
        return value.toText();
    }
}

}  // namespace velmarp
