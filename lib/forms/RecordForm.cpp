/*
 * Runs the entry window of one table: fields and buttons are built from the setup, and a code
 * typed in the key field goes through Validate, Lookup and Exec to ShowData, which loads its
 * record or starts a new one. The key control's tag holds the code last accepted, so a text that
 * differs from it is a code still to be looked up. newRecord_ tells a new record from a stored
 * one, and snapshots of the field texts tell whether the user has typed anything since. Confirm
 * checks with DataOK, writes with SaveData in one transaction and then empties the form. While
 * loading_ is set, the form's own changes to the fields set off no checks.
 */
#include "forms/RecordForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QStackedWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <utility>

#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/GreatestDigitCode.h"
#include "db/OperationRunner.h"
#include "db/RecordPrimitives.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/ClearForm.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FieldListOpener.h"
#include "forms/FieldSpecLookup.h"
#include "forms/FieldLooks.h"
#include "forms/FormBinders.h"
#include "forms/FormBuilder.h"
#include "forms/FormControls.h"
#include "forms/FormHooks.h"
#include "forms/FormKeys.h"
#include "forms/TypedWorkQuestions.h"
#include "forms/ZoomEditor.h"
#include "forms/WindowButtons.h"
#include "text/NextCode.h"
#include "text/ValueFormat.h"

namespace velmarp::forms {

namespace {

const char* const kCausesValidation = "CausesValidation";

// Thrown inside the save transaction to leave it, rolled back, without a box.
struct SaveStopped {};

// Qt keeps override cursors on a stack, so each one set must be restored once; the destructor does
// it on every way out of ShowData, the early return after a failed read included.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

bool IsLinkedCommand(const QString& name) {
    return name == LinkedCommand::View || name == LinkedCommand::Save || name == LinkedCommand::Show ||
           name == LinkedCommand::Clear || name == LinkedCommand::Quit;
}

bool IsInputKind(ControlKind kind) {
    switch (kind) {
    case ControlKind::TextBox:
    case ControlKind::MaskedBox:
    case ControlKind::ComboBox:
    case ControlKind::CheckBox:
    case ControlKind::OptionButton:
    case ControlKind::ListBox:
    case ControlKind::DateTimePicker: return true;
    default: return false;
    }
}

// The box line (inside the layout or one of its own) that holds the widget.
QBoxLayout* BoxHolding(QLayout* layout, QWidget* widget) {
    // Depth first through nested layouts. A widget lying directly in a grid gives null, because
    // the cast to a box layout fails, and addKeyListButton then adds no button.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget) return qobject_cast<QBoxLayout*>(layout);
        if (QLayout* inner = item->layout())
            if (QBoxLayout* found = BoxHolding(inner, widget)) return found;
    }
    return nullptr;
}

}  // namespace

