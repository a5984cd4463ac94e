#pragma once
// The services register's account of a client: its note (a document row)
// made the current row, as the user clicks on it before the grid's menu.

#include "grid/DataGrid.h"
#include "register/frmServizi.h"

namespace velmarp::test {

// False when the account shows no document.
inline bool MakeNoteCurrent(services::frmServizi& f) {
    DataGrid& g = f.accountGrid();
    for (int r = 0; r < g.displayRowCount(); ++r) {
        const int data = g.rowDataIndex(r);
        if (data >= 0 && f.account().lines[size_t(data)].row.tipoInfo == QLatin1String("DOC")) {
            g.setCurrentCell(r, 1);
            return true;
        }
    }
    return false;
}

}  // namespace velmarp::test
