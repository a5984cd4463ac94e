#pragma once
// A data window whose fields come from a field table but that edits no list
// of keyed records: the company data and parameters (one row), the users
// editor. It runs each field's check when the user leaves it (CheckField by
// the table, the window's own rules, then Lookup with the field's format and
// look-up) and keeps a refused field focused; Enter moves on as Tab does, the
// list key opens the field's list and F6 the next page. The window loads and saves its own record.
// A window that shows a stored record by its key names its key fields and
// holds the record it shows (its keys as loaded, or as proposed for a new
// one); its save and delete ask keysMatchShownRecord first, so that they act
// on that record only, whatever was typed or pressed in between.

#include <QDialog>
#include <functional>
#include <QMap>
#include <QStringList>

class QGridLayout;
class QListWidget;
class QStackedWidget;

#include "forms/DataForm.h"
#include "forms/FieldTable.h"
#include "forms/FormBuilder.h"
#include "forms/FormPages.h"
#include "forms/LoadForPress.h"

namespace velmarp::forms {

class FieldTableForm : public QDialog, public DataForm {
    Q_OBJECT
public:
    FieldTableForm(FieldTable fields, QWidget* parent = nullptr);

    bool Validate(int mode, QWidget* control, int row = -1, int col = -1) override;
    void Lookup(QWidget* control, int& errorCode, int row = -1, int col = -1) override;
    void Exec(const QString& name, const Value& argument = Value(), int col = -1) override;
    void Browse(QWidget* control, int row = -1, int col = -1) override;
    void Clear() override {}
    bool Delete() override { return false; }

    QWidget* control(const QString& key);
    QString text(const QString& key);
    void setText(const QString& key, const QString& text);
    const FieldTable& fields() const { return fields_; }
    bool isLoading() const { return loading_; }
    int lastKeyDown() const { return lastKeyDown_; }

    // The side list of the pages, the item shown (its row) and its page number.
    QListWidget* sideList() { return pages_->sideList(); }
    void showSideItem(int row) { pages_->showItem(row); }
    int shownPage() const { return pages_->shownPage(); }
    FormPages& pages() { return *pages_; }

    // The key of the record shown, in the key field given, as it was loaded
    // or proposed; whether that record is stored (false: a new one, or none).
    QString shownKey(const QString& keyField) const { return shownKeys_.value(keyField); }
    bool shownRecordStored() const { return shownStored_; }
    // True when the key fields hold the keys of the record shown. Otherwise a
    // key typed over them is finished as leaving its field finishes it (its
    // record loaded, a new one proposed, or the key refused with the cursor
    // left in it) and false is answered: the save or delete asked for does not
    // happen, and the user sees what a next one would act on.
    bool keysMatchShownRecord();
    // Esc leaves the window as closing it does: asked first over typed work.
    void reject() override;

protected:
    // The fields that hold the key of the record the window shows, in order.
    void setKeyFields(const QStringList& keys) { keyFields_ = keys; }
    // After a record was loaded, proposed as new, saved or the window emptied:
    // the key fields as they stand name the record shown from now on, and the
    // other fields are as shown (unless `typedWorkKept`: what was typed stays
    // the user's typed work).
    void holdShownRecord(bool stored, bool typedWorkKept = false);
    // Finishes a key field as leaving it does; the window's own way when
    // its check alone does not load the record.
    virtual void finishKeyField(QWidget* field);
    // Whether the window shows a new record (by default: not a stored one).
    virtual bool showsNewRecord() { return !shownStored_; }
    // A window of records: closing it, or emptying it by "&Pulisci", drops the
    // work typed on the record shown only when the user says so (asked under `title`).
    void askBeforeDroppingTypedWork(const QString& title) { leavingTitle_ = title; }
    // True when nothing typed would be lost, or the user agreed to drop it.
    bool typedWorkDropAsked();
    // The fields (the key fields aside) as they stand are the record shown
    // from now on, its keys unchanged: an emptied record under the same keys.
    void holdShownFields() { shownTexts_ = typedTexts(); }
    // Whether the fields (the key fields and the description panels aside)
    // differ from what the window showed when it last held its record.
    bool holdsTypedWork();
    // What finishing the key `key`, typed into `field` (or put there by a
    // move, a list or a caller), does to the work typed on the record shown.
    // Over a new record: Load when nothing was typed, or the user agrees to
    // load the stored record over it; Keep when no record holds the key
    // (`stored` reads whether one does): the typed work stays, under that key
    // (see keepTypedUnderKeys); Stop when the user keeps the typed work, or
    // the read failed: the key stays typed, the cursor in `field`, and the
    // save asked for with that key stops without a second word. Over changes
    // to a stored record: Load when the user agrees to drop them; Shown when
    // the keys still name that record (nothing to load: the changes stay);
    // Stop when the user keeps them: the keys name that record again, the
    // cursor in `field`.
    enum class OverTypedWork { Load, Keep, Stop, Shown };
    OverTypedWork finishOverTypedWork(QWidget* field, const QString& key, const std::function<bool()>& stored,
                                      const QString& title);
    // The new record shown takes the keys as they stand, with what was typed for it.
    void keepTypedUnderKeys();
    // After a move or a caller's key the user declined: the key fields show
    // the record shown again; false when no key was declined.
    bool restoreDeclinedKeys();
    // True once after a stored record was loaded over typed work as the focus
    // went to a button (the key left for that very press), within that press
    // and nothing typed since: that press shows the record, the save stops there.
    bool loadedForThePress();
    // Whether the record shown may be written under its key: a stored one
    // always; a new one while no record holds `key` (`taken` reads whether one
    // does now). Taken meanwhile, the user is told with the cursor in
    // `field`; a read that fails is shown under `title`. False: nothing is written.
    bool newKeyIsFree(const std::function<bool()>& taken, const QString& key, QWidget* field, const QString& title);

