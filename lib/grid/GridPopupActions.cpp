/*
 * Carries out the commands of a grid's popup menu: sorting, filtering and the clipboard.
 * PopupAction picks the command by its key; filter commands build a GridFilter, apply it at once
 * and add a readable part to the caller's description. The description has to go with the grid's
 * filters from call to call, since removing the last filter also cuts the last part. The range
 * dialog is one function shared by all grids and must be set before range filters can work.
 */
#include "grid/GridPopupActions.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "core/Prompt.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"

namespace velmarp {

namespace {

FilterRangeDialog rangeDialog;

// Picks how two cells are compared, so that numbers and dates do not sort as text; types outside
// these groups are compared as they are stored.
SortCompare CompareKindOf(int valueType) {
    if ((valueType >= 2 && valueType <= 6) || valueType == 11 || valueType == 17) return SortCompare::Number;
    if (valueType == GridType::Date) return SortCompare::Date;
    if (valueType == GridType::Text) return SortCompare::Text;
    return SortCompare::AsStored;
}

// The number is one more than the filters present, so the name must be made before the filter is
// added. With two filters and operator 6 it is "03#6", from which FilterOperatorOf reads the 6.
QString PopupFilterName(const DataGrid& grid, int op) {
    return QStringLiteral("%1#%2").arg(int(grid.filters().size()) + 1, 2, 10, QLatin1Char('0')).arg(op);
}

void AddDescribedFilter(DataGrid& grid, const GridFilter& filter, const QString& part, QString& description) {
    grid.addFilter(filter);
    grid.applyFilters();
    // The "; " between parts is what the removal of the last filter looks for.
    description = description.isEmpty() ? part : description + QStringLiteral("; ") + part;
}

void BackToFirstRow(DataGrid& grid) {
    if (grid.displayRowCount() > 0) grid.setCurrentCell(0, std::max(0, grid.currentColumnIndex()));
}

// A typed value that does not read as the column's type gets a message and no filter.
std::optional<Value> TypedFilterValue(const QString& text, const GridColumn& column) {
    auto v = FilterValueFromText(text, column.valueType);
    if (!v)
        ShowMessage(QStringLiteral("Il valore \"%1\" non è valido per la colonna %2.").arg(text, column.caption),
                    QStringLiteral("Filtro"), PromptIcon::Warning);
    return v;
}

void TextFilter(DataGrid& grid, const GridColumn& column, const QString& text, bool exclude, QString& description) {
    const bool number = IsGridNumberType(column.valueType);
    const auto value = TypedFilterValue(text, column);
    if (!value) return;
    GridFilter f;
    f.columnKey = column.key;
    // Numbers are compared whole, as a part of a number has no meaning here: 12 finds 12 and not
    // 112. Other types look for the text anywhere in the value.
    f.op = number ? (exclude ? FilterOp::NotEqual : FilterOp::Equal) : (exclude ? FilterOp::NotContains : FilterOp::Contains);
    f.name = PopupFilterName(grid, f.op);
    f.first = *value;
    AddDescribedFilter(grid, f, column.caption + (exclude ? QStringLiteral("<>*") : QStringLiteral("=*")) + text + "*",
                       description);
}

void RangeFilter(DataGrid& grid, const GridColumn& column, QString& description) {
    if (!rangeDialog) return;
    // The code tells the dialog what kind of value to ask for and decides below how the upper
    // bound is widened.
    const int type = IsGridNumberType(column.valueType) && column.valueType != 14 ? 5
                     : column.valueType == GridType::Date                         ? 7
                                                                                  : 200;
    const auto range = rangeDialog(column.caption, type);
    if (!range) return;
    const QString lowerText = range->first.trimmed(), upperText = range->second.trimmed();
    if (lowerText.isEmpty() && upperText.isEmpty()) return;
    std::optional<Value> lower, upper;
    // A bound that does not read ends the action after its message, so half a range is never
    // applied. An empty bound is no error and leaves that side open.
    if (!lowerText.isEmpty() && !(lower = TypedFilterValue(lowerText, column))) return;
    if (!upperText.isEmpty() && !(upper = TypedFilterValue(upperText, column))) return;
    // Stretches a text bound so that longer words with the same beginning fall inside: "M" becomes
    // "Mzzzzzzzz", and "Mario" sorts before it.
    if (upper && type == 200) upper = Value(upperText + QStringLiteral("zzzzzzzz"));
    // A day typed without a time means its midnight. Moved on by a day, 10 March becomes 11 March
    // 0:00, so a value of 10 March 15:30 is within the range. The description keeps the day as
    // typed.
    if (upper && type == 7) upper = Value(upper->toDateTime().addDays(1));
    GridFilter f;
    f.columnKey = column.key;
    QString part;
    if (lower && upper) {
        f.op = FilterOp::Between;
        f.first = *lower;
        f.second = *upper;
        part = column.caption + QStringLiteral(" compreso tra ") + lowerText + QStringLiteral(" e ") + upperText;
    } else if (lower) {
        f.op = FilterOp::GreaterEqual;
        f.first = *lower;
        part = column.caption + QStringLiteral(">=") + lowerText;
    } else {
        f.op = FilterOp::LessEqual;
        f.first = *upper;
        part = column.caption + QStringLiteral("<=") + upperText;
    }
    // Without a "#" in the name, FilterOperatorOf takes the operator from the filter itself.
    f.name = QStringLiteral("flt%1").arg(int(grid.filters().size()) + 1, 2, 10, QLatin1Char('0'));
    AddDescribedFilter(grid, f, part, description);
}

void Clipboard(const QString& key, QWidget* activeForm) {
    // A form remembers its focus widget even while a menu holds the application's focus, so the
    // form is asked first.
    QWidget* focused = activeForm ? activeForm->focusWidget() : QApplication::focusWidget();
    QClipboard* clipboard = QApplication::clipboard();
    if (auto* edit = qobject_cast<QLineEdit*>(focused)) {
        if (key == QLatin1String("pop\\paste")) return edit->paste();
        // Without a selection, cut and copy take the whole line. Paste has returned before this,
        // so it does not replace the whole text.
        if (!edit->hasSelectedText()) edit->selectAll();
        return key == QLatin1String("pop\\cut") ? edit->cut() : edit->copy();
    }
    if (auto* text = qobject_cast<QTextEdit*>(focused)) {
        if (key == QLatin1String("pop\\paste")) return text->paste();
        return key == QLatin1String("pop\\cut") ? text->cut() : text->copy();
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focused)) {
        if (key == QLatin1String("pop\\paste")) return plain->paste();
        return key == QLatin1String("pop\\cut") ? plain->cut() : plain->copy();
    }
    // A grid offers no paste. The text copied is the one shown in the cell; cut then blanks the
    // cell, and in a read-only column it acts as a copy.
    if (auto* grid = qobject_cast<DataGrid*>(focused); grid && key != QLatin1String("pop\\paste")) {
        const int row = grid->currentRowIndex(), position = grid->currentColumnIndex();
        if (row < 0 || position < 0) return;
        clipboard->setText(grid->cellText(row, position));
        if (key == QLatin1String("pop\\cut") && !grid->columnAt(position).readOnly)
            SetGridValue(*grid, row, position, Value());
    }
}

}  // namespace