RecordForm::RecordForm(db::Connection& connection, RecordFormSetup setup, QString userName, QWidget* parent)
    : QWidget(parent), connection_(connection), setup_(std::move(setup)), userName_(std::move(userName)),
      pages_(new FormPages(this)) {
    setObjectName(setup_.formName);
    setWindowTitle(setup_.title);
    auto* outer = new QVBoxLayout(this);
    // The fields scroll inside the window; the command buttons below them stay in view.
    body_ = new QWidget;
    fieldLayout_ = new QGridLayout(body_);
    if (setup_.pages.empty()) {
        if (setup_.rows.isEmpty()) BuildFields(setup_.fields, setup_.source, body_, fieldLayout_);
        else AddFieldRows(setup_.fields, setup_.rows, setup_.source, body_, fieldLayout_);
        outer->addWidget(Scrolling(body_, this), 1);
    } else {
        outer->addWidget(pages_->titleBand(setup_.title));
        AddFieldRows(setup_.fields, setup_.rows, setup_.source, body_, fieldLayout_);
        outer->addWidget(body_);
        auto* middle = new QHBoxLayout;
        middle->addWidget(pages_->sideList(), 0);
        pages_->sideList()->setMaximumWidth(170);
        middle->addWidget(pages_->stack(), 1);
        outer->addLayout(middle, 1);
        for (const RecordPage& p : setup_.pages) {
            QWidget* page = pages_->page(p.number);
            auto* layout = new QGridLayout(page);
            AddFieldRows(setup_.fields, p.rows, setup_.source, page, layout);
            // rowCount() is one past the last field row, so this empty row takes the spare height
            // and the fields stay together at the top of the page.
            layout->setRowStretch(layout->rowCount(), 1);
            pages_->addItem(p.number, p.caption);
        }
    }

    auto* buttons = new QHBoxLayout;
    buttonRow_ = buttons;
    // The index of a caption is also the direction: MoveRecord casts it to db::MoveDirection, so
    // the order here must follow that enum.
    const char* moves[] = {"|<", "<", ">", ">|"};
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = NamedButton(QString::fromLatin1(moves[i]), QStringLiteral("cmdMove"), i, this, false);
        actOnRecord(b, [this, i] { MoveRecord(i); });
        buttons->addWidget(b);
    }
    buttons->addStretch();
    QPushButton* clear = NamedButton(QStringLiteral("&Pulisci"), QStringLiteral("cmdNuovo"), {}, this, false);
    // Connected directly and not through actOnRecord: the form is about to be emptied, so a code
    // half typed in the key field need not be looked up first.
    connect(clear, &QPushButton::clicked, this, [this] {
        if (typedWorkDropAsked()) Clear();
    });
    QPushButton* del = NamedButton(QStringLiteral("E&limina"), QStringLiteral("cmdElimina"), {}, this, false);
    actOnRecord(del, [this] { Delete(); });
    enableWithStoredRecord(del);
    QPushButton* ok = NamedButton(QStringLiteral("&Conferma"), QStringLiteral("cmdConferma"), {}, this, true);
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    buttons->addWidget(clear);
    buttons->addWidget(del);
    buttons->addWidget(ok);
    outer->addLayout(buttons);
    addKeyListButton();
    // Must come after the fields are built, because watchFields walks the controls that exist when
    // it runs.
    watchFields();
}

void RecordForm::addKeyListButton() {
    QWidget* key = keyControl();
    QBoxLayout* line = key ? BoxHolding(fieldLayout_, key) : nullptr;
    if (!line) return;
    QPushButton* browse = NamedButton(QStringLiteral("..."), QStringLiteral("cmdBrowse"), {}, this, false);
    // Reached by the mouse only: Tab from the key field goes on to the next field, checking the key.
    browse->setFocusPolicy(Qt::NoFocus);
    browse->setMaximumWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    connect(browse, &QPushButton::clicked, this, [this] { Browse(keyControl()); });
    line->insertWidget(line->indexOf(key) + 1, browse);
}

void RecordForm::enableWithStoredRecord(QPushButton* button) {
    // The button takes the present state at once, so it may be registered at any time; later
    // changes reach it through showStoredState.
    storedRecordButtons_.emplace_back(button);
    button->setEnabled(!newRecord_);
}

void RecordForm::actOnRecord(QPushButton* button, std::function<void()> action) {
    // A code typed over the shown record is finished before the action runs. With 0005 shown and
    // 0007 typed, the action sees whatever 0007 brought up, not a mix of the old record and the
    // new code; a refused code cancels it.
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        if (finishTypedKey() && action) action();
    });
}

// Only a stored record can have a pending code; for a new one this is false whatever the key field
// holds. Case is ignored: with the tag A12, a12 is not pending but A13 is.
bool RecordForm::typedKeyPending() {
    return !newRecord_ && keyText().compare(ControlTag(keyControl()), Qt::CaseInsensitive) != 0;
}

bool RecordForm::finishTypedKey() {
    if (!typedKeyPending()) return true;
    // Lookup goes on to load a record only in this state; in any other it would return before Exec
    // and the typed code would stay unfinished.
    validationState_ = FillEditing;
    return Validate(ValidateField, keyControl());
}

void RecordForm::showStoredState(bool stored) {
    for (const QPointer<QPushButton>& b : storedRecordButtons_)
        if (b) b->setEnabled(stored);
}

RecordForm::~RecordForm() = default;

QWidget* RecordForm::control(const QString& key) {
    QWidget* found = nullptr;
    FindControl(this, key, found);
    return found;
}

QWidget* RecordForm::keyControl() { return control(setup_.keyField); }

QString RecordForm::keyText() { return DisplayText(ControlValue(keyControl())).trimmed(); }

void RecordForm::watchFields() {
    for (QWidget* w : FormControlsOf(this)) {
        if (!IsInputKind(KindOf(w))) continue;
        w->installEventFilter(this);
        // An editable combo box types into its own line edit.
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
    }
}