    // The window's own check of a field after CheckField: set errorCode (99 or
    // a negative code with a message) to refuse the value.
    virtual void checkFieldRules(const FieldSpec& field, QWidget* control, int& errorCode, QString& message) {
        Q_UNUSED(field) Q_UNUSED(control) Q_UNUSED(errorCode) Q_UNUSED(message)
    }
    // The list key (or a double click) on a field: by default the field's own
    // list of the table, the chosen value going into the field and a Tab following.
    virtual void browseField(QWidget* control);
    // After a value chosen from the control's list: checked and decoded, then the next field.
    void followListChoice(QWidget* control);
    // F6: the next item of the side list, wrapping to the first.
    virtual void showNextPage() { pages_->showNext(); }

    // Pages chosen from the side list (see FormPages); the item's text goes to the title strip.
    QWidget* titleStrip(const QString& caption) { return pages_->titleBand(caption); }
    QStackedWidget* pageStack() { return pages_->stack(); }
    QWidget* page(int number) { return pages_->page(number); }
    void addSideItem(int number, const QString& text) { pages_->addItem(number, text); }

    // Creates the fields of the rows in the layout; keys joined by "|" share a line.
    void addFields(const QStringList& rows, const QString& source, QWidget* page, QGridLayout* layout) {
        AddFieldRows(fields_, rows, source, page, layout);
    }
    // Starts watching the fields for focus and keys (after they were all created).
    void watchFields();

    // Whether the whole-record check (DataOK) also tests that codes exist;
    // otherwise only leaving a field does.
    void setLookUpOnWholeCheck(bool on) { lookUpOnWholeCheck_ = on; }
    // Whether Enter in a one-line field moves to the next field, as Tab does
    // (as in every data window, unless the window says otherwise).
    void setEnterAsTab(bool on) { enterAsTab_ = on; }
    // Set while the record is loaded: nothing is checked.
    void setLoading(bool on) { loading_ = on; }
    // The validation state the look-ups fill in (FillEditing ...).
    void setValidationState(int state) { validationState_ = state; }
    int validationState() const { return validationState_; }

    // Every field checked as the whole record is (ValidateForm), codes tested but not filled.
    bool validateAll();
    // Closing stops the checks and marks the window unloaded; refused while a
    // field's lookup list is open, so that the window never closes under it,
    // and when the user keeps the typed work (see askBeforeDroppingTypedWork).
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OverTypedWork finishOverChanges(QWidget* field, const QString& title);
    // Loaded as the user agreed: for the press of the button that has the focus, when one has it.
    OverTypedWork loadedOverTypedWork();
    bool fieldFocusOut(QWidget* field);
    QStringList typedTexts();

    FieldTable fields_;
    FormPages* pages_;
    QStringList keyFields_;
    QMap<QString, QString> shownKeys_;  // by key field
    bool shownStored_ = false;
    QStringList shownTexts_;  // the other fields as the record was shown
    QString declinedKey_;     // the stored key the user chose not to load over the new record's typed work
    QString leavingTitle_;    // see askBeforeDroppingTypedWork
    LoadForPress loadedForPress_;  // see loadedForThePress
    bool loading_ = false;
    bool guardingFocus_ = false;
    bool listOpen_ = false;  // a field's lookup list is open: the window does not close under it
    bool lookUpOnWholeCheck_ = false;
    bool enterAsTab_ = true;
    int validationState_ = FillEditing;
    int lastKeyDown_ = 0;
};

}  // namespace velmarp::forms
