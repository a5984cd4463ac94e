/*
 * Shows keyed columns over a replaceable row source and lets the user edit, filter, sort and
 * select cells. The view asks the model, the model asks the grid, and the grid turns a display row
 * into a data row and a column position into that column's dbIndex before it reads the row source;
 * edits take the same way back through setData and setArrayValue. Row styles and the kept
 * selection go by data row, because display rows change number with each filter or sort. Filters
 * are only recorded until applyFilters runs, whereas a sort acts at once.
 */
#include "grid/DataGrid.h"

#include <QStyle>

#include <QHeaderView>
#include <QKeyEvent>

#include "db/Connection.h"
#include "grid/ArrayRows.h"
#include "grid/GridCellEntry.h"
#include "grid/GridCellKinds.h"
#include "grid/QueryRows.h"
#include "menus/CommandBar.h"
#include "text/ValueFormat.h"

namespace velmarp {

namespace {
const QColor LockedBackColour(0xFA, 0xFA, 0xFA);

// Ends the model's reset however the work inside it ends (a query can fail).
class ModelReset {
public:
    // Construct it right after beginResetModel, which it does not call itself. The end is passed
    // as a member pointer to GridModel::endReset because Qt's own endResetModel is protected.
    explicit ModelReset(GridModel& model, void (GridModel::*end)()) : model_(model), end_(end) {}
    ~ModelReset() { (model_.*end_)(); }

private:
    GridModel& model_;
    void (GridModel::*end_)();
};

Qt::Alignment AlignmentOf(int code) {
    const Qt::Alignment h = code == AlignRight ? Qt::AlignRight : code == AlignCentre ? Qt::AlignHCenter : Qt::AlignLeft;
    return h | Qt::AlignVCenter;
}
}  // namespace

// ------------------------------------------------------------------ model

int GridModel::rowCount(const QModelIndex& parent) const {
    // A cell has no children, so a valid parent counts 0 rows. The grid has no row source yet
    // while its constructor calls setModel, hence the null check.
    return parent.isValid() || !grid_.rows() ? 0 : grid_.rows()->displayCount();
}

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.columnCount(); }

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !grid_.rows()) return {};
    const GridColumn& col = grid_.columnAt(index.column());
    const int dataRow = grid_.rows()->dataIndex(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // A check box or a picture stands in place of the text, so no text is given that would be
        // drawn beside it.
        if (col.editKind == EditCheckBox || grid_.pictureOf(index.row(), index.column())) return {};
        return grid_.cellText(index.row(), index.column());
    case Qt::DecorationRole:
        if (const GridPicture* picture = grid_.pictureOf(index.row(), index.column())) return picture->icon;
        return {};
    case Qt::EditRole:
        // The editor opens on the cell's value, so that leaving it unchanged keeps it.
        if (col.editKind == EditCheckBox || col.dbIndex < 0) return {};
        return CellEntryText(col, grid_.arrayValue(dataRow, col.dbIndex));
    case Qt::CheckStateRole:
        if (col.editKind != EditCheckBox) return {};
        return grid_.arrayValue(dataRow, col.dbIndex).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: return int(AlignmentOf(col.alignment));
    // The row's style goes before the column's, one property at a time: a row style that sets only
    // a back colour still lets the column's fore colour through.
    case Qt::ForegroundRole:
        if (auto c = grid_.styleForeColor(grid_.rowStyle(dataRow))) return *c;
        if (auto c = grid_.styleForeColor(col.style)) return *c;
        return {};
    case Qt::FontRole:
        if (auto f = grid_.styleFont(grid_.rowStyle(dataRow))) return *f;
        if (auto f = grid_.styleFont(col.style)) return *f;
        return {};
    case Qt::BackgroundRole: {
        if (auto c = grid_.styleBackColor(grid_.rowStyle(dataRow))) return *c;
        if (auto c = grid_.styleBackColor(col.style)) return *c;
        // The locked tint comes last, so a back colour from either style replaces it.
        if (col.readOnly) return LockedBackColour;
        return {};
    }
    default: return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !grid_.rows()) return false;
    const GridColumn& col = grid_.columnAt(index.column());
    const int dataRow = grid_.rows()->dataIndex(index.row());
    Value v;
    if (role == Qt::CheckStateRole) {
        v = Value(value.toInt() == Qt::Checked);
    } else if (role == Qt::EditRole) {
        // A cell only opened and left keeps its value as it is.
        const QString typed = value.toString();
        // This has to be the same CellEntryText call that data() makes for EditRole, or an
        // untouched cell would count as typed over and be stored again through CellEntryValue.
        if (col.dbIndex >= 0 && typed == CellEntryText(col, grid_.arrayValue(dataRow, col.dbIndex))) return true;
        v = CellEntryValue(col, typed);
    } else {
        return false;
    }
    // When the row source refuses the value, no dataChanged goes out and the view keeps what it
    // showed.
    if (!grid_.setArrayValue(dataRow, col.dbIndex, v)) return false;
    emit dataChanged(index, index);
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= grid_.columnCount()) return {};
    if (role == Qt::DisplayRole) return grid_.columnAt(section).caption;
    const GridColumn& col = grid_.columnAt(section);
    if (role == Qt::TextAlignmentRole) return int(AlignmentOf(col.alignment));
    if (role == Qt::FontRole)
        if (auto f = grid_.styleFont(col.headingStyle)) return *f;
    if (role == Qt::ForegroundRole)
        if (auto c = grid_.styleForeColor(col.headingStyle)) return *c;
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn& col = grid_.columnAt(index.column());
    // A column with a negative dbIndex has no data column behind it, so its cells can be selected
    // but not changed. Check box columns are toggled in place and get no editor.
    if (!col.readOnly && col.dbIndex >= 0) f |= col.editKind == EditCheckBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