// --- opening and closing ---

void RecordForm::Init() {
    if (IsLoaded) {
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
    } else {
        setUp();
    }
    if (!codanag.isEmpty()) {
        // Taken over and emptied before any question or query, so that a later Init does not open
        // the same code a second time.
        const QString key = codanag.toUpper();
        codanag.clear();
        // Opened by a code over typed data: as for a code typed.
        switch (finishOverTypedWork(key)) {
        case KeyFinish::Stop: return;
        case KeyFinish::Keep: keepTypedUnder(key); return;
        case KeyFinish::Load:
            SetControlText(keyControl(), key);
            ShowData();
        }
    }
}

void RecordForm::setUp() {
    if (!pages_->isEmpty()) pages_->showItem(0);
    // Shown while IsLoaded is still false, so focus moves caused by opening check no field:
    // fieldFocusOut lets them pass until the flag is set.
    show();
    refreshKeyList();
    IsLoaded = true;
    raiseOpeningHook();
    Clear();
}

void RecordForm::raiseOpeningHook() {
    if (!setup_.hookPrefix.isEmpty()) RaiseFormHook(setup_.hookPrefix + QStringLiteral("Init"), this);
}

bool RecordForm::typedWorkDropAsked() {
    // The question comes last, so the user sees it only in an open, idle form that holds typed
    // work; in the other cases there is nothing to lose and the answer is yes.
    return loading_ || !IsLoaded || !holdsTypedWork() || AskDropRecordChanges(setup_.title);
}

void RecordForm::closeEvent(QCloseEvent* event) {
    if (!typedWorkDropAsked()) {
        event->ignore();
        return;
    }
    // Stays set after closing, so no field is checked while the window goes away. The next Init
    // finds IsLoaded false, runs setUp, and the Clear at its end takes the flag off again.
    loading_ = true;
    IsLoaded = false;
    keyList_.close();
    SendToLinkedForm(*this, LinkedCommand::Quit);
    emit hintChanged(QString());
    event->accept();
}

// --- fields ---

void RecordForm::checkFieldRules(const FieldSpec&, QWidget*, int&, QString&) {}

// The checks run from cheap to costly and stop at the first failure: the field's own check, the
// form's extra rules, then the lookup. A row of -1 means a control outside a grid, whose column is
// then ignored. A control with no field spec passes, while a form being loaded answers false
// without checking anything.
bool RecordForm::Validate(int mode, QWidget* control, int row, int col) {
    if (loading_) return false;
    const FieldSpec* field = FindField(setup_.fields, ControlKey(control, row == -1 ? -1 : col));
    if (!field) return true;
    int code = FieldValid;
    QString message;
    if (control == keyControl()) {
        // Formatted before the comparison below, so that equal codes written differently count as
        // the same. With a mask that pads to four digits, 7 typed over a shown 0007 does not
        // reload the record.
        if (!setup_.codeMask.isEmpty() && !keyText().isEmpty())
            SetControlText(control, FormatValue(keyText(), setup_.codeMask));
        // An empty tag is the sign that the code still has to be looked up: Lookup and Exec load a
        // record only when they find it empty.
        if (keyText().compare(ControlTag(control), Qt::CaseInsensitive) != 0) SetControlTag(control, QString());
    }
    // A negative check number means the field has no check of its own; then only a required field
    // left empty is refused.
    if (field->check >= 0) CheckField(control, field->check, field->maxLength, field->required, code, row, col);
    else if (field->required && DisplayText(ControlValue(control)).isEmpty()) code = FieldRequired;
    if (code == FieldValid) checkFieldRules(*field, control, code, message);
    if (code == FieldValid) Lookup(control, code, row, col);
    return ShowFieldError(code, message, control, mode);
}

