/*
 * Builds the grid of a party's bank accounts and moves data between it and bank rows. A window
 * adds the grid with AddBankGrid, connects its checks and list through WatchBankGrid, shows the
 * stored accounts with ShowBankRows and collects them with BankRowsOf when needed. FillBankCells
 * completes a row from the bank table once a code is in it. The column names set in AddBankGrid
 * tie these functions together, and ShowBankRows also relies on their order.
 */
#include "windows/BankGrid.h"

#include <QGridLayout>
#include <QLabel>

#include "clients/ClientGridLookups.h"
#include "forms/CheckField.h"
#include "forms/FormControls.h"
#include "forms/FormKeys.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"

namespace velmarp::registries {

DataGrid* AddBankGrid(QWidget* page) {
    // A page without a layout gets a grid layout. One that already has a layout must have a
    // QGridLayout, because the cast below gives null for another kind and the result is used
    // unchecked.
    if (!page->layout()) new QGridLayout(page);
    auto* grid = new DataGrid(page);
    forms::SetControlName(grid, QStringLiteral("grdB"));
    InitSGrid(*grid);
    auto* layout = qobject_cast<QGridLayout*>(page->layout());
    layout->addWidget(grid, 0, 0, 1, 2);
    layout->setRowStretch(0, 1);
    // ShowBankRows fills these columns by position, so adding or moving one means changing its
    // value array too. Description, ABI and CAB come from the bank table: they have no entry in
    // BankCellFields and are not read back by BankRowsOf.
    AddGridColumn(*grid, "codbanca", "Codice", 1000);
    AddGridColumn(*grid, "desbanca", "Banca", 3400, AlignLeft, {}, true);
    AddGridColumn(*grid, "iban", "IBAN", 600);
    AddGridColumn(*grid, "cin", "CIN", 400);
    AddGridColumn(*grid, "abi", "ABI", 600, AlignLeft, {}, true);
    AddGridColumn(*grid, "cab", "CAB", 600, AlignLeft, {}, true);
    AddGridColumn(*grid, "cc", "N° C/C", 1400);
    AddGridColumn(*grid, "swiftcode", "SWIFT CODE", 1000);
    layout->addWidget(new QLabel(QStringLiteral("(*) Per eliminare una banca, posizionarsi sulla relativa riga e premere "
                                                "contemporaneamente MAIUSC. + CANC."),
                                 page),
                      1, 0, 1, 2);
    return grid;
}

forms::FieldTable BankCellFields() {
    using forms::CheckText;
    using forms::FieldSpec;
    // The part before the colon is the control name given to the grid in AddBankGrid, the part
    // after it the column; renaming either there breaks the link.
    return {
        FieldSpec("grdB:codbanca", "Codice")
            .checked(CheckText, 10)
            .formatted(">")
            .listed("SELECT Codice_Banca AS Codice, Descrizione_Banca AS Descrizione, Agenzia FROM TabBanch", "Codice",
                    {}, "Banche", "Codice")
            .hinted("Premere F8 per selezionare una banca esistente dalla tabella banche"),
        FieldSpec("grdB:iban", "IBAN").checked(CheckText, 4).formatted(">").hinted(
            "Indicare i primi 4 caratteri dell'IBAN (es. 'IT45')"),
        FieldSpec("grdB:cin", "CIN").checked(CheckText, 1).formatted(">").hinted("Digitare il carattere del codice CIN"),
        FieldSpec("grdB:cc", "N° C/C").checked(CheckText, 20).formatted(">").hinted(
            "Digitare il numero di conto corrente a 12 cifre"),
        FieldSpec("grdB:swiftcode", "SWIFT CODE").checked(CheckText, 20).formatted(">"),
    };
}

void WatchBankGrid(DataGrid& grid, const std::function<bool(int row, int col)>& check,
                   const std::function<void(int row, int col)>& browse) {
    grid.cellLeaving = check;
    // The grid is also the context object, so the connection ends with it and the captured
    // reference cannot outlive it. `browse` is copied, so the caller's function object may go
    // away. The key code arrives by reference; setting it to 0 marks the key as used.
    QObject::connect(&grid, &DataGrid::gridKeyDown, &grid, [&grid, browse](int& keyCode, int shift) {
        const int row = grid.currentRowIndex();
        if (keyCode == forms::ListKey()) {
            keyCode = 0;
            // The key is cleared before this call, so it is already marked as used while the list
            // is open.
            browse(row, grid.currentColumnIndex());
        } else if (keyCode == 46 && shift == 1 && !grid.isEditing() && row >= 0 && row < grid.displayRowCount()) {
            // Reached only outside cell editing, where Shift+Del belongs to the text being typed,
            // and only with a current row among those displayed.
            keyCode = 0;
            grid.removeDisplayRow(row);
        }
    });
}

void ShowBankRows(DataGrid& grid, const std::vector<ShownBankRow>& banks) {
    ValueGrid cells(grid.columnCount(), int(banks.size()));
    for (int r = 0; r < int(banks.size()); ++r) {
        const ShownBankRow& row = banks[size_t(r)];
        // One value per column in the order of AddBankGrid. The loop below runs to the grid's
        // column count, so a column without a value here would read past the end of the array.
        const Value values[] = {Value(row.row.bank), Value(row.description), Value(row.row.iban), Value(row.row.cin),
                                Value(row.abi),      Value(row.cab),         Value(row.row.account),
                                Value(row.row.swift)};
        for (int c = 0; c < cells.columns(); ++c) cells.at(c, r) = values[c];
    }
    grid.setDataArray(std::move(cells));
}

std::vector<ClientBankRow> BankRowsOf(DataGrid& grid) {
    std::vector<ClientBankRow> rows;
    // Must come before the loop, or values still being typed in the current row would be missing
    // from the result.
    GridCommitRow(grid);
    // Goes over the data rows, not the displayed ones, and keeps rows whose bank code is empty.
    // Only the bank code is trimmed; the other cells are just put in capitals.
    for (int r = 0; r < grid.dataRowCount(); ++r)
        rows.push_back({GridValue(grid, r, QStringLiteral("codbanca")).toText().trimmed().toUpper(),
                        GridValue(grid, r, QStringLiteral("iban")).toText().toUpper(),
                        GridValue(grid, r, QStringLiteral("cin")).toText().toUpper(),
                        GridValue(grid, r, QStringLiteral("cc")).toText().toUpper(),
                        GridValue(grid, r, QStringLiteral("swiftcode")).toText().toUpper()});
    return rows;
}

bool FillBankCells(db::Connection& company, DataGrid& grid, int row) {
    const QString code = GridValue(grid, row, QStringLiteral("codbanca")).toText().trimmed().toUpper();
    // Written back before the search, so " ab1 " shows as "AB1" even when no such bank exists.
    SetGridValue(grid, row, QStringLiteral("codbanca"), Value(code));
    // No code is not an error: the row passes and its other cells stay as they are.
    if (code.isEmpty()) return true;
    const auto bank = BankForCode(company, code);
    if (!bank) return false;
    SetGridValue(grid, row, QStringLiteral("desbanca"), Value(bank->description));
    SetGridValue(grid, row, QStringLiteral("abi"), Value(bank->abi));
    SetGridValue(grid, row, QStringLiteral("cab"), Value(bank->cab));
    // Replaces an IBAN already typed in the row with the bank's own; CIN, account and SWIFT are
    // left alone.
    SetGridValue(grid, row, QStringLiteral("iban"), Value(bank->iban));
    return true;
}

}  // namespace velmarp::registries
