/*
 * Free functions that set up, fill and read a DataGrid, keeping no state of their own between
 * calls. A cell is reached by turning the display row into a data row and the column's position
 * into its dbIndex, so display rows, data rows, positions and data columns must not be mixed.
 * Columns come first: LoadGrid fills those that exist, while BindGrid makes them from the fields.
 * Values are gathered in a ValueGrid and handed over whole through setDataArray; the query form of
 * BindGrid leaves the reading to QueryRows.
 */
#include "grid/GridHelpers.h"

#include <QCoreApplication>
#include <algorithm>
#include <QHeaderView>

#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "db/SqlLiteral.h"
#include "errors/ErrorReporter.h"
#include "grid/ArrayRows.h"
#include "grid/QueryRows.h"

namespace velmarp {

namespace {

const QString EvenOddStyle = QStringLiteral("qxEvenOdd");

// A position outside the grid gives -1, and callers take any negative result as "no such column".
int PositionOf(DataGrid& grid, const GridColumnRef& column) {
    if (const int* p = std::get_if<int>(&column)) return *p >= 0 && *p < grid.columnCount() ? *p : -1;
    return grid.columnPosition(std::get<QString>(column));
}

// Value type and alignment of a column for a field's data type code.
void TypeColumn(GridColumn& c, int fieldType) {
    c.fieldType = fieldType;
    switch (fieldType) {
    case db::adSmallInt: case db::adInteger: case db::adSingle: case db::adDouble: case db::adDecimal:
    case db::adTinyInt: case db::adNumeric: case db::adBigInt:
        c.alignment = AlignRight;
        c.valueType = GridType::Double;
        break;
    // Amounts share the Double value type with the other numbers; the stored fieldType is what
    // lets GridText write them as currency.
    case db::adCurrency:
        c.alignment = AlignRight;
        c.valueType = GridType::Double;
        c.format = QStringLiteral("#,0.00");
        break;
    case db::adDate: case db::adDBDate: case db::adDBTime: case db::adDBTimeStamp:
        c.valueType = GridType::Date;
        break;
    case db::adBoolean:
        c.editKind = EditCheckBox;
        c.alignment = AlignCentre;
        c.valueType = GridType::Boolean;
        break;
    default: c.valueType = GridType::Text;
    }
}

// The key is lower-cased for lookups while dbField keeps the field's own spelling. The index is
// both field number and data column, so the caller must place field i in data column i.
GridColumn& AddFieldColumn(DataGrid& grid, const db::FieldInfo& field, int index, bool readOnly) {
    GridColumn& c = grid.addColumn(field.name.toLower());
    c.dbField = field.name;
    c.caption = field.name;
    c.dbIndex = index;
    c.readOnly = readOnly;
    TypeColumn(c, field.typeCode);
    return c;
}

}  // namespace

void InitSGrid(DataGrid& grid) {
    grid.clearColumns();
    grid.removeAllRows();
    grid.enterKeyBehaviour = 1;
    grid.tabKeyBehaviour = 1;
    grid.verticalHeader()->setDefaultSectionSize(315 / TwipsPerPixel);
    grid.horizontalHeader()->setFixedHeight(315 / TwipsPerPixel);
    grid.setStyleSheet(QStringLiteral("QTableView { gridline-color: rgb(114, 140, 165); }"));
}

void AddGridColumn(DataGrid& grid, const QString& key, const QString& caption, int width, int alignment,
                   const QString& format, bool locked, bool visible, bool wordWrap, int editKind, int valueType) {
    // Read before addColumn raises the count: the first column added to an empty grid gets data
    // column 0, the next 1. Hidden columns take a number too.
    const int dataIndex = grid.columnCount();
    GridColumn& c = grid.addColumn(key);
    c.dbField = key;
    c.caption = caption;
    c.width = width;
    c.alignment = alignment;
    c.format = format;
    c.dbIndex = dataIndex;
    c.readOnly = locked || !visible;
    c.hidden = !visible;
    // Zero keeps the value type the column got from addColumn.
    if (valueType != 0) c.valueType = valueType;
    c.editKind = editKind;
    GridStyle& s = grid.addStyle(c.key);
    s.parent = QStringLiteral("Normal");
    s.alignment = alignment;
    s.wordWrap = wordWrap;
    if (!format.isEmpty()) s.numberFormat = format;
    if (locked) s.backColor = QColor(0xFA, 0xFA, 0xFA);
    if (editKind == EditCheckBox) s.checkBox = true;
    grid.applyColumnLayout();
}

// The old rows go before the recordset is looked at, so a closed or empty one leaves an empty grid
// and gives 0, just as a complete load does.
int LoadGrid(DataGrid& grid, db::Recordset& recordset) {
    grid.removeAllRows();
    if (!recordset.isOpen() || recordset.isEmpty()) return 0;
    // The k-th column feeds data column k from its data field.
    std::vector<int> fieldOf;
    for (int c = grid.headingColCount(); c < grid.columnCount(); ++c) {
        const QString field = grid.columnAt(c).dbField;
        fieldOf.push_back(field.isEmpty() ? -1 : recordset.fieldIndex(field));
        // Data columns are numbered afresh after the heading columns: with one heading, positions
        // 1, 2 and 3 become 0, 1 and 2. This keeps dbIndex in step with the index k into fieldOf
        // used below.
        grid.columnAt(c).dbIndex = c - grid.headingColCount();
    }
    // The size is fixed here from recordCount, while the loop below runs until eof, so the two
    // have to agree. A column without a field keeps its place and stays empty.
    ValueGrid data(int(fieldOf.size()), recordset.recordCount());
    recordset.moveFirst();
    for (int row = 0; !recordset.eof(); ++row) {
        for (size_t k = 0; k < fieldOf.size(); ++k) {
            if (fieldOf[k] < 0) continue;
            // Each turn tries one cell. Retry reads the same cell again, Next leaves it empty and
            // goes on with the following field, and any other answer ends the load with what was
            // read so far shown in the grid.
            for (;;) {
                try {
                    data.at(int(k), row) = recordset.value(fieldOf[k]);
                    break;
                } catch (const AppError& e) {
                    const int answer = MngError(e, QStringLiteral("Caricamento dati in griglia - campo [%1]")
                                                       .arg(recordset.field(fieldOf[k]).name));
                    if (answer == ErrAnswerRetry) continue;
                    if (answer == ErrAnswerNext) break;
                    grid.setDataArray(std::move(data));
                    return int(e.number());
                }
            }
        }
        recordset.moveNext();
        // Runs after the 50th, 100th, 150th row and so on, so the window can repaint during a long
        // load. User input is held back because the grid has no data until setDataArray.
        if (row % 50 == 49) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    grid.setDataArray(std::move(data));
    return 0;
}

void BindGrid(DataGrid& grid, db::Recordset& recordset) {
    grid.clearColumns();
    grid.removeAllRows();
    for (int i = 0; i < recordset.fieldCount(); ++i) AddFieldColumn(grid, recordset.field(i), i, !recordset.isEditable());
    ValueGrid data(recordset.fieldCount(), recordset.recordCount());
    if (!recordset.isEmpty()) {
        recordset.moveFirst();
        for (int row = 0; !recordset.eof(); ++row, recordset.moveNext())
            for (int i = 0; i < recordset.fieldCount(); ++i) data.at(i, row) = recordset.value(i);
    }
    grid.setDataArray(std::move(data));
}

void BindGrid(DataGrid& grid, db::Connection& connection, const QString& select, const QStringList& keyColumns) {
    grid.clearColumns();
    // The fields are known only once the query is bound, so binding comes before the columns are
    // made.
    grid.bindQuery(connection, select, keyColumns);
    const auto& fields = grid.queryRows()->fields();
    for (size_t i = 0; i < fields.size(); ++i) AddFieldColumn(grid, fields[i], int(i), true);
    grid.applyColumnLayout();
}

Value GridValue(DataGrid& grid, int row, const GridColumnRef& column) {
    return row < 0 ? Value() : GridDataValue(grid, grid.rowDataIndex(row), column);
}

bool SetGridValue(DataGrid& grid, int row, const GridColumnRef& column, const Value& value) {
    return row >= 0 && SetGridDataValue(grid, grid.rowDataIndex(row), column, value);
}

// The display row versions end here too. The position is translated to dbIndex because a column's
// place in the grid need not be its place in the data.
Value GridDataValue(DataGrid& grid, int dataRow, const GridColumnRef& column) {
    const int position = PositionOf(grid, column);
    if (dataRow < 0 || position < 0) return {};
    return grid.arrayValue(dataRow, grid.columnAt(position).dbIndex);
}

bool SetGridDataValue(DataGrid& grid, int dataRow, const GridColumnRef& column, const Value& value) {
    const int position = PositionOf(grid, column);
    if (dataRow < 0 || position < 0) return false;
    return grid.setArrayValue(dataRow, grid.columnAt(position).dbIndex, value);
}

// Blank cells depend on the type: text gives an empty literal, numbers and dates give NULL, and
// Boolean is settled before the blank test, so it is 1 or 0. An unknown column gives an empty
// string, which is no literal, so callers must not put it in a statement unchecked.
QString GridText(DataGrid& grid, int row, const GridColumnRef& column) {
    const int position = PositionOf(grid, column);
    if (position < 0) return {};
    const int type = grid.columnAt(position).valueType;
    Value v = GridValue(grid, row, position);
    if (type == GridType::Boolean) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (IsGridTextType(type)) return db::SqlValueAnsi(v.isBlank() ? Value(QString()) : v, db::adVarChar);
    if (v.isBlank()) return QStringLiteral("NULL");
    // Numbers are written as their column stores them: amounts and decimals in units.
    if (IsGridNumberType(type)) {
        const GridColumn& c = grid.columnAt(position);
        // The field's type code wins when there is one. AddGridColumn sets none, so for its
        // columns the kind of the value decides: Money as currency, Int as big integer, anything
        // else as double.
        const int code = c.fieldType != 0                     ? c.fieldType
                         : v.kind() == Value::Kind::Money   ? db::adCurrency
                         : v.kind() == Value::Kind::Int     ? db::adBigInt
                                                            : db::adDouble;
        return db::SqlValueAnsi(v, code);
    }
    if (type == GridType::Date) return db::SqlValueAnsi(v, db::adDBTimeStamp);
    return {};
}

int GridColumnIndex(DataGrid& grid, const QString& key) {
    const int position = grid.columnPosition(key);
    return position < 0 ? -1 : grid.columnAt(position).dbIndex;
}

int GridColumnDataIndex(DataGrid& grid, int position) {
    return position >= 0 && position < grid.columnCount() ? grid.columnAt(position).dbIndex : -1;
}

int GridRowDataIndex(DataGrid& grid, int row) { return grid.rowDataIndex(row); }

bool GridHasColumn(DataGrid& grid, const QString& key) { return grid.columnPosition(key) >= 0; }

bool AddGridRow(DataGrid& grid, int row) {
    GridCommitRow(grid);
    grid.insertDataRow(row);
    // The row may lie past the end: asking for 7 when the grid now has 5 rows selects row 4.
    // Without a current column the first one is taken.
    grid.setCurrentCell(std::clamp(row, 0, grid.displayRowCount() - 1), std::max(0, grid.currentColumnIndex()));
    return true;
}

// A negative row is hidden instead of removed: -3 hides display row 3, and the question names row
// 3. The question comes before the upper range check, so a row past the end is reported only after
// a yes.
bool DeleteGridRow(DataGrid& grid, int row, const QString& prompt) {
    if (grid.displayRowCount() == 0) return false;
    const QString text = prompt.isEmpty() ? QStringLiteral("Eliminare la riga n. %1").arg(std::abs(row)) : prompt;
    if (!AskYesNo(text)) return false;
    if (row < 0) {
        grid.hideDisplayRow(-row);
        return true;
    }
    if (row >= grid.displayRowCount()) {
        ShowMessage(QStringLiteral("Errore 9\nIndice non compreso nell'intervallo"),
                    QStringLiteral("Eliminazione riga di griglia"), PromptIcon::Error);
        return false;
    }
    grid.removeDisplayRow(row);
    return true;
}

void ClearGrid(DataGrid& grid) { grid.removeAllRows(); }

// Swaps in an array without rows but wide enough for the highest dbIndex: indexes 0, 1 and 4 give
// 5 data columns. The columns themselves are left as they are.
void ClearGridData(DataGrid& grid) {
    int dataColumns = 0;
    for (int c = 0; c < grid.columnCount(); ++c) dataColumns = std::max(dataColumns, grid.columnAt(c).dbIndex + 1);
    grid.setDataArray(ValueGrid(dataColumns, 0));
}

// AddGridRow calls this before its insert, while the current index still points at the row being
// edited.
void GridCommitRow(DataGrid& grid) {
    if (QWidget* editor = grid.indexWidget(grid.currentIndex())) editor->clearFocus();
    grid.setFocus();
}

void GridKeyDown(DataGrid& grid, int keyCode, int shift) {
    // Shift state and key are packed into one number: shift 2 with key 13 gives 2 * 1000 + 13 =
    // 2013. That sets enterKeyBehaviour to 0, and the next 13 without shift sets it back to 1 and
    // commits the row.
    const int combined = shift * 1000 + keyCode;
    if (combined == 2013) {
        grid.enterKeyBehaviour = 0;
    } else if (combined == 13 && grid.enterKeyBehaviour == 0) {
        grid.enterKeyBehaviour = 1;
        GridCommitRow(grid);
    } else if (keyCode == 46 && !grid.isEditing()) {
        // Blanks the current cell, but only outside an edit, where the key belongs to the editor,
        // and never in a read-only column.
        const int row = grid.currentRowIndex(), position = grid.currentColumnIndex();
        if (row >= 0 && position >= 0 && !grid.columnAt(position).readOnly) SetGridValue(grid, row, position, Value());
    }
}

void SetEvenOddStyle(DataGrid& grid, const QColor& colour) {
    if (!grid.hasStyle(EvenOddStyle))
        grid.addStyle(EvenOddStyle).backColor = colour.isValid() ? colour : QColor(241, 244, 246);
    // Counts only rows in view, so the tint alternates without gaps: with row 1 hidden, rows 0 and
    // 3 are tinted and row 2 is not. The style is stored by data row, so it fits the order shown
    // at the time of the call.
    int visible = 0;
    for (int r = 0; r < grid.displayRowCount(); ++r) {
        if (grid.isRowHidden(r)) continue;
        ++visible;
        // A row drawn in a style of its own (a state colour) keeps it.
        const int data = grid.rowDataIndex(r);
        const QString own = grid.rowStyle(data);
        if (!own.isEmpty() && own != EvenOddStyle && own != QLatin1String("Normal")) continue;
        grid.setRowStyle(data, visible % 2 == 1 ? EvenOddStyle : QStringLiteral("Normal"));
    }
    grid.refreshAll();
}

void SetEvenOddRule(DataGrid& grid, std::function<QString(int dataRow)> own) {
    if (!grid.hasStyle(EvenOddStyle)) grid.addStyle(EvenOddStyle).backColor = QColor(241, 244, 246);
    // A query's data rows are its display rows.
    grid.rowStyleRule = [own = std::move(own)](int dataRow) {
        const QString style = own ? own(dataRow) : QString();
        if (!style.isEmpty()) return style;
        return dataRow % 2 == 0 ? EvenOddStyle : QStringLiteral("Normal");
    };
    grid.refreshAll();
}

void SetGridReadOnly(DataGrid& grid, bool readOnly) {
    for (int c = 0; c < grid.columnCount(); ++c) grid.columnAt(c).readOnly = readOnly;
}

// Takes a data column, not a display position. Rows hidden in the view keep their value.
void SetColumnAllRows(DataGrid& grid, bool value, int dataColumn) {
    for (int r = 0; r < grid.displayRowCount(); ++r)
        if (!grid.isRowHidden(r)) grid.setArrayValue(grid.rowDataIndex(r), dataColumn, Value(value));
    grid.refreshAll();
}

int GridSelectedRowCount(DataGrid& grid) {
    int n = 0;
    // Both ends belong to a range: 3 to 5 counts 5 - 3 + 1 = 3 rows.
    for (const auto& [first, last] : grid.selectedRowRanges()) n += last - first + 1;
    return n;
}

// False means several rows are selected and nothing was moved. Otherwise the current cell follows
// the selection, and a row or column the selection does not give stays as it was; with nothing
// selected the result is still true.
bool GridSyncCurrent(DataGrid& grid) {
    if (GridSelectedRowCount(grid) > 1) return false;
    const auto ranges = grid.selectedRowRanges();
    const QModelIndexList selected = grid.selectionModel()->selectedIndexes();
    const int row = ranges.empty() ? -1 : ranges.front().first;
    const int column = selected.isEmpty() ? -1 : selected.front().column();
    if (row >= 0 || column >= 0)
        grid.setCurrentCell(row >= 0 ? row : grid.currentRowIndex(), column >= 0 ? column : grid.currentColumnIndex());
    return true;
}

int GridVisibleRowCount(DataGrid& grid) {
    int n = 0;
    for (int r = 0; r < grid.displayRowCount(); ++r)
        if (!grid.isRowHidden(r)) ++n;
    return n;
}

void WidenColumnsToValues(DataGrid& grid) {
    // Rows read from a query are measured a page from the top, the page that
    // showing the top rows reads: measuring further would read the pages after it.
    QHeaderView* header = grid.horizontalHeader();
    const int precision = header->resizeContentsPrecision();
    // The lower bound of 1 matters for an empty query: Qt takes a precision of 0 as "only the
    // visible rows".
    if (QueryRows* rows = grid.queryRows())
        header->setResizeContentsPrecision(std::clamp(rows->dataRowCount(), 1, QueryRows::PageSize));
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (grid.isColumnHidden(c)) continue;
        const int before = grid.columnWidth(c);
        grid.resizeColumnToContents(c);
        const int width = std::max(before, grid.columnWidth(c));
        grid.setColumnWidth(c, width);
        // The view works in pixels and the column in twips; both are set so that a later layout
        // does not bring the old width back.
        grid.columnAt(c).width = width * TwipsPerPixel;
    }
    // The header's own precision returns, so later measuring by other callers is not bound to one
    // page.
    header->setResizeContentsPrecision(precision);
    grid.updateGeometry();
}

}  // namespace velmarp