// ------------------------------------------------------------------ grid

namespace {

// The width the dates and numbers of the column's first rows take, with the
// cell's margins: a column of dates or amounts is never narrower. The first
// rows stand for the rest; a query is not read further for this.
int FiguresWidth(const DataGrid& grid, int position, int margin) {
    constexpr int kRowsLooked = 50;
    const GridColumn& column = grid.columnAt(position);
    int widest = 0;
    for (int row = 0; row < std::min(grid.displayRowCount(), kRowsLooked); ++row) {
        const Value v = grid.arrayValue(grid.rowDataIndex(row), column.dbIndex);
        // A column without numbers or dates in the rows looked at gives 0, and the std::max in
        // applyColumnLayout then keeps the width it already had.
        if (!v.isNumber() && v.kind() != Value::Kind::DateTime) continue;
        widest = std::max(widest, grid.fontMetrics().horizontalAdvance(grid.cellText(row, position)) + margin);
    }
    return widest;
}

}  // namespace

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), model_(new GridModel(*this)) {
    setModel(model_);
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Methods such as arrayValue and cellText use rows_ without a null check, so an empty array is
    // put in place before anything else can call them.
    setRows(std::make_unique<ArrayRows>());
    addStyle(QStringLiteral("Normal"));
    RegisterGridCellKinds();
}

void DataGrid::commitCellEditor() {
    if (!isEditing()) return;
    // The cell editor is the view's own child of the viewport; a closed one is
    // hidden (the grid itself may be on a page not shown).
    for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (editor->isHidden()) continue;
        // The commit passes the editor's content through the delegate to GridModel::setData. It
        // has to come before closeEditor, which with NoHint ends the edit without saving anything.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        return;
    }
}

DataGrid::~DataGrid() = default;

void DataGrid::setRows(std::unique_ptr<GridRows> rows) {
    model_->beginResetModel();
    rows_ = std::move(rows);
    // Row styles are keyed by data row, and the same numbers mean other rows in the new source.
    rowStyles_.clear();
    model_->endReset();
    // Runs after the reset because FiguresWidth measures cells of the new rows.
    applyColumnLayout();
}

// The reference points into a vector that the next addColumn may move, so finish setting up one
// column before adding another. Keys are stored in lower case; with a duplicate key, the lookups
// by key find the column added first.
GridColumn& DataGrid::addColumn(const QString& key) {
    model_->beginInsertColumns({}, columnCount(), columnCount());
    GridColumn c;
    c.key = key.toLower();
    columns_.push_back(c);
    model_->endInsertColumns();
    return columns_.back();
}

