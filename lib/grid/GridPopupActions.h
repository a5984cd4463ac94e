#pragma once
// The standard entries of grid context menus (the "pop\" keys): sort, filters
// and clipboard, carried out on the grid of the column under the mouse.

#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace velmarp {

class DataGrid;

// Asks the user for a range on a column (caption, value type): lower and
// upper bound as typed, either may be empty; nothing when cancelled.
using FilterRangeDialog =
    std::function<std::optional<std::pair<QString, QString>>(const QString& caption, int valueType)>;
// Installs the dialog of "Filtro avanzato..."; until then the entry does nothing.
void SetFilterRangeDialog(FilterRangeDialog dialog);

// Carries out a standard popup key on the column of that key: true when the
// key was one of them (the empty key and "pop\cancel" included), false for
// any other key, which the caller handles. `selectedText` is what was typed
// into the popup's text entry; `filterDescription` describes the grid's
// filters, one part per filter joined by "; ", and is kept up to date.
bool PopupAction(const QString& key, DataGrid& grid, const QString& columnKey, const QString& selectedText,
                 QString& filterDescription, QWidget* activeForm = nullptr);

}  // namespace velmarp
