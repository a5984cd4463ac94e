/*
 * Turns a grid column into a drop-down by recording the entries in the column and installing a
 * delegate that edits its cells with a combo box. On an edit the combo is filled with the entries,
 * the one matching the cell is selected, and the value of the chosen entry, not its text, is
 * written back to the model.
 */
#include "grid/GridValueList.h"

#include <QComboBox>
#include <QStyledItemDelegate>

#include "grid/DataGrid.h"

namespace velmarp {

namespace {

class ValueListDelegate : public QStyledItemDelegate {
public:
    ValueListDelegate(const std::vector<GridListEntry>& entries, QObject* parent)
        : QStyledItemDelegate(parent), entries_(entries) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* combo = new QComboBox(parent);
        for (const GridListEntry& entry : entries_) combo->addItem(entry.text, entry.value);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* combo = static_cast<QComboBox*>(editor);
        const QString value = index.data(Qt::EditRole).toString();
        // The first entry is selected when none matches; if several match, case ignored, the last
        // one wins.
        int at = 0;
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemData(i).toString().compare(value, Qt::CaseInsensitive) == 0) at = i;
        combo->setCurrentIndex(at);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentData().toString(), Qt::EditRole);
    }

private:
    std::vector<GridListEntry> entries_;
};

}  // namespace

bool SetGridValueList(DataGrid& grid, const QString& key, std::vector<GridListEntry> entries) {
    GridColumn* column = grid.column(key);
    if (!column) return false;
    column->editKind = EditValueList;
    column->valueList = entries;
    // The view doesn't take ownership of a delegate, so the grid is made its parent.
    grid.setItemDelegateForColumn(grid.columnPosition(key), new ValueListDelegate(entries, &grid));
    return true;
}

}  // namespace velmarp
