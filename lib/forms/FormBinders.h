#pragma once
// Copying a record into a window's bound controls and back. A control is
// bound to a source when its "DataField" names a column and its "DataMember"
// equals the source name (ignoring case); see FormControls.h.

#include <QString>

class QWidget;

namespace velmarp::db {
class Recordset;
}

namespace velmarp::forms {

// Fills every bound text box, list box, combo box and check box from the
// recordset's current row (Null as the column type's empty value; an empty
// date as an empty field), each followed by the window's Lookup; a bound
// label shows the value. A failure is reported under "Visualizzazione dati
// (frmShow) - Campo [...]" and the remaining controls stay as they were.
void ShowFormData(QWidget* window, const db::Recordset& recordset, const QString& source);

// Writes every bound text box, combo box and check box into the row being
// added or edited (an emptied field as 0, Null, false or '' by the column's
// type) and, with `stamp`, the audit columns. A bound counter column is never
// written: the database gives a new row its key. The save runs inside its
// transaction: a failure is thrown to the operation, which rolls back and
// reports it. Answers true.
bool SaveFormData(QWidget* window, db::Recordset& recordset, const QString& source, bool stamp,
                  const QString& userName);

}  // namespace velmarp::forms
