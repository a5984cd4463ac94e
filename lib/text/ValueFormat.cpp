/*
 * Turns a value and a format string into Italian text. A format is first matched, trimmed and in
 * lower case, against the names; most names stand for a pattern, which then takes the same route
 * through formatCustom as a pattern given in full. There the scanned sections decide between
 * number, date and text, and the value is converted to that kind before writing. A value that
 * cannot be converted keeps its own text. FormatValue puts one step in front: under a number
 * format it reads the text as a typed entry first.
 */
#include "text/ValueFormat.h"

#include <optional>

#include "core/LocalDateTime.h"
#include "core/Value.h"
#include "text/DateFormat.h"
#include "text/DateUtils.h"
#include "text/DecimalDigits.h"
#include "text/FormatScan.h"
#include "text/NumberFormat.h"
#include "text/TextFormat.h"
#include "text/TypedEntry.h"

namespace velmarp {

namespace {

struct NamedFormat {
    const char* name;
    const char* format;  // UTF-8
};
// Names are in lower case because callers compare them with a lower-cased format; an entry with a
// capital letter would not be found.
const NamedFormat kNamedFormats[] = {
    {"currency", "€ #,##0.00;-€ #,##0.00"},
    {"fixed", "0.00"},
    {"standard", "#,##0.00"},
    {"percent", "0.00%"},
    {"scientific", "0.00E+00"},
    {"general date", "c"},
    {"long date", "dddddd"},
    {"medium date", "dd-mmm-yy"},
    {"short date", "ddddd"},
    {"long time", "ttttt"},
    {"medium time", "hh:nn AM/PM"},
    {"short time", "hh:nn"},
};

struct ChoiceFormat {
    const char* name;
    const char* yes;  // UTF-8
    const char* no;
};
const ChoiceFormat kChoiceFormats[] = {
    {"yes/no", "Sì", "No"},
    {"true/false", "Vero", "Falso"},
    {"on/off", "On", "Off"},
};

bool isTextKind(const Value& v) {
    return v.kind() == Value::Kind::Text || v.kind() == Value::Kind::Bytes;
}

// The value as a number: numbers as shown, a date as its day number, a text
// holding a number. Empty otherwise.
std::optional<DecimalDigits> numberOf(const Value& v) {
    if (v.kind() == Value::Kind::DateTime)
        return DecimalDigits::fromDoubleShown(SerialFromDate(v.toDateTime()));
    if (isTextKind(v)) return DecimalDigits::fromText(v.toText());
    return DecimalDigits::fromNumber(v, DecimalDigits::DoubleDigits::Shown);
}

// The value as a date: a date, a number as a day number, a text holding a
// date, a time of day or a number. Empty otherwise.
std::optional<QDateTime> dateOf(const Value& v) {
    if (v.kind() == Value::Kind::DateTime) return v.toDateTime();
    if (isTextKind(v)) {
        if (auto dt = v.tryDateTime()) return dt;
        // A bare time is placed on day 0, so "08:30" becomes 30/12/1899 plus 30600 seconds. It is
        // tried after a full date and before a plain number.
        if (auto t = TimeOfDayFromText(v.toText())) return DateFromSerial(0)->addSecs(QTime(0, 0).secsTo(*t));
    }
    if (auto n = numberOf(v)) return DateFromSerial(n->toDouble());
    return std::nullopt;
}

QString generalText(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Empty:
    case Value::Kind::Null: return QString();
    case Value::Kind::Bool: return v.toBool() ? QStringLiteral("Vero") : QStringLiteral("Falso");
    case Value::Kind::DateTime: return GeneralDateText(v.toDateTime());
    case Value::Kind::Text:
    case Value::Kind::Bytes: return v.toText();
    default: {
        const auto n = numberOf(v);  // empty for NaN and infinities
        return n ? GeneralNumberText(*n) : v.toText();
    }
    }
}

// Empty counts as zero, and so does whatever numberOf reads as 0, such as the text "0" or midnight
// of 30/12/1899.
bool isZero(const Value& v) {
    if (v.isEmpty()) return true;
    const auto n = numberOf(v);
    return n && n->isZero();
}

// The section that decides how the format reads: the first one with content.
FormatKind kindOf(const std::vector<FormatSection>& sections) {
    // Leading empty sections are passed over: ";-0.00" is a number format because of its second
    // section. With no content at all the format counts as numeric.
    for (const FormatSection& s : sections)
        if (!s.empty()) return ClassifySection(s);
    return FormatKind::Number;
}

QString formatCustom(const Value& value, const QString& format) {
    const std::vector<FormatSection> sections = ScanFormat(format);
    const bool blank = value.isEmpty() || value.isNull();
    switch (kindOf(sections)) {
    case FormatKind::Number: {
        if (blank) return FormatNumber(std::nullopt, sections);
        const auto n = numberOf(value);
        return n ? FormatNumber(n, sections) : value.toText();
    }
    case FormatKind::Date: {
        if (blank) return QString();
        const auto dt = dateOf(value);
        // The Date and Text kinds come from a section with content, so the list is not empty and
        // front() exists.
        return dt ? FormatDate(*dt, sections.front()) : value.toText();
    }
    case FormatKind::Text: {
        const QString text = generalText(value);
        // The second section serves empty text, if the format has one: under ">;-" the text "ab"
        // gives "AB" and an empty one gives "-".
        if (text.isEmpty() && sections.size() > 1) return FormatText(text, sections[1]);
        return FormatText(text, sections.front());
    }
    }
    return QString();
}

// Whether the format writes numbers: a named number format or a custom one
// whose sections are numeric (code masks such as "000000" too).
bool writesNumbers(const QString& format) {
    const QString name = format.trimmed().toLower();
    if (name == QLatin1String("general number")) return true;
    for (const ChoiceFormat& c : kChoiceFormats)
        if (name == QLatin1String(c.name)) return false;
    // A named format is judged by its pattern, so "currency" writes numbers and "short date" does
    // not.
    for (const NamedFormat& f : kNamedFormats)
        if (name == QLatin1String(f.name)) return kindOf(ScanFormat(QString::fromUtf8(f.format))) == FormatKind::Number;
    return kindOf(ScanFormat(format)) == FormatKind::Number;
}

}  // namespace