GridColumn* DataGrid::column(const QString& key) {
    const int at = columnPosition(key);
    return at < 0 ? nullptr : &columns_[size_t(at)];
}

int DataGrid::columnPosition(const QString& key) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].key.compare(key, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void DataGrid::clearColumns() {
    model_->beginResetModel();
    columns_.clear();
    model_->endResetModel();
}

void DataGrid::applyColumnLayout() {
    // A date column is never narrower than a whole date (with its time when the format shows one).
    const int margin = 2 * QTableView::style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
    const int dateWidth = fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + margin;
    const int dateTimeWidth = fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00")) + margin;
    for (int i = 0; i < columnCount(); ++i) {
        const GridColumn& column = columns_[size_t(i)];
        setColumnHidden(i, column.hidden);
        if (column.hidden) continue;
        // The column's width is kept in twips and cut to whole pixels here. It is a minimum: the
        // date width and FiguresWidth below can raise it but not lower it.
        int width = column.width / TwipsPerPixel;
        // An h in the format, in either case, is taken to mean hours: dd/mm/yyyy gets the date
        // width, dd/mm/yyyy hh:mm the wider one.
        if (column.valueType == GridType::Date)
            width = std::max(width, column.format.contains(QLatin1String("h"), Qt::CaseInsensitive) ? dateTimeWidth : dateWidth);
        setColumnWidth(i, std::max(width, FiguresWidth(*this, i, margin)));
    }
}

void DataGrid::setDataArray(ValueGrid data) {
    // New rows come in unfiltered, and old filters left here would take hold again at the next
    // applyFilters.
    filters_.clear();
    setRows(std::make_unique<ArrayRows>(std::move(data)));
}

void DataGrid::bindQuery(db::Connection& connection, const QString& select, const QStringList& keyColumns,
                         const QueryRowsOptions& options) {
    filters_.clear();
    setRows(std::make_unique<QueryRows>(connection, select, keyColumns, options));
}

bool DataGrid::isQueryBound() const { return queryRows() != nullptr; }
// Null while the rows are held in memory, just as arrayRows is null while they come from a query.
// Methods that treat the two sources differently branch on these results.
QueryRows* DataGrid::queryRows() const { return dynamic_cast<QueryRows*>(rows_.get()); }
ArrayRows* DataGrid::arrayRows() const { return dynamic_cast<ArrayRows*>(rows_.get()); }
int DataGrid::dataRowCount() const { return rows_->dataRowCount(); }
int DataGrid::displayRowCount() const { return rows_->displayCount(); }
int DataGrid::rowDataIndex(int row) const { return rows_->dataIndex(row); }
Value DataGrid::arrayValue(int dataRow, int dbIndex) const { return rows_->value(dataRow, dbIndex); }

bool DataGrid::setArrayValue(int dataRow, int dbIndex, const Value& value) {
    // The comparison has to come before the write, after which the old value is gone.
    const bool changed = !(rows_->value(dataRow, dbIndex) == value);
    if (!rows_->setValue(dataRow, dbIndex, value)) return false;
    // An editor open on the cell shows the new value, or its commit would write the old text back.
    // The value a handler of the change writes back as it is changes nothing, and says nothing.
    const QModelIndex current = currentIndex();
    // The caller names the cell by data row and data column, so the current cell is translated to
    // those before it is compared.
    if (changed && current.isValid() && rowDataIndex(current.row()) == dataRow &&
        columnAt(current.column()).dbIndex == dbIndex)
        emit model_->dataChanged(current, current);
    // The dataChanged above reaches the current cell alone, yet the value may show in another cell
    // or alter its row's style through rowStyleRule, so the whole viewport is painted again.
    viewport()->update();
    return true;
}

void DataGrid::insertDataRow(int row) {
    ArrayRows* array = arrayRows();
    if (!array) return;
    // Clamped first, because the row announced to the view and the row inserted must be the same.
    // With 5 display rows, 99 becomes 5 and appends, and -3 becomes 0.
    const int at = std::clamp(row, 0, array->displayCount());
    model_->beginInsertRows({}, at, at);
    array->insertRow(at);
    model_->endInsertRows();
}

void DataGrid::removeDisplayRow(int row) {
    ArrayRows* array = arrayRows();
    // Tested before beginRemoveRows: once a removal is announced, a row really has to go.
    if (!array || row < 0 || row >= array->displayCount()) return;
    model_->beginRemoveRows({}, row, row);
    array->removeRow(row);
    model_->endRemoveRows();
}

// The filters and the row styles go with the rows, since this puts in a new, empty data array.
void DataGrid::removeAllRows() { setDataArray(ValueGrid(0, 0)); }

bool DataGrid::isRowHidden(int row) const { return QTableView::isRowHidden(row); }

void DataGrid::hideDisplayRow(int row) {
    ArrayRows* array = arrayRows();
    if (!array) {
        // A query's row is hidden in the view only: it stays a display row and still counts in
        // displayRowCount. A row held in memory leaves the display below, and the rows after it
        // move up by one.
        setRowHidden(row, true);
        return;
    }
    if (row < 0 || row >= array->displayCount()) return;
    model_->beginRemoveRows({}, row, row);
    array->hideRow(row);
    model_->endRemoveRows();
}

std::vector<int> DataGrid::orderedDataRows() const {
    if (const ArrayRows* array = arrayRows()) return array->order();
    // For a query the display order is the only order there is; display rows without a data row
    // are left out.
    std::vector<int> rows;
    for (int r = 0; r < displayRowCount(); ++r)
        if (const int dataRow = rowDataIndex(r); dataRow >= 0) rows.push_back(dataRow);
    return rows;
}

int DataGrid::currentRowIndex() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
int DataGrid::currentColumnIndex() const { return currentIndex().isValid() ? currentIndex().column() : -1; }

// The move passes through currentChanged, so cellLeaving can refuse it and leave the old cell
// current.
void DataGrid::setCurrentCell(int row, int column) { setCurrentIndex(model_->index(row, column)); }

// Ranges are neither merged nor sorted: two blocks selected in different columns of the same rows
// give those rows twice.
std::vector<std::pair<int, int>> DataGrid::selectedRowRanges() const {
    std::vector<std::pair<int, int>> out;
    for (const QItemSelectionRange& r : selectionModel()->selection()) out.push_back({r.top(), r.bottom()});
    return out;
}

// Adding a name that exists, in any case, returns the style already there with its properties
// kept. The reference stays valid while further styles are added, because a map does not move its
// entries.
GridStyle& DataGrid::addStyle(const QString& name) {
    GridStyle& s = styles_[name.toLower()];
    s.name = name;
    return s;
}

bool DataGrid::hasStyle(const QString& name) const { return styles_.count(name.toLower()) > 0; }

GridStyle* DataGrid::style(const QString& name) {
    auto it = styles_.find(name.toLower());
    return it == styles_.end() ? nullptr : &it->second;
}

template <typename T>
std::optional<T> DataGrid::styleProperty(const QString& name, std::optional<T> GridStyle::*property) const {
    QString at = name;
    // Goes from the style to its parent until one sets the property, so a style without a back
    // colour takes its parent's on the second turn. The limit of 16 turns ends a circle, such as
    // two styles that name each other as parent. An unknown name gives nothing.
    for (int depth = 0; depth < 16 && !at.isEmpty(); ++depth) {
        auto it = styles_.find(at.toLower());
        if (it == styles_.end()) return std::nullopt;
        if (it->second.*property) return it->second.*property;
        at = it->second.parent;
    }
    return std::nullopt;
}

std::optional<QColor> DataGrid::styleBackColor(const QString& name) const {
    return styleProperty(name, &GridStyle::backColor);
}

std::optional<QColor> DataGrid::styleForeColor(const QString& name) const {
    return styleProperty(name, &GridStyle::foreColor);
}

std::optional<QFont> DataGrid::styleFont(const QString& name) const {
    // Bold and italic are looked up separately and may come from different ancestors. When only
    // one is set the other counts as false, even if the grid's own font has it. When neither is
    // set, nothing is returned, and the model can go on to the column's style.
    const std::optional<bool> bold = styleProperty(name, &GridStyle::bold);
    const std::optional<bool> italic = styleProperty(name, &GridStyle::italic);
    if (!bold && !italic) return std::nullopt;
    QFont f = font();
    f.setBold(bold.value_or(false));
    f.setItalic(italic.value_or(false));
    return f;
}

void DataGrid::setRowStyle(int dataRow, const QString& name) { rowStyles_[dataRow] = name; }

QString DataGrid::rowStyle(int dataRow) const {
    auto it = rowStyles_.find(dataRow);
    // An entry made by setRowStyle wins even when its name is empty, so an empty name keeps the
    // rule from being asked for that row.
    if (it != rowStyles_.end()) return it->second;
    return rowStyleRule && dataRow >= 0 ? rowStyleRule(dataRow) : QString();
}

void DataGrid::addFilter(const GridFilter& filter) { filters_.push_back(filter); }

void DataGrid::removeLastFilter() {
    if (!filters_.empty()) filters_.pop_back();
}

// Takes out the first filter of that name, in any case; a second one with the same name stays.
void DataGrid::removeFilter(const QString& name) {
    for (auto it = filters_.begin(); it != filters_.end(); ++it)
        if (it->name.compare(name, Qt::CaseInsensitive) == 0) {
            filters_.erase(it);
            return;
        }
}

void DataGrid::clearFilters() { filters_.clear(); }

void DataGrid::applyFilters() {
    if (QueryRows* query = queryRows()) {
        QStringList conditions;
        for (const GridFilter& f : filters_) {
            const GridColumn* col = column(f.columnKey);
            // A filter on an unknown column, or on one without a database field, is skipped and
            // the others still apply.
            if (!col || col->dbField.isEmpty()) continue;
            // The brackets keep an OR inside one condition apart from the AND that joins them: (a
            // = 1 OR a = 2) AND (b = 3).
            conditions << QStringLiteral("(%1)").arg(FilterCondition(
                              query->connectionDialect(), f, query->columnExpression(col->dbField), col->fieldType));
        }
        model_->beginResetModel();
        ModelReset done(*model_, &GridModel::endReset);
        query->setCondition(conditions.join(QStringLiteral(" AND ")));
        return;
    }
    struct ColumnFilter {
        const GridFilter* filter;
        int dataColumn;
        int valueType;
    };
    // Columns are looked up once here instead of once per row. The entries point into filters_, so
    // that list must stay unchanged until the filtering below is done.
    std::vector<ColumnFilter> checks;
    for (const GridFilter& f : filters_)
        if (const GridColumn* col = column(f.columnKey)) checks.push_back({&f, col->dbIndex, col->valueType});
    // The reset closes the cell editor: what it holds goes into the data first.
    commitCellEditor();
    ArrayRows* array = arrayRows();
    // The reset drops the current cell and the selection, so both are noted beforehand, by data
    // row.
    const KeptPlace kept = keepPlace();
    {
        // The block ends the reset before restorePlace runs, since selecting needs a view that
        // already knows the new display rows.
        model_->beginResetModel();
        ModelReset done(*model_, &GridModel::endReset);
        // A row has to pass all the checks, and the first refusal settles it. Without checks each
        // row passes.
        array->filter([&](int dataRow) {
            for (const ColumnFilter& c : checks)
                if (!FilterAccepts(*c.filter, array->value(dataRow, c.dataColumn), c.valueType)) return false;
            return true;
        });
    }
    restorePlace(kept);
}

DataGrid::KeptPlace DataGrid::keepPlace() const {
    KeptPlace kept;
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        kept.currentDataRow = rowDataIndex(current.row());
        kept.currentColumn = current.column();
    }
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        KeptPlace::Cells cells{range.left(), range.right(), {}};
        // Rows are kept one by one, because a run of neighbours can lose some of its rows to the
        // filter.
        for (int r = range.top(); r <= range.bottom(); ++r) cells.dataRows.push_back(rowDataIndex(r));
        kept.selection.push_back(std::move(cells));
    }
    return kept;
}

