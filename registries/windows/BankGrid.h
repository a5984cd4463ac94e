#pragma once
// The bank page of a party's window (client, administrator, contact,
// operator): the grid of its accounts, filled from and read into bank rows;
// a bank code typed in a row fills the row from the bank table.

#include <functional>
#include <vector>

#include "clients/ClientStore.h"
#include "forms/FieldTable.h"

class QWidget;

namespace velmarp {
class DataGrid;
}

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

// The grid "grdB" with its columns and the note on deleting a row, on the page (a grid layout).
DataGrid* AddBankGrid(QWidget* page);
// The bank cells of a window's field table: the bank (text 10, with its list),
// IBAN (4), CIN (1), account and SWIFT (20), all in capitals.
forms::FieldTable BankCellFields();
// Every cell is checked when left (`check` false keeps it); Shift+Del removes
// the current row, the list key opens the cell's list (`browse`).
void WatchBankGrid(DataGrid& grid, const std::function<bool(int row, int col)>& check,
                   const std::function<void(int row, int col)>& browse);
void ShowBankRows(DataGrid& grid, const std::vector<ShownBankRow>& rows);
// The grid's rows, codes trimmed and upper-cased.
std::vector<ClientBankRow> BankRowsOf(DataGrid& grid);
// Fills the row from the bank whose code is in its bank cell (upper-cased
// there); false when the code is no bank.
bool FillBankCells(db::Connection& company, DataGrid& grid, int row);

}  // namespace velmarp::registries
