/*
 * Adapts the two grid widgets to the single forms::GridCells interface, so that callers can read,
 * write and move to cells without knowing the widget's class. handles() tells whether an adapter
 * fits a widget; the other methods cast again and use the result unchecked, so they need a widget
 * that handles() has accepted. The adapters keep no state and work on the grid passed in. The list
 * grid exchanges typed values, converted by column type, while the other grid exchanges plain
 * text.
 */
#include "grid/GridCellKinds.h"

#include "forms/ControlValue.h"
#include "forms/GridCells.h"
#include "grid/DataGrid.h"
#include "grid/FlexGrid.h"
#include "grid/GridCellEntry.h"
#include "grid/GridHelpers.h"

namespace velmarp {

namespace {

DataGrid* AsDataGrid(const QWidget* w) { return qobject_cast<DataGrid*>(const_cast<QWidget*>(w)); }
FlexGrid* AsFlexGrid(const QWidget* w) { return qobject_cast<FlexGrid*>(const_cast<QWidget*>(w)); }

class DataGridCells : public forms::GridCells {
public:
    bool handles(const QWidget* grid) const override { return AsDataGrid(grid) != nullptr; }

    QString columnKey(const QWidget* grid, int col) const override {
        DataGrid* g = AsDataGrid(grid);
        if (col < 0 || col >= g->columnCount()) return QString();
        const GridColumn& c = g->columnAt(col);
        // The first non-empty name wins: with no key and a dbField of "Price", the answer is
        // "price".
        return (!c.key.isEmpty() ? c.key : !c.dbField.isEmpty() ? c.dbField : c.caption).toLower();
    }
    int findColumn(const QWidget* grid, const QString& key) const override {
        return AsDataGrid(grid)->columnPosition(key.trimmed());
    }
    bool isColumnLocked(const QWidget* grid, int col) const override {
        DataGrid* g = AsDataGrid(grid);
        // A position outside the grid counts as locked, and so does a column with no place in the
        // data array.
        if (col < 0 || col >= g->columnCount()) return true;
        return g->columnAt(col).readOnly || g->columnAt(col).dbIndex < 0;
    }
    Value cellValue(QWidget* grid, int row, int col) override {
        DataGrid* g = AsDataGrid(grid);
        // The commit comes before the read so that an edit still open in the grid is counted.
        g->commitCellEditor();
        return GridValue(*g, row, col);
    }
    bool setCellValue(QWidget* grid, int row, int col, const Value& value) override {
        DataGrid* g = AsDataGrid(grid);
        g->commitCellEditor();
        // A text put into a number or date column is kept as what it reads as.
        if (value.kind() == Value::Kind::Text && col >= 0 && col < g->columnCount())
            return SetGridValue(*g, row, col, CellEntryValue(g->columnAt(col), value.toText()));
        // Reached by values that are not text and by a column out of range, for which columnAt()
        // must not be called.
        return SetGridValue(*g, row, col, value);
    }
    bool currentCell(QWidget* grid, int& row, int& col) override {
        DataGrid* g = AsDataGrid(grid);
        // With editing switched off there is no current cell to report, and row and col keep the
        // caller's values.
        if (g->editTriggers() == QAbstractItemView::NoEditTriggers) return false;
        row = g->currentRowIndex();
        col = g->currentColumnIndex();
        return row >= 0 && col >= 0;
    }
    void reopenEditor(QWidget* grid) override {
        DataGrid* g = AsDataGrid(grid);
        g->commitCellEditor();
        g->setFocus(Qt::OtherFocusReason);
        if (g->currentIndex().isValid()) g->edit(g->currentIndex());
    }
    int goToRefusedCell(QWidget* grid) override {
        DataGrid* g = AsDataGrid(grid);
        g->commitCellEditor();
        // Goes row by row in display order and stops at the first cell whose text does not fit its
        // column's type, making that cell current. Columns without a data index are skipped.
        for (int row = 0; row < g->displayRowCount(); ++row) {
            for (int col = 0; col < g->columnCount(); ++col) {
                const GridColumn& c = g->columnAt(col);
                if (c.dbIndex < 0) continue;
                if (const int code = TypedCellError(c, GridValue(*g, row, col))) {
                    g->setCurrentIndex(g->model()->index(row, col));
                    return code;
                }
            }
        }
        return 0;
    }
};

class FlexGridCells : public forms::GridCells {
public:
    bool handles(const QWidget* grid) const override { return AsFlexGrid(grid) != nullptr; }

    QString columnKey(const QWidget* grid, int col) const override {
        FlexGrid* g = AsFlexGrid(grid);
        if (col < 0 || col >= g->Cols()) return QString();
        const QString name = g->colname(col);
        return (name.isEmpty() ? g->ColCaption(col) : name).toLower();
    }
    int findColumn(const QWidget* grid, const QString& key) const override {
        return AsFlexGrid(grid)->ColByName(key.trimmed());
    }
    bool isColumnLocked(const QWidget* grid, int col) const override {
        FlexGrid* g = AsFlexGrid(grid);
        return col < 0 || col >= g->Cols() || g->ColLocked(col);
    }
    Value cellValue(QWidget* grid, int row, int col) override {
        FlexGrid* g = AsFlexGrid(grid);
        // Only a read of the current cell commits the editor; reading another cell leaves the edit
        // open.
        if (row == g->Row() && col == g->Col()) g->commitEditor();
        return Value(g->TextMatrix(row, col));
    }
    bool setCellValue(QWidget* grid, int row, int col, const Value& value) override {
        FlexGrid* g = AsFlexGrid(grid);
        // The row is tested against 0 and not FixedRows(), so heading cells can be written too.
        if (row < 0 || row >= g->Rows() || col < 0 || col >= g->Cols()) return false;
        g->SetValue(row, col, forms::DisplayText(value));
        return true;
    }
    bool currentCell(QWidget* grid, int& row, int& col) override {
        FlexGrid* g = AsFlexGrid(grid);
        if (!g->isEnabled()) return false;
        row = g->Row();
        col = g->Col();
        // Heading rows do not count: with one fixed row, row 0 gives false, although row and col
        // have already been set.
        return row >= g->FixedRows() && row < g->Rows() && col >= 0 && col < g->Cols();
    }
    void reopenEditor(QWidget* grid) override { AsFlexGrid(grid)->Refresh(); }
};

}  // namespace

void RegisterGridCellKinds() {
    static DataGridCells dataGrids;
    static FlexGridCells flexGrids;
    // The initialiser of a static runs once, however often this function is called. The adapters
    // are static as well because their addresses are handed to the registry.
    static const bool registered = [] {
        forms::RegisterGridCells(&dataGrids);
        forms::RegisterGridCells(&flexGrids);
        return true;
    }();
    (void)registered;
}

}  // namespace velmarp
