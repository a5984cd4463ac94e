#pragma once
// What the services register (a party's services and its documents-and-
// collections account) tells the collections side when a context menu of one
// of its grids opens, and what the collections side answers. The register
// builds its own entries (copy, find, sort and filter, the service catalogue)
// and appends those the program host gives for the grid; the collections side
// fills them from app/ and carries out the ones it added.

#include <QString>
#include <optional>
#include <vector>

#include "core/FixedDecimal.h"

class QWidget;

namespace velmarp::host {

// One row of the documents-and-collections account as the grid shows it.
struct AccountGridRow {
    QString tipoInfo;      // "DOC", "INCASSO"; "SALDO" for the balance and totals rows
    long long id = 0;      // Scadenze.IDRec of a "DOC" row, ScadRighe.IDRec of an "INCASSO" row, -1 on "SALDO"
    long long idFattura = 0;  // MovMagTestata.ID of the invoice linked to a collection, 0 when none
    int rifEsercizio = 0;     // the document's fiscal year and registration number
    long long rifNumReg = 0;
    int stato = 0;            // the document's collection state (7 partly, 10 fully collected)
    Money dare, avere, residuo;
};

// Which grid of the register, and where the menu was opened.
enum class RegisterGrid { Services = 0, Account = 1 };

// The command key of each page of the register: "zaru\servizi\0" ("Registro
// servizi...") for the services, "zaru\servizi\1" ("Documenti e incassi...")
// for the account. Every write of a page is held to its key, whichever key
// opened the window; a key "zaru\servizi\<view>\..." names the page of
// its view (any view other than 0 is the account).
inline QString RegisterPageKey(RegisterGrid page) {
    return page == RegisterGrid::Account ? QStringLiteral("zaru\\servizi\\1") : QStringLiteral("zaru\\servizi\\0");
}
inline RegisterGrid RegisterPageOfView(int viewMode) {
    return viewMode != 0 ? RegisterGrid::Account : RegisterGrid::Services;
}

struct RegisterGridContext {
    RegisterGrid grid = RegisterGrid::Services;
    QWidget* window = nullptr;  // the register window, as the parent of any dialog
    QString partyType;          // "C" or "F"
    QString partyCode;
    // Services grid: the current service (ID 0 when the grid is empty) and its catalogue code.
    long long serviceId = 0;
    QString serviceCode;
    // Account grid: the current row, the selected rows (the current one when
    // the selection is a single row) and every row listed, in grid order.
    std::optional<AccountGridRow> current;
    std::vector<AccountGridRow> selected;
    std::vector<AccountGridRow> listed;
};

// What the register does once an entry of the collections side was carried out.
enum class RegisterGridOutcome {
    NotHandled,      // not one of its entries: the register runs the key as a command key
    Done,            // carried out, nothing to reload
    ReloadServices,  // reload the services list
    ReloadAccount,   // reload the documents-and-collections account
};

}  // namespace velmarp::host
