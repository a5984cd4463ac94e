#pragma once
// The grid cells a data window validates, addresses and fills. The grid
// widgets live with the grid helpers; each grid kind registers one GridCells
// that answers for its widgets, so that CheckField, SetControlValue,
// CheckExistsAndFill and ShowFieldError reach grid cells without knowing the
// grid classes. Columns are addressed by number (as the grid counts them,
// heading columns included) and by key (lower case).

#include <QString>

#include "core/Value.h"

class QWidget;

namespace velmarp::forms {

class GridCells {
public:
    virtual ~GridCells() = default;
    virtual bool handles(const QWidget* grid) const = 0;

    // The key of column `col`: the column key, database field or header text, lower case.
    virtual QString columnKey(const QWidget* grid, int col) const = 0;
    // The column of a key (ignoring case); -1 when the grid has none.
    virtual int findColumn(const QWidget* grid, const QString& key) const = 0;
    // A column the user cannot change (read-only or locked).
    virtual bool isColumnLocked(const QWidget* grid, int col) const = 0;

    // The cell's value after the cell editor committed what it holds; Null reads as ''.
    virtual Value cellValue(QWidget* grid, int row, int col) = 0;
    virtual void setCellValue(QWidget* grid, int row, int col, const Value& value) = 0;

    // After a refused cell: the cell editor is closed and opened again on it.
    virtual void reopenEditor(QWidget* grid) = 0;
};

// Registers a grid kind (the caller keeps ownership); nullptr entries are ignored.
void RegisterGridCells(GridCells* cells);
void UnregisterGridCells(GridCells* cells);
// The registered GridCells that handles the widget, or nullptr.
GridCells* FindGridCells(const QWidget* widget);

}  // namespace velmarp::forms