void DataGrid::restorePlace(const KeptPlace& kept) {
    ArrayRows* array = arrayRows();
    // Query rows are left alone here, and with no display row there is no cell to go back to.
    if (!array || array->displayCount() == 0) return;
    const std::vector<int> displayOf = array->displayRows();
    auto shownAt = [&](int dataRow) { return dataRow >= 0 && dataRow < int(displayOf.size()) ? displayOf[size_t(dataRow)] : -1; };
    QItemSelection selection;
    for (const KeptPlace::Cells& cells : kept.selection) {
        std::vector<int> rows;
        for (int dataRow : cells.dataRows)
            if (const int row = shownAt(dataRow); row >= 0) rows.push_back(row);
        // The joining below compares neighbours only, so the rows must be in ascending order.
        std::sort(rows.begin(), rows.end());
        // Adjoining rows become one range: 2, 3, 4, 7 gives 2 to 4 and then 7 to 7. The test with
        // <= also takes a repeated row into the range.
        for (size_t i = 0; i < rows.size();) {
            size_t j = i;
            while (j + 1 < rows.size() && rows[j + 1] <= rows[j] + 1) ++j;
            selection.select(model_->index(rows[i], cells.left), model_->index(rows[j], cells.right));
            i = j + 1;
        }
    }
    if (kept.currentDataRow >= 0) {
        // A current row left out moves to the next row shown in the sorted order, else to the last one.
        int row = shownAt(kept.currentDataRow);
        const std::vector<int>& order = array->order();
        const auto from = std::find(order.begin(), order.end(), kept.currentDataRow);
        // With the order 4, 1, 3, 0 and data row 1 filtered out, the search starts at 1 and stops
        // at 3 if that is shown, else tries 0. Rows before it, such as 4, are not tried.
        for (auto it = from; row < 0 && it != order.end(); ++it) row = shownAt(*it);
        if (row < 0) row = array->displayCount() - 1;
        // NoUpdate moves the current cell without selecting it; the kept selection is added on its
        // own below. The reset left no previous cell, so currentChanged does not ask cellLeaving
        // here.
        selectionModel()->setCurrentIndex(model_->index(row, kept.currentColumn), QItemSelectionModel::NoUpdate);
    }
    if (!selection.isEmpty()) selectionModel()->select(selection, QItemSelectionModel::Select);
}

