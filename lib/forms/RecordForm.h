#pragma once
// A data window that edits the records of one table one by one, built from
// its field table and following the data-form protocol:
//   Init       shows the window (set-up, the opening hook "<prefix>Init",
//              Clear), then loads codanag when set;
//   Validate   leaving a field: CheckField, the window's own rules, Lookup,
//              then ShowFieldError; a refused field keeps the focus;
//   Lookup     writes the field in its format and runs its lookup; accepted
//              while editing, Exec follows (a new key loads its record);
//   ShowData   loads the key field's record (" - Variazione") or prepares a
//              new one (" - Inserimento");
//   DataOK     checks every field, the window's record rules and the
//              "<prefix>Verify" hook;
//   SaveData   writes the record, its dependent rows and the audit stamp in one
//              transaction, tells the linked window ("SAVE"), raises the
//              "<prefix>Save" hook (which may veto); a new record whose key
//              another workstation took meanwhile is refused and the typed
//              data stays in the window;
//   Delete, Clear, MoveRecord (first, previous, next, last).
// Buttons: "&Pulisci", "E&limina" (enabled only while a stored record is
// shown), "&Conferma", the four moves, and "..." beside the key field, which
// opens the key's list.
// Keys: Enter moves to the next field, the keypad decimal types ",", the list
// key opens the field's list (Browse), F6 the next page, F10 the zoom editor
// when the window asks for it.

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/Value.h"
#include "db/Recordset.h"
#include "forms/DataForm.h"
#include "forms/FieldTable.h"
#include "forms/FormPages.h"
#include "forms/LoadForPress.h"

class QGridLayout;
class QHBoxLayout;
class QPushButton;

namespace velmarp::db {
class Connection;
}

namespace velmarp::forms {

// A page of a record window: chosen from the side list, its fields in rows
// (keys joined by "|" share a line).
struct RecordPage {
    int number;
    QString caption;
    QStringList rows;
};

struct RecordFormSetup {
    QString formName;    // the window's name, "frm..."
    QString title;       // the caption
    QString table;       // the record's table
    QString source;      // the binding source (DataMember) of its fields
    QString keyColumn;   // the table's key column
    QString keyField;    // the control key of the key field
    // The field that takes the cursor once a typed key is accepted; empty:
    // the first field after the key field.
    QString fieldAfterKey;
    // When set, Clear proposes the next key in this mask ("0000"): the leading
    // digits of the greatest key plus 1 (see NextCode.h).
    QString codeMask;
    // A condition every record of the window meets besides its key, its values
    // written through the literal builders ("TipoAnag = 'A'"); empty: none.
    QString rowFilter;
    // The order that picks the record loaded when several share the key ("IDRec"); empty: any.
    QString loadOrder;
    QString hookPrefix;  // names the extension hooks ("AnagCli": AnagCliInit ...); empty: none
    bool zoomOnF10 = false;
    FieldTable fields;
    // The lines of the window, each naming one field or several joined by "|"
    // that share it (see AddFieldRows); empty: every field on a line of its own.
    // With pages, these lines stay above them, under the title band.
    QStringList rows;
    std::vector<RecordPage> pages;
};

class RecordForm : public QWidget, public DataForm {
    Q_OBJECT
public:
    RecordForm(db::Connection& connection, RecordFormSetup setup, QString userName, QWidget* parent = nullptr);
    ~RecordForm() override;

    void Init() override;
    void Clear() override;
    void ShowData() override;
    bool SaveData() override;
    bool DataOK() override;
    bool Delete() override;
    bool Validate(int mode, QWidget* control, int row = -1, int col = -1) override;
    void Lookup(QWidget* control, int& errorCode, int row = -1, int col = -1) override;
    void Exec(const QString& name, const Value& argument = Value(), int col = -1) override;
    void Browse(QWidget* control, int row = -1, int col = -1) override;

    enum Move { MoveFirst = 0, MovePrevious = 1, MoveNext = 2, MoveLast = 3 };
    // Moves through the table's keys and loads the record reached as if its key were typed.
    void MoveRecord(int direction);
    // "Conferma": DataOK, SaveData and, when both succeed, Clear.
    bool Confirm();
    // A code typed over the stored record shown, not yet finished (a button
    // that does not finish the field was pressed meanwhile), is finished now as
    // leaving the field finishes it: its record loaded, a new one prepared, or
    // the code refused with the cursor left in it. False when it was refused.
    bool finishTypedKey();

    QWidget* control(const QString& key);
    QWidget* keyControl();
    const RecordFormSetup& setup() const { return setup_; }
    // A code mask changed in the company's settings while the window is open.
    void setCodeMask(const QString& mask) { setup_.codeMask = mask; }
    bool isNewRecord() const { return newRecord_; }
    bool isLoading() const { return loading_; }
    int validationState() const { return validationState_; }
    int lastKeyDown() const { return lastKeyDown_; }
    // The window's page list and title band, when it has pages.
    FormPages& pages() { return *pages_; }

signals:
    // The hint of the field that took the focus (its tooltip).
    void hintChanged(const QString& hint);

protected:
    db::Connection& connection() { return connection_; }
    QGridLayout* fieldLayout() { return fieldLayout_; }
    // After a window's own save or delete committed: the record becomes the
    // stored one (" - Variazione"), or the window is emptied; the key list is read again.
    void recordSaved(const QString& key);
    void recordDeleted();
    // The row of command buttons, for the window's own.
    QHBoxLayout* buttonRow() { return buttonRow_; }
    // A button of the window's own that, like "E&limina", is enabled only while a stored record is shown.
    void enableWithStoredRecord(QPushButton* button);
    // A button of the window's own that acts on the record shown ("&Stampa",
    // "&Azioni..."): a typed code is finished before it acts, which it does not
    // when the code is refused.
    void actOnRecord(QPushButton* button, std::function<void()> action);
    // True while a stored record is shown under a code typed over its own and
    // not yet finished: nothing may be saved under that code.
    bool typedKeyPending();

