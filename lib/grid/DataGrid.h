#pragma once
// The list grid every window shows: keyed columns over a data array or over
// a query read page by page, named styles, named filters, sorting, the
// current cell and the selection. Rows are numbered from 0 in the order
// shown; columns by display position from 0.

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "grid/GridColumn.h"
#include "grid/GridFilter.h"
#include "grid/GridRows.h"
#include "grid/QueryRows.h"
#include "text/Grid2D.h"

namespace velmarp {

namespace db {
class Connection;
}
class ArrayRows;
class DataGrid;

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(DataGrid& grid) : grid_(grid) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void endReset() { endResetModel(); }

private:
    friend class DataGrid;
    DataGrid& grid_;
};

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // --- columns ---
    GridColumn& addColumn(const QString& key);
    int columnCount() const { return int(columns_.size()); }
    GridColumn& columnAt(int position) { return columns_.at(size_t(position)); }
    const GridColumn& columnAt(int position) const { return columns_.at(size_t(position)); }
    // The column of that key (any case), nullptr when none.
    GridColumn* column(const QString& key);
    int columnPosition(const QString& key) const;
    void clearColumns();
    // Shows the columns' widths and hidden flags.
    void applyColumnLayout();
    int headingColCount() const { return 0; }

    // --- data ---
    // Replaces the data with an array (column, row); the data row count follows it.
    void setDataArray(ValueGrid data);
    // Reads the rows of a query page by page; the key columns tell rows apart.
    void bindQuery(db::Connection& connection, const QString& select, const QStringList& keyColumns,
                   const QueryRowsOptions& options = {});
    bool isQueryBound() const;
    QueryRows* queryRows() const;
    ArrayRows* arrayRows() const;
    int dataRowCount() const;
    int displayRowCount() const;
    // The data row of a display row, -1 when it has none.
    int rowDataIndex(int row) const;
    Value arrayValue(int dataRow, int dbIndex) const;
    bool setArrayValue(int dataRow, int dbIndex, const Value& value);
    // Empty data row shown at that display row; rows held in memory only.
    void insertDataRow(int row);
    void removeDisplayRow(int row);
    void removeAllRows();
    // Rows a filter leaves out or code hides are not display rows at all, so a
    // display row of rows held in memory is never hidden.
    bool isRowHidden(int row) const;
    // Takes the row out of the display until the data is replaced; a new filter does not bring it back.
    void hideDisplayRow(int row);
    // Every data row in the order shown, the rows filters leave out and hidden rows included.
    std::vector<int> orderedDataRows() const;

    // --- current cell and selection ---
    int currentRowIndex() const;
    int currentColumnIndex() const;
    void setCurrentCell(int row, int column);
    // Ranges (first, last) of selected display rows.
    std::vector<std::pair<int, int>> selectedRowRanges() const;
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Takes what the open cell editor holds into the data and closes it.
    void commitCellEditor();
    int enterKeyBehaviour = 1;
    int tabKeyBehaviour = 1;
    // Asked, on the cell being left, before the current cell moves to another
    // one (the cell is current again while it runs): false keeps it there.
    std::function<bool(int row, int column)> cellLeaving;

    // --- styles ---
    GridStyle& addStyle(const QString& name);
    bool hasStyle(const QString& name) const;
    GridStyle* style(const QString& name);
    // Resolves a property through the parents.
    std::optional<QColor> styleBackColor(const QString& name) const;
    std::optional<QColor> styleForeColor(const QString& name) const;
    // The style's font when it sets bold or italic; nothing when neither.
    std::optional<QFont> styleFont(const QString& name) const;
    void setRowStyle(int dataRow, const QString& name);
    // The row's own style, else the rule's answer for it.
    QString rowStyle(int dataRow) const;
    // The style of a data row that has none set, worked out from its values
    // (rows read from a query, which come and go a page at a time).
    std::function<QString(int dataRow)> rowStyleRule;

    // --- filters ---
    void addFilter(const GridFilter& filter);
    const std::vector<GridFilter>& filters() const { return filters_; }
    void removeLastFilter();
    void removeFilter(const QString& name);
    void clearFilters();
    // Shows only the rows that pass, in the order sorted (rows in memory, one model
    // reset; the current cell and the selection stay on their rows while shown),
    // or reads the query again under the filters.
    void applyFilters();

    // --- sort ---
    void sortByColumn(const QString& key, SortDirection direction, SortCompare compare);
    void resetSort();

    // --- text transfer: fields end with `fieldSep`, rows with `rowSep` ---
    QString rowsAsText(QChar fieldSep, QChar rowSep) const;
    void loadRowsFromText(const QString& text, QChar fieldSep, QChar rowSep);

    // The displayed text of a cell.
    QString cellText(int row, int position) const;
    // The name of the picture a cell shows in place of its text; empty when none.
    QString cellPicture(int row, int position) const;

    void refreshAll();

signals:
    // Key code and shift state in the system's numbering; set the code to 0 to swallow the key.
    void gridKeyDown(int& keyCode, int shift);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class GridModel;
    GridRows* rows() const { return rows_.get(); }
    const GridPicture* pictureOf(int row, int position) const;
    // The current cell and the selection by data row, across a change of the display rows.
    struct KeptPlace {
        struct Cells {
            int left, right;
            std::vector<int> dataRows;
        };
        int currentDataRow = -1;
        int currentColumn = 0;
        std::vector<Cells> selection;
    };
    KeptPlace keepPlace() const;
    void restorePlace(const KeptPlace& kept);
    void setRows(std::unique_ptr<GridRows> rows);
    // A style property, looked up through the parents.
    template <typename T>
    std::optional<T> styleProperty(const QString& name, std::optional<T> GridStyle::*property) const;

    GridModel* model_;
    std::vector<GridColumn> columns_;
    std::map<QString, GridStyle> styles_;
    std::map<int, QString> rowStyles_;
    std::vector<GridFilter> filters_;
    std::unique_ptr<GridRows> rows_;
    bool leavingCell_ = false;
};

}  // namespace velmarp