void RecordForm::Lookup(QWidget* control, int& errorCode, int row, int col) {
    const QString key = ControlKey(control, row == -1 ? -1 : col);
    const FieldSpec* field = FindField(setup_.fields, key);
    if (!field) return;
    LookUpFieldSpec(*field, validationState_, control, errorCode, row, col);
    // While a record is being loaded or the whole form checked, a lookup goes no further than the
    // field's spec; records and follow-ups are fetched only for codes the user edits.
    if (errorCode != FieldValid || validationState_ != FillEditing) return;
    // A stored code typed over a new record holding typed data loads it only when the user says so;
    // "No" keeps the data, the cursor in the code.
    if (control != keyControl() || !ControlTag(control).isEmpty()) {
        Exec(key, row, -1);
        return;
    }
    // Both answers are taken before finishOverTypedWork, since a question box moves the focus and
    // a load replaces the typed texts.
    const bool typedOver = holdsTypedWork();
    const bool forPress = LoadForPress::focusOnButton();
    switch (finishOverTypedWork(keyText())) {
    case KeyFinish::Stop:
        // errorCode stays valid here, so the declined code is no error. With 0005 shown, 0007
        // typed and "No" answered, the key field and its tag go back to 0005 and the changes can
        // still be saved.
        if (!newRecord_) {
            // The changes stay, with the stored record they were typed on.
            SetControlText(control, shownKey_);
            SetControlTag(control, shownKey_);
            positionKeyList(Value(shownKey_));
            return;
        }
        // Over a new record the field refuses instead. The code is remembered so that DataOK and
        // MoveRecord can tell this refusal from another failure.
        declinedKey_ = keyText();
        errorCode = FieldOwnMessage;
        return;
    case KeyFinish::Keep: keepTypedUnder(keyText()); return;
    case KeyFinish::Load:
        Exec(key, row, -1);
        if (typedOver && forPress && !newRecord_) {
            // Only for a stored record that really came up. The texts are kept beside the hold so
            // that DataOK can see whether anything was changed before the press arrived.
            loadedForPress_.hold();
            loadedTexts_ = fieldTexts();
        }
    }
}

// A snapshot of what the user could have typed. The key is left out because it is followed by its
// tag, and the page list because changing page is not typed work; fields marked as display only
// are left out too, but a control without a spec counts.
RecordForm::FieldTexts RecordForm::fieldTexts() {
    FieldTexts texts;
    QWidget* key = keyControl();
    QWidget* pageList = setup_.pages.empty() ? nullptr : pages_->sideList();
    for (QWidget* w : FormControlsOf(this)) {
        if (w == key || w == pageList || !IsInputKind(KindOf(w))) continue;
        const FieldSpec* field = FindField(setup_.fields, ControlKey(w));
        if (!field || !ShowsOnly(field->widget)) texts.insert(ControlKey(w), DisplayText(ControlValue(w)));
    }
    return texts;
}

// Compared with the texts held when the form was emptied or the record shown, so a field changed
// and then put back as it was does not count as typed work.
bool RecordForm::holdsTypedWork() { return fieldTexts() != (newRecord_ ? clearedTexts_ : shownTexts_); }

// Decides what a finished code does to the data on screen. With no typed work, Load needs no
// question; over a stored record the user is asked about dropping the changes. Over a new record
// the table is read first: a code not stored there gives Keep, a stored one asks before loading.
RecordForm::KeyFinish RecordForm::finishOverTypedWork(const QString& key) {
    if (key.isEmpty() || !holdsTypedWork()) return KeyFinish::Load;
    if (!newRecord_) return AskDropRecordChanges(setup_.title) ? KeyFinish::Load : KeyFinish::Stop;
    db::Recordset stored;
    try {
        stored = readRecord(key);
    } catch (const std::exception& e) {
        MngError(e, setup_.title);
        // Without the answer from the table, loading might lose the typed data, so a failed read
        // keeps everything as it is.
        return KeyFinish::Stop;
    }
    if (stored.isEmpty()) return KeyFinish::Keep;
    return AskLoadOverNewRecord(key, setup_.title) ? KeyFinish::Load : KeyFinish::Stop;
}

void RecordForm::keepTypedUnder(const QString& key) {
    QWidget* field = keyControl();
    SetControlText(field, key);
    // Read back from the control rather than copied from the argument, so that text and tag agree
    // and the code does not look unfinished at the next check.
    SetControlTag(field, keyText());
    setWindowTitle(setup_.title + QStringLiteral(" - Inserimento"));
}

void RecordForm::Exec(const QString& name, const Value& argument, int) {
    if (IsLinkedCommand(name)) {
        linkedCommand(name, argument);
        return;
    }
    if (name.compare(setup_.keyField, Qt::CaseInsensitive) == 0) {
        // A tag already filled means the code has been dealt with, so asking for it again does not
        // reload over the user's changes.
        if (ControlTag(keyControl()).isEmpty()) ShowData();
        return;
    }
    followUp(name);
}

