/*
 * Turns the company's header values into an ordered list of styled text lines, from the name down
 * to the contact lines. It builds strings and draws nothing, so a caller that paints the list from
 * first to last gets the layout fixed here.
 */
#include "company/HeaderPreview.h"

namespace velmarp {

namespace {

// "a<joint>b" with both, "<first>a" or "<second>b" with one, nothing with neither.
QString pair(const QString& firstLabel, const QString& first, const QString& joint, const QString& secondLabel,
             const QString& second) {
    if (!first.isEmpty() && !second.isEmpty()) return firstLabel + first + joint + second;
    if (!first.isEmpty()) return firstLabel + first;
    if (!second.isEmpty()) return secondLabel + second;
    return QString();
}

}  // namespace

std::vector<HeaderLine> HeaderPreviewLines(const HeaderData& d) {
    using Style = HeaderLine::Style;
    std::vector<HeaderLine> lines{{Style::Name, d.name}};
    if (!d.header2.isEmpty()) lines.push_back({Style::Header, d.header2});
    if (!d.header3.isEmpty()) lines.push_back({Style::Header, d.header3});
    lines.push_back({Style::Detail, d.address});
    // The separators are added even around blank parts: 20100, Milano and MI give "20100 - Milano
    // (MI)".
    lines.push_back({Style::Detail, d.cap + QStringLiteral(" - ") + d.city + QStringLiteral(" (") + d.province +
                                        QStringLiteral(")")});
    QString tax;
    // Equal codes that are not empty share one "P.IVA/C.F.: " label. With both empty the test
    // fails, pair returns an empty string and the loop below adds no tax line.
    if (!d.vatNumber.isEmpty() && d.vatNumber == d.fiscalCode)
        tax = QStringLiteral("P.IVA/C.F.: ") + d.vatNumber;
    else
        tax = pair(QStringLiteral("P.IVA: "), d.vatNumber, QStringLiteral("  C.F.: "), QStringLiteral("C.F.: "),
                   d.fiscalCode);
    const QString phone =
        pair(QStringLiteral("Tel: "), d.phone, QStringLiteral("  -  Fax: "), QStringLiteral("Fax: "), d.fax);
    const QString web =
        pair(QStringLiteral("web: "), d.web, QStringLiteral("  -  EMail: "), QStringLiteral("EMail: "), d.email);
    for (const QString& line : {tax, phone, web})
        if (!line.isEmpty()) lines.push_back({Style::Detail, line});
    return lines;
}

}  // namespace velmarp
