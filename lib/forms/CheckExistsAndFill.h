#pragma once
// The lookup of a code typed in a field: a code that does not exist is
// refused, a found row's fields are copied into other controls (descriptions,
// defaults). The statement runs on the lookup connection (db/LookupConnection.h).

#include <QString>
#include <vector>

#include "core/Value.h"

class QWidget;

namespace velmarp::forms {

struct LookupStatement {
    QString sql;                // selects the row of the typed code
    std::vector<Value> params;  // its "?" parameters
};

// fillMode is the window's validation state (FillEditing, FillLoading,
// FillChecking). The value is the control's (or grid cell's at row, col).
// An empty value runs no statement and answers true. A code the statement
// does not find sets errorCode 50 and answers false; a failing statement is
// reported under "Verifica esistenza dato in archivio" and, unless the user
// retries, sets errorCode 100 and answers false.
// When found (or empty), and unless fillMode is FillChecking, the n-th of the
// comma-separated sourceFields goes to the n-th of the targets (control keys):
// "#" targets are skipped while loading; an empty value is written only into
// "pnl" description panels and locked grid columns; a target other than the
// control itself is then looked up in turn.
bool CheckExistsAndFill(int fillMode, QWidget* control, const LookupStatement& statement, int& errorCode,
                        const QString& sourceFields, const QString& targets, int row = -1, int col = -1);

}  // namespace velmarp::forms