QString FormatAsText(const Value& value, const QString& format) {
    if (format.isEmpty()) return generalText(value);
    const QString name = format.trimmed().toLower();
    // Must come before the named formats below, whose "c" pattern would write zero as a date.
    if (name == QLatin1String("general date") && isZero(value)) return QString();
    if (name == QLatin1String("general number")) {
        if (value.isEmpty() || value.isNull()) return QString();
        const auto n = numberOf(value);
        return n ? GeneralNumberText(*n) : value.toText();
    }
    for (const ChoiceFormat& c : kChoiceFormats) {
        if (name != QLatin1String(c.name)) continue;
        if (value.isEmpty() || value.isNull()) return QString();
        const auto n = numberOf(value);
        if (!n) return value.toText();
        // Any number other than zero is the yes side: -1 and 5 both give "Sì" under "yes/no".
        return QString::fromUtf8(n->isZero() ? c.no : c.yes);
    }
    for (const NamedFormat& f : kNamedFormats)
        if (name == QLatin1String(f.name)) return formatCustom(value, QString::fromUtf8(f.format));
    // Passes the format as received, not the trimmed lower-case name, since case and blanks matter
    // in literal text.
    return formatCustom(value, format);
}

Value FormatAs(const Value& value, const QString& format) {
    if (format.isEmpty()) return value;
    return FormatAsText(value, format);
}

QString FormatValue(const QString& text, const QString& format) {
    if (format.isEmpty()) return text;
    if (!writesNumbers(format)) return FormatAsText(text, format);
    // FormatAsText would try the machine form first and take "1.250" as 1.25; reading it here as
    // an entry makes the dot a thousands separator, and the number goes on as a Value that needs
    // no more parsing.
    const std::optional<Decimal8> typed = ReadNumberEntry(text);
    return typed ? FormatAsText(Value(*typed), format) : text;
}

}  // namespace velmarp