    // Raised while the window opens, before its first Clear, so that a window
    // an extension component links to it sees that Clear: "<prefix>Init".
    virtual void raiseOpeningHook();

    // The window's own checks of one field after CheckField: set errorCode
    // (99 or a negative code with a message of its own) to refuse the value.
    virtual void checkFieldRules(const FieldSpec& field, QWidget* control, int& errorCode, QString& message);
    // The whole-record rules after every field passed; show their own error.
    virtual bool checkRecord() { return true; }
    // Defaults of a new record, set by Clear.
    virtual void setDefaults() {}
    // The greatest stored key (under the row filter), read again by each Clear
    // (and after a save) for its proposal, kept while records are shown; empty
    // when there is none or it could not be read.
    QString greatestKey();
    // The record ShowData loads for the key typed: the table's row(s) with
    // that key (and the row filter), the first one read.
    virtual db::Recordset readRecord(const QString& key);
    // The key condition with the row filter, for statements on the window's table.
    QString keyCondition() const;
    // The loaded record's unbound values and grids.
    virtual void fillUnbound(const db::Recordset& record) { Q_UNUSED(record) }
    // Unbound columns of the row being saved, and dependent rows after it.
    virtual void saveUnbound(db::Recordset& record) { Q_UNUSED(record) }
    virtual void saveDependentRows(const QString& key) { Q_UNUSED(key) }
    // Reference checks before a delete; false (with its own message) refuses it.
    virtual bool canDelete(const QString& key) { Q_UNUSED(key) return true; }
    virtual void deleteDependentRows(const QString& key) { Q_UNUSED(key) }
    // The follow-up of an accepted field other than the key field.
    virtual void followUp(const QString& controlKey) { Q_UNUSED(controlKey) }
    // A command of the window this one is linked to.
    virtual void linkedCommand(const QString& command, const Value& argument) { Q_UNUSED(command) Q_UNUSED(argument) }
    // The list of a field: its field table's list (see FieldListOpener.h), after
    // which a Tab validates what was written; F6: the next page.
    virtual void browseField(QWidget* control, int row, int col);
    virtual void showNextPage() { pages_->showNext(); }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setUp();
    // Clear without reading the stored codes again.
    void emptyFields();
    void watchFields();
    // Validates a field being left; false when it was refused and took the focus back.
    bool fieldFocusOut(QWidget* field);
    bool fieldKeyPress(QWidget* field, QKeyEvent* event);
    QString keyText();
    void refreshKeyList();
    // Makes the record of that key the current row of the key list, from which the move buttons start.
    void positionKeyList(const Value& key);
    void setCaptionSuffix(const QString& suffix);
    void focusAfterKey();
    // The texts of the fields the user types into, by control key: every
    // field but the key, the description panels and the page list.
    using FieldTexts = QMap<QString, QString>;
    FieldTexts fieldTexts();
    // Whether the fields differ from the new record as Clear left it, or from the stored record as shown.
    bool holdsTypedWork();
    // True when nothing typed on the record shown would be lost, or the user
    // agreed to drop it: asked before "&Pulisci" empties the window and before it closes.
    bool typedWorkDropAsked();
    // Whether the window is as its last save emptied it: nothing typed since, the key as proposed.
    bool untouchedSinceSave();
    // The stored record shown from now on: its key and its fields as they stand.
    void holdShownRecord();
    // What finishing the key `key` does to what was typed, whichever way the
    // key came (typed, a move button, a caller opening the window on a code):
    // Load when nothing was typed, or the user agreed to load the stored
    // record over it; Keep when a new record holds it and no record holds the
    // key (what was typed stays, under that key); Stop when the user declined,
    // or the record could not be read.
    enum class KeyFinish { Load, Keep, Stop };
    KeyFinish finishOverTypedWork(const QString& key);
    void keepTypedUnder(const QString& key);
    // "..." beside the key field.
    void addKeyListButton();
    void showStoredState(bool stored);

    db::Connection& connection_;
    RecordFormSetup setup_;
    QString userName_;
    QGridLayout* fieldLayout_ = nullptr;
    QWidget* body_ = nullptr;
    QHBoxLayout* buttonRow_ = nullptr;
    std::vector<QPointer<QPushButton>> storedRecordButtons_;
    FormPages* pages_;
    db::Recordset keyList_;
    bool loading_ = false;
    bool guardingFocus_ = false;
    int validationState_ = FillEditing;
    bool newRecord_ = true;
    int lastKeyDown_ = 0;
    std::optional<QString> greatestKey_;
    FieldTexts clearedTexts_;   // the fields as Clear left them, before anything was typed
    QString clearedKey_;        // and the key
    bool emptiedBySave_ = false;  // Clear came after a save
    QString declinedKey_;       // the stored code the user chose not to load over the new record
    QString shownKey_;          // the stored record shown: its key
    FieldTexts shownTexts_;     // and its fields as shown or saved
    // A stored record loaded over typed data as the focus went to a button, for
    // that press, and its fields as loaded.
    LoadForPress loadedForPress_;
    FieldTexts loadedTexts_;
};

}  // namespace velmarp::forms