void DataGrid::sortByColumn(const QString& key, SortDirection direction, SortCompare compare) {
    GridColumn* col = column(key);
    if (!col) return;
    // Clearing the marks first leaves a single column marked as sorted.
    for (GridColumn& c : columns_) c.sortMark = 0;
    col->sortMark = int(direction);
    {
        model_->beginResetModel();
        ModelReset done(*model_, &GridModel::endReset);
        // A query is ordered by its database field, rows in memory by their data column with the
        // given comparison.
        if (QueryRows* query = queryRows()) query->setOrder(col->dbField, direction == SortDirection::Descending);
        else arrayRows()->sort(col->dbIndex, direction, compare);
    }
    // FiguresWidth looks at the first rows only, and the sort may have brought others there. The
    // block above has ended the reset by now, so the new order is what gets measured.
    applyColumnLayout();
}

void DataGrid::resetSort() {
    for (GridColumn& c : columns_) c.sortMark = 0;
    model_->beginResetModel();
    if (QueryRows* query = queryRows()) query->setOrder({}, false);
    else arrayRows()->resetOrder();
    model_->endResetModel();
    applyColumnLayout();
}

QString DataGrid::cellText(int row, int position) const {
    const GridColumn& col = columns_.at(size_t(position));
    const Value v = arrayValue(rows_->dataIndex(row), col.dbIndex);
    if (v.isBlank()) return {};
    // Entries are matched in any case. A value missing from the list falls through to its
    // formatted text, so it still shows.
    if (col.editKind == EditValueList) {
        // A drop-down column shows the text of the value it holds.
        for (const GridListEntry& entry : col.valueList)
            if (entry.value.compare(v.toText(), Qt::CaseInsensitive) == 0) return entry.text;
    }
    return FormatAsText(v, col.format);
}

