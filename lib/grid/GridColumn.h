#pragma once
// A column of a list grid, the named styles its cells take, and the value
// types the helpers group columns by (the platform's value type codes).

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

namespace velmarp {

// Widths are kept in twips, as stored layouts and window tables give them.
inline constexpr int TwipsPerPixel = 15;

// Value types of grid columns.
namespace GridType {
inline constexpr int Unset = 0;
inline constexpr int Double = 5;
inline constexpr int Date = 7;
inline constexpr int Text = 8;
inline constexpr int Boolean = 11;
}  // namespace GridType

inline bool IsGridNumberType(int t) { return (t >= 2 && t <= 6) || t == 14 || t == 17; }
inline bool IsGridTextType(int t) { return t == GridType::Text || t == GridType::Unset; }

// How a column compares when sorted: 2 numbers, 4 text, 5 dates, 0 as stored.
enum class SortCompare { AsStored = 0, Number = 2, Text = 4, Date = 5 };
// 1 ascending, 2 descending.
enum class SortDirection { Ascending = 1, Descending = 2 };

// Column alignment: 1 left, 2 centred, 3 right.
inline constexpr int AlignLeft = 1, AlignCentre = 2, AlignRight = 3;
inline constexpr int EditCheckBox = 2;
inline constexpr int EditValueList = 3;

// An entry of a drop-down column: the value the cell holds and the text it shows.
struct GridListEntry {
    QString value;
    QString text;
};

struct GridColumn {
    QString key;      // lower case
    QString dbField;  // the data field, in the case given
    QString caption;
    int width = 1200;  // twips
    bool hidden = false;
    bool readOnly = false;
    int dbIndex = -1;  // its column in the data array, -1 for none
    int valueType = GridType::Unset;
    int fieldType = 0;  // the data field's type code, where the grid reads from a query
    QString format;
    int alignment = AlignLeft;
    int sortMark = 0;  // 0 none, else the SortDirection
    int editKind = 0;
    std::vector<GridListEntry> valueList;  // EditValueList: the choices
};

// A named style; unset properties come from the parent style ("Normal" at the top).
struct GridStyle {
    QString name;
    QString parent;
    std::optional<QColor> backColor;
    std::optional<QColor> foreColor;
    std::optional<int> fontSize;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<int> alignment;
    std::optional<bool> wordWrap;
    std::optional<QString> numberFormat;
    std::optional<bool> checkBox;
};

}  // namespace velmarp
