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
    // False when the cell is not there to take it (a row without data, a column out of range).
    virtual bool setCellValue(QWidget* grid, int row, int col, const Value& value) = 0;

    // The current cell of a grid that lets the user edit; false when it has
    // none or the grid does not allow editing.
    virtual bool currentCell(QWidget* grid, int& row, int& col) = 0;

    // After a refused cell: the cell editor is closed and opened again on it.
    virtual void reopenEditor(QWidget* grid) = 0;

    // The field error code of the first cell holding a value its column's
    // type cannot take (a number column holding a text that reads as no
    // number), made the current cell; 0 when every cell can be stored.
    virtual int goToRefusedCell(QWidget* grid) {
        (void)grid;
        return 0;
    }
};

// Registers a grid kind (the caller keeps ownership); nullptr entries are ignored.
void RegisterGridCells(GridCells* cells);
void UnregisterGridCells(GridCells* cells);
// The registered GridCells that handles the widget, or nullptr.
GridCells* FindGridCells(const QWidget* widget);
// The grid a widget belongs to (itself, or the grid whose cell editor it is)
// and its GridCells; nullptr when it is in no registered grid.
GridCells* FindOwningGrid(QWidget* widget, QWidget*& grid);

}  // namespace velmarp::forms
