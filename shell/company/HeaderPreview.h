#pragma once
// The company's print header as the preview of the company window draws it:
// the name, the optional header lines, then address, tax, phone and web lines.

#include <QString>
#include <vector>

namespace velmarp {

struct HeaderData {
    QString name, header2, header3;
    QString address, cap, city, province;
    QString vatNumber, fiscalCode;
    QString phone, fax, web, email;
};

struct HeaderLine {
    enum class Style { Name, Header, Detail };  // Tahoma bold 14; Tahoma 11; Tahoma 8 grey
    Style style;
    QString text;
};

std::vector<HeaderLine> HeaderPreviewLines(const HeaderData& data);

}  // namespace velmarp
