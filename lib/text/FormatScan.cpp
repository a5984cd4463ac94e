/*
 * Cuts a format into sections of marked characters and decides from the unmarked symbols whether a
 * section writes numbers, dates or text. ClassifySection takes a section as ScanFormat builds it
 * and skips the literals, so a quoted "d" does not make a date.
 */
#include "text/FormatScan.h"

namespace velmarp {

std::vector<FormatSection> ScanFormat(const QString& format) {
    // Starting with one section means an empty format still yields one, which then classifies as
    // Number.
    std::vector<FormatSection> sections(1);
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('"')) {
            for (++i; i < format.size() && format[i] != QLatin1Char('"'); ++i)
                sections.back().push_back({format[i], true});
        } else if (c == QLatin1Char('\\')) {
            // A backslash at the very end has nothing to mark and is dropped.
            if (++i < format.size()) sections.back().push_back({format[i], true});
        } else if (c == QLatin1Char(';')) {
            sections.emplace_back();
        } else {
            sections.back().push_back({c, false});
        }
    }
    return sections;
}

FormatKind ClassifySection(const FormatSection& section) {
    bool placeholder = false, textPlaceholder = false, date = false, caseOrOrder = false;
    for (const FormatChar& f : section) {
        if (f.literal) continue;
        // A character outside Latin-1 becomes 0 here and matches no case.
        switch (f.ch.toLower().toLatin1()) {
        case '0': case '#': placeholder = true; break;
        case '@': case '&': textPlaceholder = true; break;
        case '<': case '>': case '!': caseOrOrder = true; break;
        case 'd': case 'w': case 'm': case 'q': case 'y': case 'h': case 'n': case 's':
        case 't': case 'c':
            date = true;
            break;
        default: break;
        }
    }
    // The order of these tests is the precedence: "000/yy" is a number format despite its date
    // letters.
    if (placeholder) return FormatKind::Number;
    if (textPlaceholder) return FormatKind::Text;
    if (date) return FormatKind::Date;
    return caseOrOrder ? FormatKind::Text : FormatKind::Number;
}

}  // namespace velmarp
