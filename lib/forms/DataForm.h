#pragma once
// The data-form protocol: the public members every data window offers. The
// command dispatcher opens a window through them, the framework calls back
// into them while filling, validating and looking up fields, and linked
// windows and extension components drive them.
//
// Row and col are -1 for a plain control, else the grid cell's row and column.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/Value.h"

namespace velmarp::forms {

// The window's validation state, which is also the fill mode of the lookups.
inline constexpr int FillEditing = 0;   // the user is editing
inline constexpr int FillLoading = 1;   // ShowData is filling the fields
inline constexpr int FillChecking = 2;  // DataOK is checking the record

// Commands a window sends to its linked window through Exec.
namespace LinkedCommand {
inline const QString View = QStringLiteral("VIEW");    // an existing record was loaded; its key
inline const QString Save = QStringLiteral("SAVE");    // inside the save transaction; the key
inline const QString Show = QStringLiteral("SHOW");    // the user switched page; its number
inline const QString Clear = QStringLiteral("CLEAR");  // the window was emptied
inline const QString Quit = QStringLiteral("QUIT");    // the window is closing
}  // namespace LinkedCommand

class DataForm {
public:
    virtual ~DataForm() = default;

    // Shows the window (or brings it forward) and loads the record named by codanag.
    virtual void Init() = 0;
    // Empties the window for a new record and sets the defaults.
    virtual void Clear() = 0;
    // Loads the record of the key field into the controls.
    virtual void ShowData() = 0;
    // Writes the record in one transaction; true when it was saved.
    virtual bool SaveData() = 0;
    // Checks every field and the whole record; true when the save may go on.
    virtual bool DataOK() = 0;
    // Deletes the current record after confirmation; true when deleted.
    virtual bool Delete() = 0;
    // Checks one field; mode 0 while the user edits, 1 during the whole-record check.
    virtual bool Validate(int mode, QWidget* control, int row = -1, int col = -1) = 0;
    // Formats a field, looks up its code and fills the descriptions; sets errorCode.
    virtual void Lookup(QWidget* control, int& errorCode, int row = -1, int col = -1) = 0;
    // The follow-up of an accepted field (name: its control key; argument: the
    // row), and the entry of linked-window commands (argument: the command's).
    virtual void Exec(const QString& name, const Value& argument = Value(), int col = -1) = 0;
    // Opens the lookup list of a field or grid cell.
    virtual void Browse(QWidget* control, int row = -1, int col = -1) = 0;

    // True between the window's set-up and its unload.
    bool IsLoaded = false;
    // The key of the record to load at the next Init (emptied after use).
    QString codanag;
    // A window (set by an extension component) that follows this one through its Exec.
    QPointer<QWidget> LinkedForm;
};

// The protocol of a widget, when it offers it.
inline DataForm* AsDataForm(QWidget* widget) { return dynamic_cast<DataForm*>(widget); }

// Sends a command to the form's linked window, when it has one still open.
void SendToLinkedForm(DataForm& form, const QString& command, const Value& argument = Value());

// Passes every text box, combo box, check box and masked box of the window
// (those inside `container` only, when given) to the window's Validate in
// mode 1, in the window's order; stops at the first refused. True when all passed.
bool ValidateForm(QWidget* window, QWidget* container = nullptr);

}  // namespace velmarp::forms