void RecordForm::Browse(QWidget* control, int row, int col) { browseField(control, row, col); }

void RecordForm::browseField(QWidget* control, int row, int col) {
    const FieldSpec* field = FindField(setup_.fields, ControlKey(control, row == -1 ? -1 : col));
    if (!field || !field->list.isSet()) return;
    // A copy, so that the default target can be filled in without changing the setup.
    FieldList list = field->list;
    if (list.targets.isEmpty()) list.targets = field->key;
    if (!OpenFieldList(control, list, row, col)) return;
    // Focus moves made while the chosen value is carried over must not start checks of their own;
    // the one Validate call below does the checking.
    guardingFocus_ = true;
    FollowListChoice(this, control, [&] { return Validate(ValidateField, control, row, col); });
    guardingFocus_ = false;
}

// --- records ---

void RecordForm::Clear() {
    // A new record's code counts from the codes stored now.
    greatestKey_.reset();
    emptyFields();
}

// Empties the form but keeps the greatest code already read, which is where it differs from Clear.
// It also switches loading_ off at its end, so a caller that goes on filling fields has to set it
// again, as ShowData does.
void RecordForm::emptyFields() {
    loading_ = true;
    // The fields only: the page list is a list box too.
    ClearForm(body_);
    if (!setup_.pages.empty()) ClearForm(pages_->stack());
    setWindowTitle(setup_.title);
    newRecord_ = true;
    setDefaults();
    showStoredState(false);
    SendToLinkedForm(*this, LinkedCommand::Clear);
    QWidget* key = keyControl();
    if (!setup_.codeMask.isEmpty()) SetControlText(key, NextCodeInMask(greatestKey(), setup_.codeMask));
    // The proposed code is not looked up yet: the empty tag makes leaving the key field check
    // whether it has been stored meanwhile.
    SetControlTag(key, QString());
    key->setFocus(Qt::OtherFocusReason);
    SelectOnFocus(key);
    // Taken after the defaults and the linked forms' own clearing, so that values put in by the
    // form do not count as typed by the user.
    clearedTexts_ = fieldTexts();
    clearedKey_ = keyText();
    emptiedBySave_ = false;
    declinedKey_.clear();
    loadedForPress_.end();
    loading_ = false;
}

QString RecordForm::greatestKey() {
    if (greatestKey_) return *greatestKey_;
    // Set to an empty code before the query, so that a failed read counts as done: the error is
    // shown once and not again at each proposal, until Clear or a save resets it.
    greatestKey_ = QString();
    try {
        greatestKey_ = db::GreatestDigitCode(connection_, setup_.table, setup_.keyColumn, setup_.rowFilter);
    } catch (const std::exception& e) {
        MngError(e, setup_.title);
    }
    return *greatestKey_;
}

void RecordForm::ShowData() {
    WaitCursor wait;
    // Kept aside because emptyFields writes the next proposed code over the key field. The record
    // is read before that too, so a failed read leaves the screen untouched.
    const QString key = keyText();
    db::Recordset record;
    try {
        record = readRecord(key);
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Visualizzazione dati"));
        return;
    }
    // A record shown needs no new code: the greatest code read for the last
    // proposal stays, and the codes are not read again at every record.
    emptyFields();
    loading_ = true;
    QWidget* keyField = keyControl();
    if (!record.isEmpty()) {
        record.moveFirst();
        setWindowTitle(setup_.title + QStringLiteral(" - Variazione"));
        validationState_ = FillLoading;
        newRecord_ = false;
        ShowFormData(this, record, setup_.source);
        fillUnbound(record);
        positionKeyList(db::GetFieldValue(record, setup_.keyColumn));
        SendToLinkedForm(*this, LinkedCommand::View, DisplayText(ControlValue(keyField)));
        showStoredState(true);
    } else {
        // No row under this code: the form is already emptied, so the typed code goes back in
        // place of the proposed one and the entry starts as a new record.
        newRecord_ = true;
        setWindowTitle(setup_.title + QStringLiteral(" - Inserimento"));
        SetControlText(keyField, key);
    }
    // The tag has to be set before holdShownRecord, which takes the shown key from it, and the
    // snapshot has to follow all the filling, or loaded values would pass for typed work.
    SetControlTag(keyField, keyText());
    holdShownRecord();
    focusAfterKey();
    loading_ = false;
    validationState_ = FillEditing;
    record.close();
}

