#pragma once
// The services register's account of a client: its note (a document row)
// made the current row, as the user clicks on it before the grid's menu.

#include "grid/DataGrid.h"
#include "register/frmServizi.h"

namespace velmarp::test {

// The first document, or the one of due-date row `scadenza` (Scadenze.IDRec)
// when given; false when the account shows no such document.
inline bool MakeNoteCurrent(services::frmServizi& f, long long scadenza = 0) {
    DataGrid& g = f.accountGrid();
    for (int r = 0; r < g.displayRowCount(); ++r) {
        const int data = g.rowDataIndex(r);
        if (data < 0) continue;
        const auto& row = f.account().lines[size_t(data)].row;
        if (row.tipoInfo == QLatin1String("DOC") && (scadenza == 0 || row.id == scadenza)) {
            g.setCurrentCell(r, 1);
            return true;
        }
    }
    return false;
}

}  // namespace velmarp::test
