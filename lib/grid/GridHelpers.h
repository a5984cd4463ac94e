#pragma once
// The procedures through which windows set up, fill and read their list
// grids. Columns are addressed by lower-case key or by display position;
// rows by display row from 0. A row below 0 or without data reads as empty.

#include <QString>
#include <QStringList>
#include <variant>

#include "core/Value.h"
#include "grid/DataGrid.h"

namespace velmarp {

namespace db {
class Connection;
class Recordset;
}

// A column by display position or by key.
using GridColumnRef = std::variant<int, QString>;

void InitSGrid(DataGrid& grid);
void AddGridColumn(DataGrid& grid, const QString& key, const QString& caption, int width, int alignment = AlignLeft,
                   const QString& format = {}, bool locked = false, bool visible = true, bool wordWrap = false,
                   int editKind = 0, int valueType = 0);
// Fills the data array from the recordset by the columns' data fields; 0, or
// the error number when the user chose to leave after an error.
int LoadGrid(DataGrid& grid, db::Recordset& recordset);
// One column per field of the recordset, all its rows shown.
void BindGrid(DataGrid& grid, db::Recordset& recordset);
// One column per result column of the query, its rows read page by page as
// they are shown (see QueryRows); keyColumns tell the rows apart.
void BindGrid(DataGrid& grid, db::Connection& connection, const QString& select, const QStringList& keyColumns);

Value GridValue(DataGrid& grid, int row, const GridColumnRef& column);
bool SetGridValue(DataGrid& grid, int row, const GridColumnRef& column, const Value& value);
// The cell of a data row, whether shown or left out by a filter (see DataGrid::orderedDataRows).
Value GridDataValue(DataGrid& grid, int dataRow, const GridColumnRef& column);
bool SetGridDataValue(DataGrid& grid, int dataRow, const GridColumnRef& column, const Value& value);
// The cell as an SQL literal typed by its column (text, number, date and time, 1/0).
QString GridText(DataGrid& grid, int row, const GridColumnRef& column);

int GridColumnIndex(DataGrid& grid, const QString& key);
int GridColumnDataIndex(DataGrid& grid, int position);
int GridRowDataIndex(DataGrid& grid, int row);
bool GridHasColumn(DataGrid& grid, const QString& key);

bool AddGridRow(DataGrid& grid, int row);
// Asks (the prompt, else "Eliminare la riga n. " and the row) and deletes; true when a row went.
bool DeleteGridRow(DataGrid& grid, int row, const QString& prompt = {});
void ClearGrid(DataGrid& grid);
void ClearGridData(DataGrid& grid);
void GridCommitRow(DataGrid& grid);
void GridKeyDown(DataGrid& grid, int keyCode, int shift);
// Tints every other visible row but those drawn in a style of their own;
// colour invalid for the default RGB(241, 244, 246).
void SetEvenOddStyle(DataGrid& grid, const QColor& colour = {});
// The same for rows read from a query, as each row is drawn: every other row
// tinted in the default colour, but those `own` gives a style of their own.
void SetEvenOddRule(DataGrid& grid, std::function<QString(int dataRow)> own = {});
void SetGridReadOnly(DataGrid& grid, bool readOnly);
void SetColumnAllRows(DataGrid& grid, bool value, int dataColumn);
int GridSelectedRowCount(DataGrid& grid);
bool GridSyncCurrent(DataGrid& grid);
int GridVisibleRowCount(DataGrid& grid);
// Each shown column grows to the longest text of the rows in view (never
// narrower than it was), and its width is kept when the columns are laid
// out again; the window holding the grid is asked to make room for them.
void WidenColumnsToValues(DataGrid& grid);

}  // namespace velmarp
