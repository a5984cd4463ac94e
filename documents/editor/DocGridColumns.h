#pragma once
// The columns of the document editor's rows grid, chosen by the flags of the
// document type: key, caption, cell data type, width, alignment, whether the
// column is shown and locked, and the row column and display format the load
// fills it from.

#include <QString>
#include <vector>

#include "types/DocumentType.h"

namespace velmarp::documents {

// Data types of the grid's typed cell reading.
enum class CellType { SmallInteger = 2, Integer = 3, Single = 4, Double = 5, Text = 8, Boolean = 11 };
enum class CellAlign { Left = 1, Centre = 4, Right = 7 };

// How a stored row value becomes the cell's text.
enum class CellFormat {
    AsStored,   // the value's text
    Pattern,    // the display format in `format`
    Currency,   // the document currency's amount format
    ZeroIfNull  // as stored, Null read as 0
};

struct DocGridColumn {
    QString key;
    QString caption;
    CellType type = CellType::Text;
    int width = 0;  // twips
    CellAlign align = CellAlign::Left;
    bool visible = true;
    bool locked = false;
    bool debugOnly = false;  // shown only in debug mode
    QString rowColumn;       // MovimentiMagazzino column loaded into the cell; empty: none
    CellFormat cellFormat = CellFormat::AsStored;
    QString format;
};

// The price cells' format: two decimals, up to six where the price has them.
const QString& PriceCellFormat();
inline constexpr int PriceCellPlaces = 6;

// The columns of a type in grid order (31 for a type without flags).
std::vector<DocGridColumn> DocGridColumns(const TipoDocInfo& type, bool debugMode);

// The index of a column key (ignoring case), -1 when the type's grid has none.
int DocColumnIndex(const std::vector<DocGridColumn>& columns, const QString& key);

// The columns frozen while a document's instalments were worked on.
const QStringList& FrozenAmountColumns();

}  // namespace velmarp::documents