// Reading, saving and deleting all use this one condition, so they address the same row within the
// form's filter. The key itself goes in as a parameter in each of them.
QString RecordForm::keyCondition() const {
    const QString key = connection_.dialect().identifier(setup_.keyColumn) + QStringLiteral(" = ?");
    return setup_.rowFilter.isEmpty() ? key : key + QStringLiteral(" AND ") + setup_.rowFilter;
}

db::Recordset RecordForm::readRecord(const QString& key) {
    // The three parts are put in by a single arg call, so a percent sign inside the filter or the
    // order is not taken for another placeholder. The load order decides which row is shown when
    // several match.
    return connection_.query(QStringLiteral("SELECT * FROM %1 WHERE %2%3")
                                 .arg(connection_.dialect().identifier(setup_.table), keyCondition(),
                                      setup_.loadOrder.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + setup_.loadOrder),
                             {Value(key)});
}

void RecordForm::focusAfterKey() {
    if (QWidget* chosen = setup_.fieldAfterKey.isEmpty() ? nullptr : control(setup_.fieldAfterKey)) {
        chosen->setFocus(Qt::OtherFocusReason);
        SelectOnFocus(chosen);
        return;
    }
    QWidget* key = keyControl();
    bool past = false;
    for (QWidget* w : FormControlsOf(this)) {
        if (w == key) {
            past = true;
            continue;
        }
        // Takes the first usable input after the key in the order FormControlsOf gives; if there
        // is none, the focus stays where it is.
        if (past && IsInputKind(KindOf(w)) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::OtherFocusReason);
            SelectOnFocus(w);
            return;
        }
    }
}