// Here the value's text must match exactly, upper and lower case included, unlike the drop-down
// entries in cellText. The pointer leads into the column's own list and lasts only as long as that
// list is unchanged.
const GridPicture* DataGrid::pictureOf(int row, int position) const {
    const GridColumn& col = columns_.at(size_t(position));
    if (col.pictures.empty()) return nullptr;
    const Value v = arrayValue(rows_->dataIndex(row), col.dbIndex);
    if (v.isBlank()) return nullptr;
    const QString text = v.toText();
    for (const GridPicture& picture : col.pictures)
        if (picture.value == text) return &picture;
    return nullptr;
}

QString DataGrid::cellPicture(int row, int position) const {
    const GridPicture* picture = pictureOf(row, position);
    return picture ? picture->key : QString();
}

QString DataGrid::rowsAsText(QChar fieldSep, QChar rowSep) const {
    QString out;
    for (int r = 0; r < displayRowCount(); ++r) {
        // Each field is followed by a separator, and the row's last one is then overwritten with
        // the row separator: with a comma and a semicolon, the rows 1, 2 and 3, 4 give 1,2;3,4; in
        // the end. Values are written unformatted, hidden columns included.
        for (int c = 0; c < columnCount(); ++c) out += arrayValue(rowDataIndex(r), columns_[size_t(c)].dbIndex).toText() + fieldSep;
        if (!out.isEmpty()) out.back() = rowSep;
    }
    return out;
}

