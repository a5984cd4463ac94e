/*
 * Runs a dialog whose inputs come from a field table, checking fields as the focus leaves them and
 * asking before typed work is dropped. watchFields hooks the inputs to eventFilter; from there a
 * lost focus goes through fieldFocusOut to Validate, and the list key or a double click goes to
 * Browse. holdShownRecord notes the keys and texts of the record shown, and the save and close
 * guards compare the controls with them. Fields must exist before watchFields runs, and key fields
 * must be named before holdShownRecord. The flags loading_, guardingFocus_ and listOpen_ hold back
 * checks or closing while another step is under way.
 */
#include "forms/FieldTableForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "dialogs/SessionServices.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FieldFinishing.h"
#include "forms/FieldListOpener.h"
#include "forms/FieldLooks.h"
#include "forms/FieldSpecLookup.h"
#include "forms/FormControls.h"
#include "forms/FormKeys.h"
#include "forms/TypedWorkQuestions.h"

namespace velmarp::forms {

namespace {

// Kinds left to the default, such as a list box, get no event filter and do not count as typed
// work.
bool isInput(const QWidget* w) {
    switch (KindOf(w)) {
    case ControlKind::TextBox:
    case ControlKind::MaskedBox:
    case ControlKind::ComboBox:
    case ControlKind::CheckBox:
    case ControlKind::OptionButton:
    case ControlKind::DateTimePicker: return true;
    default: return false;
    }
}

}  // namespace

FieldTableForm::FieldTableForm(FieldTable fields, QWidget* parent)
    : QDialog(parent), fields_(std::move(fields)), pages_(new FormPages(this)) {}

QWidget* FieldTableForm::control(const QString& key) {
    QWidget* found = nullptr;
    FindControl(this, key, found);
    return found;
}

QString FieldTableForm::text(const QString& key) { return DisplayText(ControlValue(control(key))); }

void FieldTableForm::setText(const QString& key, const QString& text) { SetControlText(control(key), text); }

void FieldTableForm::watchFields() {
    // A button that opens a field's list is pressed by itself, never by Enter in a field, and
    // reached by the mouse only: Tab or Enter in its field goes on to the next field, checking it.
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        if (b->text() != QLatin1String("...")) continue;
        if (auto* push = qobject_cast<QPushButton*>(b)) push->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    for (QWidget* w : FormControlsOf(this)) {
        if (!isInput(w)) continue;
        w->installEventFilter(this);
        // A double click in an editable combo box lands on its inner line edit, so that is watched
        // too; eventFilter maps it back to the combo box through parentWidget.
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
    }
}

// The steps run from cheap to costly and stop at the first error: the standard check, the window's
// own rules, then the look-up. A control with no row in the table passes, and so does everything
// while a record is loading.
bool FieldTableForm::Validate(int mode, QWidget* control, int row, int col) {
    if (loading_) return true;
    // A row of -1 means the control stands alone, so col is then left out of the key.
    const FieldSpec* field = FindField(fields_, ControlKey(control, row == -1 ? -1 : col));
    if (!field) return true;
    int code = FieldValid;
    QString message;
    // An empty required field is reported when the record is confirmed, not as the user moves through it.
    const bool required = field->required && mode != ValidateField;
    // A negative check means the table sets no standard check, so the required test must be made
    // here.
    if (field->check >= 0) CheckField(control, field->check, field->maxLength, required, code, row, col);
    else if (required && DisplayText(ControlValue(control)).trimmed().isEmpty()) code = FieldRequired;
    if (code == FieldValid) checkFieldRules(*field, control, code, message);
    // Look-ups run on leaving a field; the whole-record check runs them only when the window asked
    // for it.
    if (code == FieldValid && (mode == ValidateField || lookUpOnWholeCheck_)) Lookup(control, code, row, col);
    return ShowFieldError(code, message, control, mode);
}

// With no row in the table errorCode stays as the caller set it. validationState_ is FillChecking
// during validateAll and tells the look-up which kind of pass this is.
void FieldTableForm::Lookup(QWidget* control, int& errorCode, int row, int col) {
    const FieldSpec* field = FindField(fields_, ControlKey(control, row == -1 ? -1 : col));
    if (field) LookUpFieldSpec(*field, validationState_, control, errorCode, row, col);
}

void FieldTableForm::Exec(const QString&, const Value&, int) {}

void FieldTableForm::Browse(QWidget* control, int, int) { browseField(control); }

void FieldTableForm::browseField(QWidget* control) {
    const FieldSpec* field = FindField(fields_, ControlKey(control));
    if (!field || !field->list.isSet()) return;
    // A copy, because an empty target is filled in with the field's own key and the table must
    // stay unchanged.
    FieldList list = field->list;
    if (list.targets.isEmpty()) list.targets = field->key;
    listOpen_ = true;
    const bool chosen = OpenFieldList(control, list);
    listOpen_ = false;
    if (chosen) followListChoice(control);
}

// The value is validated here explicitly, so the guard stops the focus change that follows from
// checking the same field again through fieldFocusOut.
void FieldTableForm::followListChoice(QWidget* control) {
    guardingFocus_ = true;
    FollowListChoice(this, control, [&] { return Validate(ValidateField, control); });
    guardingFocus_ = false;
}

void FieldTableForm::holdShownRecord(bool stored, bool typedWorkKept) {
    keepTypedUnderKeys();
    shownStored_ = stored;
    if (!typedWorkKept) holdShownFields();
}

// Texts are listed by position in table order, so two lists compare properly only while the key
// fields stay the same.
QStringList FieldTableForm::typedTexts() {
    QStringList texts;
    for (const FieldSpec& field : fields_) {
        if (ShowsOnly(field.widget) || keyFields_.contains(field.key)) continue;
        if (QWidget* w = control(field.key); w && isInput(w)) texts << DisplayText(ControlValue(w));
    }
    return texts;
}

// Until holdShownFields has run shownTexts_ is an empty list, so two blank inputs, giving two
// empty texts, already count as typed work.
bool FieldTableForm::holdsTypedWork() { return typedTexts() != shownTexts_; }

FieldTableForm::OverTypedWork FieldTableForm::finishOverTypedWork(QWidget* field, const QString& key,
                                                                  const std::function<bool()>& stored,
                                                                  const QString& title) {
    // The stored() read comes after these tests, so it is made only for a key typed over unsaved
    // work on a new record.
    if (key.isEmpty() || !holdsTypedWork()) return OverTypedWork::Load;
    if (!showsNewRecord()) return finishOverChanges(field, title);
    bool isStored = false;
    try {
        isStored = stored();
    } catch (const std::exception& e) {
        MngError(e, title);
        field->setFocus(Qt::OtherFocusReason);
        // A failed read leaves it unknown whether the key is taken, so the typed work is neither
        // replaced nor moved under that key.
        return OverTypedWork::Stop;
    }
    if (!isStored) return OverTypedWork::Keep;
    if (AskLoadOverNewRecord(key, title)) return loadedOverTypedWork();
    // Remembered so that keysMatchShownRecord can stop the next save without asking the same
    // question again.
    declinedKey_ = key;
    field->setFocus(Qt::OtherFocusReason);
    return OverTypedWork::Stop;
}

FieldTableForm::OverTypedWork FieldTableForm::finishOverChanges(QWidget* field, const QString& title) {
    // shownKeys_ holds trimmed texts, so only the typed side is trimmed: "ab1 " still names the
    // record shown as "AB1".
    const bool sameRecord = std::all_of(keyFields_.begin(), keyFields_.end(), [this](const QString& key) {
        return text(key).trimmed().compare(shownKey(key), Qt::CaseInsensitive) == 0;
    });
    if (sameRecord) return OverTypedWork::Shown;
    if (AskDropRecordChanges(title)) return loadedOverTypedWork();
    for (const QString& key : keyFields_) setText(key, shownKey(key));
    field->setFocus(Qt::OtherFocusReason);
    return OverTypedWork::Stop;
}

FieldTableForm::OverTypedWork FieldTableForm::loadedOverTypedWork() {
    if (LoadForPress::focusOnButton()) loadedForPress_.hold();
    return OverTypedWork::Load;
}

void FieldTableForm::keepTypedUnderKeys() {
    shownKeys_.clear();
    for (const QString& key : keyFields_) shownKeys_.insert(key, text(key).trimmed());
}

// take() stands first so that it is called on every ask, even when typed work then makes the
// answer false.
bool FieldTableForm::loadedForThePress() { return loadedForPress_.take() && !holdsTypedWork(); }

bool FieldTableForm::restoreDeclinedKeys() {
    // The exchange clears the declined key as it is read, so a second call answers false and
    // leaves the keys alone.
    if (std::exchange(declinedKey_, QString()).isEmpty()) return false;
    for (const QString& key : keyFields_) setText(key, shownKey(key));
    return true;
}

bool FieldTableForm::keysMatchShownRecord() {
    for (const QString& key : keyFields_) {
        if (text(key).trimmed().compare(shownKey(key), Qt::CaseInsensitive) == 0) continue;
        // The stored key the user has just chosen not to load (leaving it for this very button): no second word.
        const QString declined = std::exchange(declinedKey_, QString());
        // The declined key is used up even when it differs from the one typed, so it silences one
        // attempt at most.
        if (!declined.isEmpty() && declined.compare(text(key).trimmed(), Qt::CaseInsensitive) == 0) {
            control(key)->setFocus(Qt::OtherFocusReason);
            return false;
        }
        finishKeyField(control(key));
        return false;
    }
    return true;
}

void FieldTableForm::finishKeyField(QWidget* field) { Validate(ValidateField, field); }

bool FieldTableForm::newKeyIsFree(const std::function<bool()>& taken, const QString& key, QWidget* field,
                                  const QString& title) {
    // A stored record already owns its key, so no read is needed.
    if (shownStored_) return true;
    try {
        if (!taken()) return true;
    } catch (const std::exception& e) {
        MngError(e, title);
        return false;
    }
    ShowFieldError(FieldOwnMessage,
                   QStringLiteral("Il codice %1 è già registrato: i dati non sono stati salvati. Verificare il "
                                  "codice e ripetere il salvataggio.")
                       .arg(key),
                   field, ValidateWhole);
    return false;
}

bool FieldTableForm::typedWorkDropAsked() {
    // The order matters: the question comes last, and appears only in a window that set a title,
    // is not loading and holds typed work.
    return leavingTitle_.isEmpty() || loading_ || !holdsTypedWork() || AskDropRecordChanges(leavingTitle_);
}

bool FieldTableForm::validateAll() {
    // While this state is set, each Lookup made by the whole check tests codes without filling in
    // other fields.
    validationState_ = FillChecking;
    const bool ok = ValidateForm(this);
    validationState_ = FillEditing;
    return ok;
}

void FieldTableForm::closeEvent(QCloseEvent* event) {
    if (listOpen_ || (IsLoaded && !typedWorkDropAsked())) {
        event->ignore();
        return;
    }
    // Set before the base call, which rejects the dialog: reject then does not ask a second time,
    // and focus lost while closing starts no check.
    loading_ = true;
    IsLoaded = false;
    QDialog::closeEvent(event);
}

void FieldTableForm::reject() {
    // Closing rejects too, once it was agreed to.
    if (IsLoaded && !loading_ && !typedWorkDropAsked()) return;
    QDialog::reject();
}

bool FieldTableForm::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // An inner part of a control, such as a combo box's line edit, is traced to its parent, so
    // field is what the table knows.
    QWidget* field = widget && !IsControl(widget) ? widget->parentWidget() : widget;
    if (!field) return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (widget == field) {
            SelectOnFocus(field);
            ShowHint(field->toolTip());
        }
        return false;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup is not leaving the field, so nothing is
        // checked.
        if (widget != field || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        // Answering true swallows the event, so a refused field that has the focus back does not
        // take itself for left.
        return !fieldFocusOut(field);
    }
    case QEvent::MouseButtonDblClick: {
        const FieldSpec* spec = FindField(fields_, ControlKey(field));
        if (!spec || !spec->list.isSet()) return false;
        Browse(field);
        return true;
    }
    case QEvent::KeyPress:
        lastKeyDown_ = KeyDownValue(static_cast<QKeyEvent*>(event));
        if (lastKeyDown_ == ListKey()) {
            Browse(field);
            return true;
        }
        if (lastKeyDown_ == KeyF6) {
            showNextPage();
            return true;
        }
        return ApplyFieldKeys(field, static_cast<QKeyEvent*>(event), enterAsTab_);
    default: return false;
    }
}

// True lets the focus go. Checks begin only once IsLoaded is set, and not while another check is
// running.
bool FieldTableForm::fieldFocusOut(QWidget* field) {
    if (guardingFocus_ || loading_ || !IsLoaded) return true;
    // A button that leaves or clears the window acts on the field as it stands.
    if (!FinishesFieldLeft(QApplication::focusWidget())) return true;
    // Validate may show a message and setFocus moves the focus, either of which can send a new
    // FocusOut here; the guard keeps that from starting a nested check.
    guardingFocus_ = true;
    const bool valid = Validate(ValidateField, field);
    if (!valid) field->setFocus(Qt::OtherFocusReason);
    guardingFocus_ = false;
    // If the focus ended up elsewhere despite the refusal, the event must still reach the widget,
    // so this counts as left.
    return valid || !field->hasFocus();
}

}  // namespace velmarp::forms