bool RecordForm::DataOK() {
    // A save writes under the stored record's own key or under a key checked
    // as new: a code typed over the record shown is finished first, and when
    // that brought another record (or a new one) the save stops there, so that
    // what is saved is what the user sees.
    if (typedKeyPending()) {
        // Copied first because finishing the code can change the tag. With 0005 shown and 0007
        // typed, loading 0007 changes the tag and stops the save; declining it brings 0005 back
        // and the save goes on under 0005.
        const QString shown = ControlTag(keyControl());
        if (!finishTypedKey() || newRecord_ || ControlTag(keyControl()).compare(shown, Qt::CaseInsensitive) != 0)
            return false;
    }
    // A new record under a stored code the user has just chosen not to load
    // (leaving the code for this very button) stops here, without a second word.
    const QString declined = std::exchange(declinedKey_, QString());
    // The remembered code has been taken out by now whatever the outcome, so one refusal stops at
    // most one save, and only while the same code is still in the field.
    if (newRecord_ && !declined.isEmpty() && declined.compare(keyText(), Qt::CaseInsensitive) == 0) {
        keyControl()->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // A stored record just loaded over typed data (leaving the code for this
    // very press) is shown, not saved: nothing was changed in it yet.
    if (loadedForPress_.take() && !newRecord_ && loadedTexts_ == fieldTexts()) {
        // take() stands first in the condition, so the hold is used up even when the record has
        // been edited since and the save goes on.
        focusAfterKey();
        return false;
    }
    // In this state Lookup checks codes without loading records, so checking the whole form does
    // not change what is about to be saved.
    validationState_ = FillChecking;
    bool ok = ValidateForm(this) && checkRecord();
    if (ok && !setup_.hookPrefix.isEmpty()) {
        const HookAnswer answer = RaiseFormHook(setup_.hookPrefix + QStringLiteral("Verify"), this);
        if (!answer.valid) {
            // An answer that names no control leaves this null, and the message is then shown
            // without a field.
            QWidget* at = answer.controlKey.isEmpty() ? nullptr : control(answer.controlKey);
            ShowFieldError(FieldOwnMessage, answer.message, at, ValidateWhole);
            ok = false;
        }
    }
    // Put back after success and failure alike; left at checking, codes typed afterwards would no
    // longer bring up their records.
    validationState_ = FillEditing;
    return ok;
}

bool RecordForm::SaveData() {
    // For a caller that has not gone through DataOK: writing now would store the shown record's
    // data under a code not looked up yet.
    if (typedKeyPending()) return false;
    const QString key = keyText();
    const QString title = QStringLiteral("Salvataggio dati");
    bool takenMeanwhile = false;
    HookAnswer veto;
    bool saved = false;
    try {
        saved = db::RunOperation(connection_, title, [&] {
            db::Recordset row = connection_.openForEdit(setup_.table, keyCondition(), {key});
            // What the table holds now decides between insert and edit. A record shown as stored
            // but deleted elsewhere in the meantime is therefore inserted again.
            if (row.isEmpty()) {
                row.addNew();
            } else if (newRecord_) {
                // Another workstation saved a record with this key since it was proposed.
                takenMeanwhile = true;
                throw SaveStopped{};
            } else {
                row.moveFirst();
                row.edit();
            }
            SaveFormData(this, row, setup_.source, true, userName_);
            saveUnbound(row);
            // The main row is written before the dependent rows, the linked forms and the hook, so
            // they find it in place; all of them run inside the same transaction, and a veto from
            // the hook undoes the lot.
            row.update();
            saveDependentRows(key);
            SendToLinkedForm(*this, LinkedCommand::Save, key);
            if (!setup_.hookPrefix.isEmpty()) {
                veto = RaiseFormHook(setup_.hookPrefix + QStringLiteral("Save"), this);
                if (!veto.valid) throw SaveStopped{};
            }
        });
    } catch (const SaveStopped&) {
        saved = false;
    }
    // Messages wait until RunOperation has been left, so the transaction is not held open while
    // the user reads them.
    if (takenMeanwhile) {
        ShowFieldError(FieldOwnMessage,
                       QStringLiteral("Il codice %1 è già stato registrato da un'altra postazione: i dati non sono "
                                      "stati salvati. Verificare il codice e ripetere il salvataggio.")
                           .arg(key),
                       keyControl(), ValidateWhole);
        return false;
    }
    if (!saved) {
        // A veto without a text stops the save silently.
        if (!veto.message.isEmpty()) ShowMessage(veto.message, title, PromptIcon::Warning);
        return false;
    }
    recordSaved(key);
    return true;
}

void RecordForm::holdShownRecord() {
    shownKey_ = ControlTag(keyControl());
    shownTexts_ = fieldTexts();
}

void RecordForm::recordSaved(const QString& key) {
    newRecord_ = false;
    // The saved code may now be the greatest, so the next proposal has to read the table again.
    greatestKey_.reset();
    showStoredState(true);
    SetControlTag(keyControl(), key);
    holdShownRecord();
    setWindowTitle(setup_.title + QStringLiteral(" - Variazione"));
    // Read again before positioning, so that a key just added is in the list and the move buttons
    // start from it.
    refreshKeyList();
    positionKeyList(Value(key));
}

bool RecordForm::Confirm() {
    if (!DataOK() || !SaveData()) return false;
    Clear();
    // Set after Clear, which resets it. From here until something is typed, untouchedSinceSave
    // holds and leaving a field checks nothing, so required fields do not complain in a form just
    // emptied.
    emptiedBySave_ = true;
    return true;
}

bool RecordForm::untouchedSinceSave() {
    return emptiedBySave_ && newRecord_ && ControlTag(keyControl()).isEmpty() && keyText() == clearedKey_ &&
           fieldTexts() == clearedTexts_;
}

bool RecordForm::Delete() {
    // Taken from the tag and not from the text: the record deleted is the one loaded, even if
    // something else now stands in the key field.
    const QString key = ControlTag(keyControl());
    if (key.isEmpty() || newRecord_) return false;
    const QString title = QStringLiteral("Eliminazione dati");
    if (!AskYesNo(QStringLiteral("Eliminare il record %1?").arg(key), title)) return false;
    if (!canDelete(key)) return false;
    const bool deleted = db::RunOperation(connection_, title, [&] {
        // Dependent rows go first, so none is left pointing at a missing record; both deletes
        // share one transaction, and a failure leaves the record shown and the form as it was.
        deleteDependentRows(key);
        const db::Dialect& d = connection_.dialect();
        connection_.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(d.identifier(setup_.table), keyCondition()),
                            {Value(key)});
    });
    if (!deleted) return false;
    recordDeleted();
    return true;
}

void RecordForm::recordDeleted() {
    refreshKeyList();
    Clear();
}

