/*
 * Carries one lookup from the asking control to the fields that take the answer. Lista turns the
 * source into a statement, runs it on the session's connection, loads a modal frmList2 with the
 * rows, headings and current value, and on OK copies the chosen fields into the target window. The
 * static flag frmList2::Busy, held by ListBusy for the length of the call, keeps a second list
 * from opening meanwhile. InstallLookupWindows hands Lista, the range dialog and the zoom window
 * to the hooks through which forms and grids call them.
 */
#include "lists/Lista.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QWidget>

#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/LookupConnection.h"
#include "dialogs/Dialog.h"
#include "dialogs/ModalRunner.h"
#include "dialogs/SessionServices.h"
#include "dialogs/frmUI.h"
#include "dialogs/frmZoom.h"
#include "errors/ErrorReporter.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldListOpener.h"
#include "forms/FormControls.h"
#include "forms/ZoomEditor.h"
#include "grid/DataGrid.h"
#include "grid/FlexGrid.h"
#include "grid/GridHelpers.h"
#include "grid/GridPopupActions.h"
#include "lists/ListCaptions.h"
#include "lists/frmList2.h"

namespace velmarp {

namespace {

const QString ListTitle = QStringLiteral("Lista");

// A table or stored query named alone is read whole, in its key's order.
QString SourceStatement(db::Connection& connection, const QString& source) {
    // Both ends are anchored, so one blank, dot or bracket is enough to make the source a
    // statement: "Clienti" is wrapped in a SELECT, while "dbo.Clienti" comes back only trimmed.
    static const QRegularExpression bareName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString trimmed = source.trimmed();
    if (!bareName.match(trimmed).hasMatch()) return trimmed;
    QString sql = QStringLiteral("SELECT * FROM ") + connection.dialect().identifier(trimmed);
    QStringList key;
    try {
        key = connection.primaryKey(trimmed);
    } catch (const std::exception&) {
        // A view has no key: it keeps the order it states.
    }
    if (!key.isEmpty()) sql += QStringLiteral(" ORDER BY ") + connection.dialect().identifiers(key);
    return sql;
}

// The value the asking field holds; for a grid row without data, one is added first.
Value CurrentValueOf(QWidget* ctl, int row, int col) {
    // A negative data index marks a row with no record behind it; the record has to exist before
    // GridValue reads the cell.
    if (auto* grid = qobject_cast<DataGrid*>(ctl); grid && row >= 0) {
        if (grid->rowDataIndex(row) < 0) grid->insertDataRow(row);
        return GridValue(*grid, row, col);
    }
    if (auto* flex = qobject_cast<FlexGrid*>(ctl); flex && row >= 0) return Value(flex->TextMatrix(row, col));
    return forms::ControlValue(ctl);
}

// A source of the old "a|b" form, never converted; a statement may hold "|"
// (the concatenation operator) and is read as it stands.
bool IsUnconvertedSource(const QString& source) {
    // "Clienti|Codice" counts as unconverted, "select a || b from t" does not.
    return source.contains(QLatin1Char('|')) &&
           !source.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

// The window whose fields take the chosen row: the data window holding the
// control, else the child window of the main window it sits in (other child
// windows may name their fields alike), else its top-level window.
QWidget* TargetWindow(QWidget* ctl) {
    if (QWidget* form = forms::OwningForm(ctl)) return form;
    // qobject_cast gives null for a null parent, so the walk ends at a top-level window and the
    // last line answers.
    for (QWidget* w = ctl; w; w = w->parentWidget())
        if (qobject_cast<QMdiSubWindow*>(w->parentWidget())) return w;
    return ctl->window();
}

// Tied to scope, so that an early return or an exception also clears the flag and the status text.
class ListBusy {
public:
    ListBusy() {
        frmList2::Busy = true;
        ShowStatusText(QStringLiteral("Ricerca dati in corso..."));
    }
    ~ListBusy() {
        frmList2::Busy = false;
        ShowStatusText(QString());
    }
};

// An empty optional means cancelled, which the caller can tell apart from a text the user emptied.
class ZoomWindow : public forms::ZoomEditor {
public:
    std::optional<QString> edit(const QString& text) override {
        frmZoom zoom(text);
        RunModal(zoom);
        if (zoom.CancelSelected) return std::nullopt;
        return zoom.text;
    }
};

}  // namespace

bool Lista(QWidget* ctl, const QString& recordSource, const QString& fieldsName, const QString& ctlsName, int row,
           int col, const QString& title, const QString& browseField, const forms::ColumnFormats& columnFormats) {
    // Tested ahead of the busy flag, so the calendar can open while a list is up.
    if (recordSource.trimmed().compare(QStringLiteral("CALENDAR"), Qt::CaseInsensitive) == 0) {
        frmUI calendar;
        return calendar.ShowCalendar(ctl);
    }
    if (frmList2::Busy || !ctl) return false;
    const bool cell = row >= 0 && col >= 0;
    // The lock is asked of plain controls only; a call with both row and col at 0 or more skips
    // it.
    if (!cell && forms::IsLocked(ctl)) return false;

    // Built only after the refusals above: its destructor clears Busy, and a refused call would
    // otherwise release the flag of the list still open.
    ListBusy busy;
    try {
        frmList2 list(ctl->window());
        if (IsUnconvertedSource(recordSource)) {
            ShowMessage(QStringLiteral("DA CONVERTIRE"), ListTitle, PromptIcon::Information);
        } else {
            db::Connection* connection = CurrentSession().company ? CurrentSession().company : db::LookupConnection();
            if (!connection) return false;
            const QString statement = SourceStatement(*connection, recordSource);
            list.RecordSource = connection->query(statement);
            // The statement built for a bare table name has no alias, so its headings come from
            // the window's fields or from the names themselves.
            const QStringList aliases = StatementAliases(statement);
            const forms::FieldTable* fields = WindowFieldTable(ctl);
            for (int i = 0; i < list.RecordSource.fieldCount(); ++i) {
                const QString name = list.RecordSource.field(i).name;
                list.ColumnCaptions.emplace_back(name, ListColumnCaption(name, aliases, fields));
            }
        }
        list.Title = title.isEmpty() ? ListTitle : title;
        // A grid row without data gets its record here, before the list shows, and cancelling does
        // not take it away again.
        list.CurrentValue = CurrentValueOf(ctl, row, col);
        list.FieldsName = fieldsName;
        list.ColumnFormats = columnFormats;
        if (!browseField.isEmpty()) list.BrowseField = browseField;
        // ShowList comes first in the test, so a list without field or control names is still
        // shown for reading; its result is then false even after OK.
        if (!list.ShowList() || fieldsName.trimmed().isEmpty() || ctlsName.trimmed().isEmpty()) return false;

        QWidget* window = TargetWindow(ctl);
        const QStringList fields = fieldsName.split(QLatin1Char(','));
        const QStringList targets = ctlsName.split(QLatin1Char(','));
        // A choice that did not land everywhere it should is no choice made.
        bool allWritten = true;
        // Pairs go by position and stop at the shorter list. An empty name skips its pair without
        // shifting the rest: "a,,c" with "x,y,z" writes a to x and c to z.
        for (qsizetype i = 0; i < fields.size() && i < targets.size(); ++i) {
            const QString field = fields[i].trimmed(), target = targets[i].trimmed();
            if (field.isEmpty() || target.isEmpty()) continue;
            bool written = false;
            // The dialog is closed by now; GetData reads the values accept() put aside. A failed
            // write does not stop the loop, and fields already written keep their new values.
            forms::WriteControlValue(window, target, list.GetData(Value(field)), row, col, false, written);
            allWritten = allWritten && written;
        }
        return allWritten;
    } catch (const std::exception& e) {
        MngError(e, ListTitle);
        return false;
    }
}

void InstallLookupWindows() {
    forms::SetFieldListOpener([](QWidget* control, const forms::FieldList& list, int row, int col) {
        return Lista(control, list.source, list.fields, list.targets, row, col, list.title, list.browseField,
                     list.columnFormats);
    });
    // An empty optional reports a cancelled range, as opposed to two bounds left blank.
    SetFilterRangeDialog([](const QString&, int valueType) -> std::optional<std::pair<QString, QString>> {
        Dialog range;
        range.Datatype = valueType;
        RunModal(range);
        if (range.CancelSelected) return std::nullopt;
        return std::make_pair(range.txt(0)->text(), range.txt(1)->text());
    });
    // Passed on by address, so it is static to outlive this function.
    static ZoomWindow zoom;
    forms::SetZoomEditor(&zoom);
}

}  // namespace velmarp