void DataGrid::loadRowsFromText(const QString& text, QChar fieldSep, QChar rowSep) {
    QStringList lines = text.split(rowSep);
    // Text from rowsAsText ends with a row separator, so the split leaves an empty last piece that
    // is not a row: 1,2;3,4; splits into three pieces for two rows.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    int dataColumns = 0;
    // The data needs room for the highest dbIndex, not one column per grid column: indexes 0, 4
    // and 2 need 5 data columns.
    for (const GridColumn& c : columns_) dataColumns = std::max(dataColumns, c.dbIndex + 1);
    ValueGrid data(dataColumns, int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList fields = lines[r].split(fieldSep);
        // Fields are matched to columns by display position and stored as text under the column's
        // dbIndex. Surplus fields are dropped, and missing ones leave their cells empty.
        for (int c = 0; c < columnCount() && c < fields.size(); ++c)
            if (columns_[size_t(c)].dbIndex >= 0) data.at(columns_[size_t(c)].dbIndex, r) = Value(fields[c]);
    }
    setDataArray(std::move(data));
}

void DataGrid::refreshAll() { viewport()->update(); }

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The move is not questioned without a handler, during the handler's own run, or when the cell
    // left is no longer there, as after its row was removed.
    if (!cellLeaving || leavingCell_ || !previous.isValid() || !current.isValid() || current == previous ||
        previous.row() >= displayRowCount()) {
        QTableView::currentChanged(current, previous);
        return;
    }
    // The check runs on the cell being left, current again, so that a refusal
    // reopens its editor there; only an accepted cell lets the move go on.
    leavingCell_ = true;
    // This calls currentChanged again, and leavingCell_ sends that call straight to the base
    // class. Going from row 2 to row 3, the base class first sees the return to row 2 and then, if
    // accepted, the move to row 3. After a refusal row 2 simply stays current.
    selectionModel()->setCurrentIndex(previous, QItemSelectionModel::NoUpdate);
    const bool accepted = cellLeaving(previous.row(), previous.column());
    if (accepted) selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    leavingCell_ = false;
}

void DataGrid::keyPressEvent(QKeyEvent* event) {
    int code = SystemKeyCode(event->key());
    emit gridKeyDown(code, SystemShiftState(event->modifiers()));
    // Handlers get the code by reference, but only a 0 has an effect: any other change is ignored,
    // because the base class receives the event as it came.
    if (code == 0) return;
    QTableView::keyPressEvent(event);
}

}  // namespace velmarp
