#pragma once
// The pick lists of the document editor: for each header field or grid
// column key, the rows offered, the columns taken from the chosen row, the
// fields they fill and the list's title. Values from the window enter the
// SQL only through the dialect's literal builders.

#include <QString>

#include "forms/FieldTable.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::documents {

// What the lists read of the window.
struct PickListState {
    QString tipoDoc;
    int esercizio = 0;
    QString cauAmmesse;       // "|A|B|" of the type
    QString tipoAnag;         // the causal's counterpart type (pnlTipoAnag)
    QString tipoControparte;  // the document's counterpart type (pnl(6))
    QString controparte;      // txt(8)
    QString recapito;         // txt(9)
    QString tipoPag;          // the payment type of the payment terms (pnlTipoPag)
    QString codCustom;        // the company's customisation code
    QString accountList;      // the session's chart-of-accounts statement (Unione: the account code)
};

// The list of a header field key ("txt(6)", "txtdoccli") or grid cell key
// ("vfx:codiva"); an unset list for fields without one.
forms::FieldList EditorPickList(db::Connection& connection, const QString& key, const PickListState& state);

// The company's own stored query named by the customisation code and the
// suffix, quoted; empty when the code is not made of letters, digits and "_"
// or the database holds no such query.
QString CustomQueryName(db::Connection& connection, const QString& codCustom, const QString& suffix);

}  // namespace velmarp::documents
