/*
 * Turns values and text into XML content. XmlValue picks the written form by kind and escapes only
 * the text kind; XmlEscape handles plain text and also simplifies typographic characters.
 */
#include "encoding/Xml.h"

#include "text/ValueFormat.h"

namespace velmarp {
namespace {

// The value's text as the system shows it (Italian form for numbers and dates).
QString OwnText(const Value& value) { return FormatAsText(value, QString()); }

struct Replacement {
    char16_t from;
    const char* to;
};

// The steps run in order over the whole text, so "&" must come first in each list. Were "<"
// replaced before it, "&lt;" would turn into "&amp;lt;".
QString ReplaceChars(QString text, std::initializer_list<Replacement> steps) {
    for (const Replacement& r : steps) text.replace(QChar(r.from), QLatin1String(r.to));
    return text;
}

// The number kinds write the format's text with "." for the decimal comma.
QString NumberText(const Value& value, const QString& format) {
    // Without a format two decimals are written: 12.5 is formatted as "12,50" and returned as
    // "12.50".
    return FormatAsText(value, format.isEmpty() ? QStringLiteral("0.00") : format)
        .replace(QLatin1Char(','), QLatin1Char('.'));
}

QString DateText(const Value& value, const QString& format) {
    const auto date = value.tryDateTime();
    // A value that is not a date is written as its ordinary text instead of failing.
    if (!date) return OwnText(value);
    if (format.isEmpty()) return date->toString(QStringLiteral("yyyy-MM-dd"));
    if (format.compare(QLatin1String("longdate"), Qt::CaseInsensitive) == 0)
        return date->toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // A format other than empty or "longdate" does not shape the date; the usual display text is
    // returned.
    return OwnText(value);
}

}  // namespace

// Replaces the euro sign with "eu" and long dashes with "-", and reduces curly quotes and the
// backtick to the plain quote entities.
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
        // Unlike XmlEscape, this leaves the euro sign, curly double quotes and long dashes as they
        // are.
        return ReplaceChars(OwnText(value), {{u'&', "&amp;"},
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
    case XmlKindGeneralNumber:
        return FormatAsText(value, QStringLiteral("general number"));
    // An unknown kind gives the display text without any escaping.
    default:
        return OwnText(value);
    }
}

}  // namespace velmarp