void SetFilterRangeDialog(FilterRangeDialog dialog) { rangeDialog = std::move(dialog); }

// False means only that the key is not one of these commands, so the caller can handle it. True
// also covers commands that found nothing to do, such as one with an unknown column.
bool PopupAction(const QString& rawKey, DataGrid& grid, const QString& columnKey, const QString& selectedText,
                 QString& filterDescription, QWidget* activeForm) {
    const QString key = rawKey.toLower();
    if (key.isEmpty() || key == QLatin1String("pop\\cancel")) return true;
    static const QStringList handled{"pop\\ordup",    "pop\\ordasc",        "pop\\orddown",  "pop\\orddesc",
                                     "pop\\ordreset", "pop\\filtrosel",     "pop\\filtroex", "pop\\x_filtrolike",
                                     "pop\\x_filtronotlike", "pop\\filtri", "pop\\delfiltro", "pop\\nofiltri",
                                     "pop\\cut",      "pop\\copy",          "pop\\paste"};
    if (!handled.contains(key)) return false;
    // The clipboard, the sort reset and the removal of filters need no column, so they come before
    // the column lookup.
    if (key == QLatin1String("pop\\cut") || key == QLatin1String("pop\\copy") || key == QLatin1String("pop\\paste")) {
        Clipboard(key, activeForm);
        return true;
    }
    if (key == QLatin1String("pop\\ordreset")) {
        grid.resetSort();
        return true;
    }
    if (key == QLatin1String("pop\\delfiltro") || key == QLatin1String("pop\\nofiltri")) {
        // With several filters only the last goes, and "A=1; B=2" becomes "A=1". With one left,
        // removing it is the same as clearing all; with none, nothing is applied and the current
        // row stays.
        if (key == QLatin1String("pop\\delfiltro") && grid.filters().size() > 1) {
            grid.removeLastFilter();
            const int cut = filterDescription.lastIndexOf(QStringLiteral("; "));
            filterDescription = cut < 0 ? QString() : filterDescription.left(cut);
        } else if (key == QLatin1String("pop\\nofiltri") || grid.filters().size() == 1) {
            grid.clearFilters();
            filterDescription.clear();
        } else {
            return true;
        }
        grid.applyFilters();
        BackToFirstRow(grid);
        return true;
    }
    const GridColumn* column = grid.column(columnKey);
    if (!column) return true;
    if (key == QLatin1String("pop\\ordup") || key == QLatin1String("pop\\ordasc")) {
        grid.sortByColumn(column->key, SortDirection::Ascending, CompareKindOf(column->valueType));
    } else if (key == QLatin1String("pop\\orddown") || key == QLatin1String("pop\\orddesc")) {
        grid.sortByColumn(column->key, SortDirection::Descending, CompareKindOf(column->valueType));
    } else if (key == QLatin1String("pop\\filtrosel") || key == QLatin1String("pop\\filtroex")) {
        const int row = grid.currentRowIndex();
        if (row < 0) return true;
        const bool exclude = key == QLatin1String("pop\\filtroex");
        GridFilter f;
        f.columnKey = column->key;
        f.op = exclude ? FilterOp::NotEqual : FilterOp::Equal;
        f.name = PopupFilterName(grid, f.op);
        // The filter takes the cell's typed value, while the description takes its shown text, so
        // formatting does not affect the comparison.
        f.first = GridValue(grid, row, column->key);
        const QString shown = grid.cellText(row, grid.columnPosition(column->key));
        AddDescribedFilter(grid, f, column->caption + (exclude ? QStringLiteral("<>") : QStringLiteral("=")) + shown,
                           filterDescription);
    } else if (key == QLatin1String("pop\\x_filtrolike") || key == QLatin1String("pop\\x_filtronotlike")) {
        TextFilter(grid, *column, selectedText, key == QLatin1String("pop\\x_filtronotlike"), filterDescription);
    } else if (key == QLatin1String("pop\\filtri")) {
        RangeFilter(grid, *column, filterDescription);
    }
    return true;
}

}  // namespace velmarp