void RecordForm::refreshKeyList() {
    try {
        const db::Dialect& d = connection_.dialect();
        keyList_ = connection_.query(
            QStringLiteral("SELECT DISTINCT %1 FROM %2%3 ORDER BY %1")
                .arg(d.identifier(setup_.keyColumn), d.identifier(setup_.table),
                     setup_.rowFilter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + setup_.rowFilter));
    } catch (const std::exception& e) {
        // A closed list makes positionKeyList return at once, so a failed read does not bring a
        // second error from there.
        keyList_.close();
        MngError(e, setup_.title);
    }
}

void RecordForm::positionKeyList(const Value& key) {
    if (!keyList_.isOpen()) return;
    // A key another workstation added since the list was read: the list is read again.
    try {
        if (!keyList_.find(setup_.keyColumn, key)) db::FindRecord(keyList_, setup_.keyColumn, key);
    } catch (const std::exception& e) {
        MngError(e, setup_.title);
    }
}

void RecordForm::MoveRecord(int direction) {
    const std::vector<Value> keys =
        db::MoveRecord(db::MoveDirection(direction), keyList_, QStringList{setup_.keyColumn});
    if (keys.empty() || DisplayText(keys.front()).isEmpty()) return;
    QWidget* key = keyControl();
    // Both are kept because Validate empties the tag when the code changes; restoring the text
    // alone would lose the state of a code already accepted.
    const QString before = keyText(), beforeTag = ControlTag(key);
    // The key moved to is treated like a typed one, so the same path loads it and asks about typed
    // work first.
    SetControlText(key, DisplayText(keys.front()));
    // Declined over a new record's typed data, the move does not happen: its own code stays.
    if (!Validate(ValidateField, key) && newRecord_ && !declinedKey_.isEmpty()) {
        SetControlText(key, before);
        SetControlTag(key, beforeTag);
        // The refusal was about the move and not about a save, so it must not stop the next
        // Confirm.
        declinedKey_.clear();
    }
}

// --- keys and focus ---

bool RecordForm::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // For the line edit inside an editable combo box the field is the combo box around it; a
    // control stands for itself.
    QWidget* field = widget && !IsControl(widget) ? widget->parentWidget() : widget;
    if (!field) return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (widget == field) {
            SelectOnFocus(field);
            emit hintChanged(field->toolTip());
        }
        return false;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup, such as a combo box's list, does not
        // count as leaving the field, so nothing is checked then.
        if (widget != field || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        // A refused field took the focus back: it never saw itself lose it.
        return !fieldFocusOut(field);
    }
    case QEvent::KeyPress: return fieldKeyPress(field, static_cast<QKeyEvent*>(event));
    default: return false;
    }
}

bool RecordForm::fieldFocusOut(QWidget* field) {
    // A window emptied by its save checks nothing until the user types into it.
    if (guardingFocus_ || loading_ || !IsLoaded || untouchedSinceSave()) return true;
    // Qt already names the new focus widget when FocusOut arrives, so the destination can be
    // asked. One whose property is set to false lets the field go unchecked; one without the
    // property does not.
    QWidget* next = QApplication::focusWidget();
    if (next && next->property(kCausesValidation).isValid() && !next->property(kCausesValidation).toBool())
        return true;
    // Guards against checks within the check: an error box or the focus put back below sends
    // further FocusOut events, which pass unchecked while this is set.
    guardingFocus_ = true;
    const bool valid = Validate(ValidateField, field);
    if (!valid) field->setFocus(Qt::OtherFocusReason);
    guardingFocus_ = false;
    // False, which makes the filter swallow the event, only if the field really has the focus
    // again; when it went elsewhere the field must see itself lose it.
    return valid || !field->hasFocus();
}

bool RecordForm::fieldKeyPress(QWidget* field, QKeyEvent* event) {
    // Recorded before anything else, so it holds the latest key even when that key is used up here
    // and goes no further.
    lastKeyDown_ = KeyDownValue(event);
    if (lastKeyDown_ == ListKey()) {
        Browse(field);
        return true;
    }
    if (lastKeyDown_ == KeyF6) {
        showNextPage();
        return true;
    }
    if (lastKeyDown_ == KeyF10 && setup_.zoomOnF10) {
        SetGridEditLock();
        return true;
    }
    // Keys not taken above are left to the common field keys, whose answer decides whether the
    // control still gets the event.
    return ApplyFieldKeys(field, event);
}

}  // namespace velmarp::forms
