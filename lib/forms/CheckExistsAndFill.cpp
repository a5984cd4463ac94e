/*
 * Checks a typed code against the archive and copies fields of the row found into other controls
 * of the window. The typed value decides first whether a query runs at all; RunLookup then hands
 * back a recordset, or nothing once the user declines a retry. Source fields and target keys are
 * paired by position, and each accepted pair goes through SetControlValue, which can start a
 * further lookup on the target.
 */
#include "forms/CheckExistsAndFill.h"

#include <QStringList>
#include <optional>

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/LookupConnection.h"
#include "db/RecordPrimitives.h"
#include "errors/ErrorReporter.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/DataForm.h"
#include "forms/FormControls.h"
#include "forms/GridCells.h"
#include "forms/ValidationCodes.h"

namespace velmarp::forms {

namespace {

const QString kTitle = QStringLiteral("Verifica esistenza dato in archivio");

// Row alone selects the cell path; with row -1 even a grid is read through ControlValue.
QString LookedUpValue(QWidget* control, int row, int col) {
    GridCells* grid = FindGridCells(control);
    if (grid && row != -1) return DisplayText(grid->cellValue(control, row, col));
    return DisplayText(ControlValue(control));
}

// Runs the statement until it answers or the user gives up.
std::optional<db::Recordset> RunLookup(const LookupStatement& statement) {
    for (;;) {
        try {
            db::Connection* connection = db::LookupConnection();
            // Thrown inside the try, so a closed archive gets the same message and retry as a
            // failing query. Each retry asks for the connection again.
            if (!connection)
                throw db::DbError(db::ErrEngine, QStringLiteral("Nessun archivio aperto per la ricerca dei dati."));
            return connection->query(statement.sql, statement.params);
        } catch (const std::exception& e) {
            if (MngError(e, kTitle) != ErrAnswerRetry) return std::nullopt;
        }
    }
}

QStringList Items(const QString& list) {
    QStringList items;
    for (const QString& item : list.split(QLatin1Char(','))) items << item.trimmed();
    // Only a trailing blank is dropped. Inner blanks stay, since removing them would shift the
    // pairing of fields and targets: "a,,b" gives three items, "a,b," two, and an empty list none.
    if (!items.isEmpty() && items.last().isEmpty()) items.removeLast();
    return items;
}

// An empty value goes only into description panels and locked grid columns.
bool TakesEmptyValue(QWidget* window, const QString& target, int row) {
    const ParsedControlKey key = ParseControlKey(target);
    if (key.isPanel()) return true;
    if (row == -1 || key.column.isEmpty()) return false;
    QWidget* gridWidget = nullptr;
    if (FindControl(window, target, gridWidget) != 0) return false;
    GridCells* grid = FindGridCells(gridWidget);
    if (!grid) return false;
    const int column = grid->findColumn(gridWidget, key.column);
    return column >= 0 && grid->isColumnLocked(gridWidget, column);
}

}  // namespace

bool CheckExistsAndFill(int fillMode, QWidget* control, const LookupStatement& statement, int& errorCode,
                        const QString& sourceFields, const QString& targets, int row, int col) {
    // With no value, found stays unset and the fill below runs with blank values, which is how old
    // descriptions are cleared.
    const bool present = !LookedUpValue(control, row, col).isEmpty();
    std::optional<db::Recordset> found;
    if (present) {
        found = RunLookup(statement);
        if (!found) {
            errorCode = FieldLookupFailed;
            return false;
        }
        if (found->isEmpty()) {
            errorCode = FieldNotInArchive;
            return false;
        }
        found->moveFirst();
    }
    if (fillMode == FillChecking) return true;

    QWidget* window = OwningForm(control);
    const QStringList fields = Items(sourceFields);
    const QStringList keys = Items(targets);
    if (!window || fields.isEmpty() || keys.isEmpty()) return true;
    const QString ownKey = ControlKey(control, row == -1 ? -1 : col);
    // The shorter list sets the number of pairs; surplus fields or targets are ignored.
    for (int i = 0; i < fields.size() && i < keys.size(); ++i) {
        const QString& target = keys.at(i);
        const bool defaultOnly = target.startsWith(QLatin1Char('#'));
        if (fillMode == FillLoading && defaultOnly) continue;
        Value value = QString();
        if (found) {
            try {
                value = db::GetFieldValue(*found, fields.at(i));
            } catch (const std::exception& e) {
                MngError(e, kTitle);
                errorCode = FieldLookupFailed;
                return true;
            }
        }
        // Clearing a code thus empties its "pnl" description, while an ordinary text box among the
        // targets keeps what it holds.
        if (DisplayText(value).isEmpty() && !TakesEmptyValue(window, target, row)) continue;
        const QString bareTarget = defaultOnly ? target.mid(1) : target;
        // The control's own key is excepted from the follow-up lookup, so refilling the field
        // being checked does not start Lookup on it again.
        const bool other = bareTarget.compare(ownKey, Qt::CaseInsensitive) != 0;
        SetControlValue(window, target, value, row, col, other);
    }
    return true;
}

}  // namespace velmarp::forms
