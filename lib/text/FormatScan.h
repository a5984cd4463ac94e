#pragma once
// Reading a format string (see ValueFormat.h): sections split at ";", and
// each character marked as a format symbol or as literal text (from double
// quotes or after a backslash).

#include <QString>
#include <vector>

namespace velmarp {

struct FormatChar {
    QChar ch;
    bool literal = false;
    bool isSymbol(char c) const { return !literal && ch == QLatin1Char(c); }
};

using FormatSection = std::vector<FormatChar>;

// The sections of a format, at least one. An unclosed quote runs to the end.
std::vector<FormatSection> ScanFormat(const QString& format);

enum class FormatKind { Number, Date, Text };
// A section with a digit placeholder (0 #) formats numbers; else one with a
// text placeholder (@ &) formats text; else one with a date or time letter
// formats dates; else one with < > ! formats text; a section of literals
// only formats numbers.
FormatKind ClassifySection(const FormatSection& section);

}  // namespace velmarp
