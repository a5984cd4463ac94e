/*
 * Edits the rows of GruppiMerceologici, where a row with an empty Linea is the group itself and
 * the others are its lines. A code typed in either key field passes through Lookup, which may hand
 * over to ShowData to load the stored row or open a new one. Clear, ShowData and SaveData keep
 * newRow_ and the base class's record of the shown keys in step with the screen. SaveData and
 * Delete take their keys from that record and refuse when the typed codes no longer match it.
 * Confirm chains DataOK, SaveData and Clean.
 */
#include "windows/frmGrMer.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "ProgramHost.h"
#include "RecordRights.h"
#include "call/cReport.h"
#include "catalogue/GroupStore.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/ClearForm.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldListOpener.h"
#include "forms/FieldLooks.h"
#include "forms/FormBinders.h"
#include "forms/FormControls.h"
#include "forms/ValidationCodes.h"
#include "lookup/ReportFileLookup.h"
#include "tables/CodedItems.h"
#include "windows/CommandButtons.h"
#include "windows/FieldSpecs.h"
#include "windows/WindowOpening.h"

namespace velmarp::registries {

using namespace forms;

namespace {

const QString kTitle = QStringLiteral("Gruppi merceologici");
// Ties the fields added in buildWindow to the SaveFormData call in SaveData; both have to pass the
// same name.
const QString kSource = QStringLiteral("grmer");
const QString kRightsKey = QStringLiteral("magazzino\\grmer");


// The line code is not mandatory, because leaving it empty addresses the group's own row;
// checkFieldRules asks for the line description once a line code is present. The column names
// given here are also what ShowData uses to read a row back into the fields.
FieldTable groupFields() {
    return {
        TextField("txt(0)", "Codice gruppo", 4, "Gruppo", ">").mandatory(),
        TextField("txt(1)", "Descrizione", 40, "DesGruppo").mandatory(),
        TextField("txt(2)", "Codice sottogruppo", 4, "Linea", ">"),
        TextField("txt(3)", "Descrizione", 40, "DesLinea"),
        AccountField("txt(19)", "Conto di costo predefinito", "ContoCosto", "pnl(8)"),
        PanelField("pnl(8)"),
        AccountField("txt(37)", "Conto vendite predefinito", "ContoRic", "pnl(13)"),
        PanelField("pnl(13)"),
    };
}

}  // namespace

frmGrMer::frmGrMer(db::Connection& company, QWidget* parent) : FieldTableForm(groupFields(), parent), company_(company) {
    setObjectName(QStringLiteral("frmGrMer"));
    setWindowTitle(kTitle);
    // The key has two parts, group and line. The shownKey calls in SaveData, Clean and Delete ask
    // for these same two fields.
    setKeyFields({QStringLiteral("txt(0)"), QStringLiteral("txt(2)")});
    buildWindow();
}

// Names combine the base name and index given to NamedButton, as in cmd(3) for the delete button.
// An unknown name gives null.
QPushButton* frmGrMer::button(const QString& name) { return findChild<QPushButton*>(name); }

// Trimmed and upper-cased, as line() does for its field, so " ab" and "AB" address the same group.
QString frmGrMer::group() { return text(QStringLiteral("txt(0)")).trimmed().toUpper(); }
QString frmGrMer::line() { return text(QStringLiteral("txt(2)")).trimmed().toUpper(); }

// The button indexes do not follow the order on screen: delete is cmd(3) although it stands after
// print, cmd(4). Clear and ShowData reach it by that index, so renumbering must be done there too.
void frmGrMer::buildWindow() {
    auto* outer = new QVBoxLayout(this);
    auto* groupFrame = new QGroupBox(QStringLiteral("Gruppo"), this);
    auto* groupLayout = new QGridLayout(groupFrame);
    addFields({"txt(0)", "txt(1)"}, kSource, groupFrame, groupLayout);
    auto* listGroup = NamedButton(QStringLiteral("..."), QStringLiteral("cmdList"), 0, groupFrame, false);
    // columnCount() is read after the fields are in place, which puts the button in the next free
    // column of the first row, beside the code it lists.
    groupLayout->addWidget(listGroup, 0, groupLayout->columnCount());
    lock_ = new QCheckBox(QStringLiteral("Blocca codice di gruppo"), groupFrame);
    SetControlName(lock_, QStringLiteral("chk"));
    groupLayout->addWidget(lock_, groupLayout->rowCount(), 0, 1, 2);
    outer->addWidget(groupFrame);
    auto* lineFrame = new QGroupBox(QStringLiteral("Sottogruppo"), this);
    auto* lineLayout = new QGridLayout(lineFrame);
    addFields({"txt(2)", "txt(3)", "txt(19)|pnl(8)", "txt(37)|pnl(13)"}, kSource, lineFrame, lineLayout);
    auto* listLine = NamedButton(QStringLiteral("..."), QStringLiteral("cmdList"), 1, lineFrame, false);
    lineLayout->addWidget(listLine, 0, lineLayout->columnCount());
    outer->addWidget(lineFrame);
    connect(listGroup, &QPushButton::clicked, this, [this] { Browse(control(QStringLiteral("txt(0)"))); });
    connect(listLine, &QPushButton::clicked, this, [this] { Browse(control(QStringLiteral("txt(2)"))); });

    auto* buttons = new QHBoxLayout;
    QPushButton* ok = NamedButton(QStringLiteral("&Conferma"), QStringLiteral("cmd"), 0, this, true);
    QPushButton* clear = NamedButton(QStringLiteral("&Pulisci"), QStringLiteral("cmd"), 1, this, false);
    QPushButton* print = NamedButton(QStringLiteral("&Stampa"), QStringLiteral("cmd"), 4, this, true);
    QPushButton* del = NamedButton(QStringLiteral("E&limina"), QStringLiteral("cmd"), 3, this, true);
    QPushButton* quit = NamedButton(QStringLiteral("&Esci"), QStringLiteral("cmd"), 99, this, false);
    for (QPushButton* b : {ok, clear, print}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(del);
    buttons->addWidget(quit);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    // The question about unsaved typing belongs to the button; Confirm calls Clean directly, its
    // data having just been saved.
    connect(clear, &QPushButton::clicked, this, [this] {
        if (typedWorkDropAsked()) Clean();
    });
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
    // A refused or failed deletion leaves the record on screen. Clear(0) is used rather than
    // Clean, so the group goes from the screen even while its code is locked.
    connect(del, &QPushButton::clicked, this, [this] {
        if (Delete()) Clear(0);
    });
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    watchFields();
    askBeforeDroppingTypedWork(kTitle);
    resize(620, 330);
}

// When ShowOrBringForward returns false the clearing is skipped, and whatever is on screen stays.
void frmGrMer::Init() {
    if (!ShowOrBringForward(*this)) return;
    Clear(0);
}

// Covers the line code and its description but not the two accounts, which a group's own row has
// as well.
void frmGrMer::enableLine(bool on) {
    for (const char* key : {"txt(2)", "txt(3)"}) SetLocked(control(QString::fromLatin1(key)), !on);
}

// Mode 1 empties the line code and description and keeps the group and the two accounts, ready for
// the next line; other modes empty the whole form. Either way the form ends as a new row with
// delete disabled until ShowData finds a stored one.
void frmGrMer::Clear(int mode) {
    // Lookup returns early while loading is on, so the changes of text and focus made here do not
    // start a load.
    setLoading(true);
    enableLine(true);
    if (mode == 1) {
        setText(QStringLiteral("txt(2)"), QString());
        setText(QStringLiteral("txt(3)"), QString());
        control(QStringLiteral("txt(2)"))->setFocus(Qt::OtherFocusReason);
    } else {
        // ClearForm works on the whole form, the lock box included, so the tick is read before and
        // put back after; otherwise the lock would not outlast one clearing.
        const bool locked = lock_->isChecked();
        ClearForm(this);
        lock_->setChecked(locked);
        control(QStringLiteral("txt(0)"))->setFocus(Qt::OtherFocusReason);
    }
    newRow_ = true;
    setWindowTitle(kTitle);
    button(QStringLiteral("cmd(3)"))->setEnabled(false);
    // A group kept while its lines are entered stays the group shown, as stored.
    holdShownRecord(mode == 1 && !group().isEmpty());
    setLoading(false);
}

void frmGrMer::ShowData(int mode) {
    // Both codes are taken before anything is cleared, because Clear(0) below empties the fields
    // they come from and a new group's code has to be written back.
    const QString g = group();
    const QString l = line();
    if (mode == 1 && l.isEmpty()) return;
    std::optional<ItemValues> row;
    try {
        // The row is read before the screen is touched, so a failed read leaves the form as it
        // was. In mode 0 the empty line code selects the group's own row.
        row = ReadGroupRow(company_, g, mode == 1 ? l : QString());
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Visualizzazione dati"));
        return;
    }
    setLoading(true);
    if (mode == 1) {
        // A new line starts with the group's accounts on screen.
        setText(QStringLiteral("txt(3)"), QString());
    } else {
        Clear(0);
        // Clear(0) ends by switching loading off, so it has to be switched on again for the
        // filling that follows.
        setLoading(true);
    }
    if (!row) {
        newRow_ = true;
        if (mode == 1) {
            setWindowTitle(kTitle + QStringLiteral(" - Inserimento nuova linea"));
            setText(QStringLiteral("txt(2)"), l);
            control(QStringLiteral("txt(3)"))->setFocus(Qt::OtherFocusReason);
        } else {
            setWindowTitle(kTitle + QStringLiteral(" - Inserimento nuovo gruppo"));
            setText(QStringLiteral("txt(0)"), g);
            // The group has no stored row yet, so its line fields, which Clear had just opened,
            // are closed until it has one.
            enableLine(false);
            control(QStringLiteral("txt(1)"))->setFocus(Qt::OtherFocusReason);
        }
    } else {
        newRow_ = false;
        setWindowTitle(kTitle + (mode == 1 ? QStringLiteral(" - Variazione linea") : QStringLiteral(" - Variazione gruppo")));
        // The fields are filled as a load, not as typing; the state returns to FillEditing once
        // the last one is set.
        setValidationState(FillLoading);
        for (const char* key : {"txt(0)", "txt(1)", "txt(2)", "txt(3)", "txt(19)", "txt(37)"}) {
            const FieldSpec* field = FindField(fields(), QString::fromLatin1(key));
            setText(field->key, row->value(field->column).toText());
            if (field->lookup.isSet()) {
                int code = FieldValid;
                // The base version is enough to bring the account's description into its panel,
                // without the record loading this class's Lookup adds. The code is ignored, so a
                // stored account that is no longer found still shows.
                FieldTableForm::Lookup(control(field->key), code);
            }
        }
        setValidationState(FillEditing);
        button(QStringLiteral("cmd(3)"))->setEnabled(true);
        control(QStringLiteral("txt(2)"))->setFocus(Qt::OtherFocusReason);
    }
    holdShownRecord(!newRow_);
    setLoading(false);
}

// A valid code in txt(0) gives mode 0 and one in txt(2) mode 1, the modes of ShowData; other
// fields give -1 and stop after the base lookup.
void frmGrMer::Lookup(QWidget* control, int& errorCode, int row, int col) {
    FieldTableForm::Lookup(control, errorCode, row, col);
    // Besides refused codes, this stops calls made while ShowData or Clear are filling the form,
    // which would otherwise load a record from within a load.
    if (errorCode != FieldValid || validationState() != FillEditing || isLoading()) return;
    const QString key = ControlKey(control);
    const int mode = key == QLatin1String("txt(0)") ? 0 : key == QLatin1String("txt(2)") ? 1 : -1;
    if (mode < 0) return;
    // Typed data, of a new group or line or over a stored one, goes only when the user says so.
    const QString g = group(), l = line();
    // The lambda tells whether the typed key is already stored, looking for the group's own row in
    // mode 0 and for the line under the group in mode 1.
    switch (finishOverTypedWork(control, mode == 0 ? g : l,
                                [&] { return ReadGroupRow(company_, g, mode == 1 ? l : QString()).has_value(); }, kTitle)) {
    case OverTypedWork::Stop: errorCode = FieldOwnMessage; return;
    case OverTypedWork::Shown: return;
    case OverTypedWork::Keep:
        // What was typed now stands under the new keys, so the title changes to an insertion and
        // nothing is read from the archive.
        keepTypedUnderKeys();
        setWindowTitle(kTitle + (mode == 1 ? QStringLiteral(" - Inserimento nuova linea")
                                           : QStringLiteral(" - Inserimento nuovo gruppo")));
        return;
    case OverTypedWork::Load: ShowData(mode);
    }
}

// ShowData(1) returns at once for an empty line code, so that case has to be turned into
// ShowData(0) here.
void frmGrMer::finishKeyField(QWidget* field) {
    // A line code emptied over the line shown leaves the group: the group is shown.
    if (field == control(QStringLiteral("txt(2)")) && line().isEmpty()) ShowData(0);
    else FieldTableForm::finishKeyField(field);
}

void frmGrMer::checkFieldRules(const FieldSpec& field, QWidget* control, int& errorCode, QString& message) {
    const QString value = DisplayText(ControlValue(control)).trimmed();
    if (field.key == QLatin1String("txt(0)") || field.key == QLatin1String("txt(2)")) {
        // Writes the normalised code back, so the screen shows the same text that group() and
        // line() return.
        SetControlText(control, value.toUpper());
    } else if (field.key == QLatin1String("txt(3)") && validationState() == FillChecking && !line().isEmpty() &&
               value.isEmpty()) {
        // Asked for in the whole check alone, and not for a group's own row, which has no line to
        // describe.
        errorCode = FieldRequired;
    } else if ((field.key == QLatin1String("txt(19)") || field.key == QLatin1String("txt(37)")) &&
               IsAccountHeading(value)) {
        // A heading account is refused in both account fields. This code goes with a text in
        // message, whereas FieldRequired above is set without one.
        errorCode = FieldOwnMessage;
        message = QStringLiteral("E' obbligatorio indicare un sottoconto!");
    }
}

bool frmGrMer::DataOK() { return validateAll(); }

// The order matters: matching keys, then the save right, then a free key, and the write last, so a
// refusal at any step leaves the archive unchanged.
bool frmGrMer::SaveData() {
    if (!keysMatchShownRecord()) return false;
    const QString title = QStringLiteral("Salvataggio gruppi merceologici");
    if (!CheckSaveRight(kRightsKey, title)) return false;
    const QString g = shownKey(QStringLiteral("txt(0)")).toUpper();
    const QString l = shownKey(QStringLiteral("txt(2)")).toUpper();
    // The check uses the full key, but the code named and the control pointed at are those of its
    // last part in use: the group for a group row, the line otherwise.
    if (!newKeyIsFree([&] { return ReadGroupRow(company_, g, l).has_value(); }, l.isEmpty() ? g : l,
                      control(l.isEmpty() ? QStringLiteral("txt(0)") : QStringLiteral("txt(2)")), title))
        return false;
    const bool saved = SaveGroupRow(company_, g, l, [&](db::Recordset& row) {
        SaveFormData(this, row, kSource, false, QString());
        // On a group's own row the two accounts are set again from the trimmed screen text, after
        // SaveFormData and therefore over its values. A line's accounts stay as SaveFormData wrote
        // them.
        if (l.isEmpty()) {
            row.setValue(QStringLiteral("ContoCosto"), Value(text(QStringLiteral("txt(19)")).trimmed()));
            row.setValue(QStringLiteral("ContoRic"), Value(text(QStringLiteral("txt(37)")).trimmed()));
        }
    });
    if (!saved) return false;
    // The row now exists, so the form has to count as showing a stored record before anything else
    // acts on it.
    newRow_ = false;
    holdShownRecord(true);
    return true;
}

bool frmGrMer::Confirm() {
    // Evaluation stops at the first obstacle: when loadedForThePress() is true nothing is checked
    // or saved, and a failed check never reaches SaveData.
    if (loadedForThePress() || !DataOK() || !SaveData()) return false;
    Clean();
    return true;
}

void frmGrMer::Clean() {
    if (!lock_->isChecked()) {
        Clear(0);
        return;
    }
    // The group kept is the stored group shown: a code typed over it is finished
    // first (its group loaded, a new one proposed, or the code refused with the
    // cursor left in it), and a group not stored is not kept.
    const QString shown = QStringLiteral("txt(0)");
    // With the lock on, "A1" shown and "B2" typed over it, the codes differ and the field is
    // finished first. If B2 is accepted it becomes the shown key and the cleaning goes on; if the
    // codes still differ, the typed one was refused and nothing is cleared.
    if (group().compare(shownKey(shown), Qt::CaseInsensitive) != 0) {
        finishKeyField(control(shown));
        if (group().compare(shownKey(shown), Qt::CaseInsensitive) != 0) return;
    }
    // Stays false when the read fails, so an error ends in a full clearing rather than in keeping
    // a group not known to be stored.
    bool stored = false;
    try {
        stored = !group().isEmpty() && ReadGroupRow(company_, group(), QString()).has_value();
    } catch (const std::exception& e) {
        MngError(e, kTitle);
    }
    Clear(stored ? 1 : 0);
}

// Works on the record shown, not on typed codes: a filled line key deletes that line, an empty one
// the whole group. Returns false for each refusal, so the caller knows whether to clear the form.
bool frmGrMer::Delete() {
    if (!keysMatchShownRecord()) return false;
    const QString g = shownKey(QStringLiteral("txt(0)")).toUpper();
    const QString l = shownKey(QStringLiteral("txt(2)")).toUpper();
    if (g.isEmpty() || !shownRecordStored()) return false;
    const QString title = QStringLiteral("Eliminazione gruppo merceologico/Linea");
    if (!CheckDeleteRight(kRightsKey, title)) return false;
    const auto ask = [&](const QString& text) {
        PromptRequest request;
        request.title = title;
        request.text = text;
        request.icon = PromptIcon::Question;
        request.buttons = PromptButtons::YesNo;
        // Leaving the question with Escape counts as No, so it deletes nothing.
        request.escapeAnswer = PromptAnswer::No;
        return CurrentPrompter().ask(request) == PromptAnswer::Yes;
    };
    if (!l.isEmpty()) {
        if (!ask(QStringLiteral("Eliminare la linea merceologica '") + l + QStringLiteral("' ?"))) return false;
        return DeleteGroupRows(company_, g, l);
    }
    if (!ask(QStringLiteral("Eliminare il gruppo merceologico '") + g + QStringLiteral("' ?"))) return false;
    try {
        // The second question appears just for a group that has lines, and both answers must be
        // Yes.
        if (GroupHasLines(company_, g) &&
            !ask(QStringLiteral("Attenzione: il gruppo merceologico '") + g +
                 QStringLiteral("' contiene delle linee. Si vuole procedere con l'eliminazione di tutte le linee "
                                "esistenti del gruppo '") +
                 g + QStringLiteral("' ?")))
            return false;
    } catch (const std::exception& e) {
        // If the lines cannot be counted the deletion stops, since the user could not be warned
        // about them.
        MngError(e, title);
        return false;
    }
    return DeleteGroupRows(company_, g, QString());
}

void frmGrMer::Print() {
    reports::cReport* report = host::Host().ReportObject();
    if (!report) return;
    try {
        const QString file = reports::FindReportFile(host::Host().Session().ReportsPath, host::Host().Session().CodCustom,
                                                     QStringLiteral("tabgm.rpt"), true);
        if (file.isEmpty()) return;
        report->Init();
        report->Title = QStringLiteral("Gruppi e categorie");
        if (!report->GetReportOutput()) return;
        // Set after the early returns, which would otherwise leave the wait cursor on. From here
        // both the normal end and an exception reach the restore below the handler.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        host::Host().StatusText(QStringLiteral("Stampa in corso..."));
        short destination = report->Destination;
        report->StampaReport(file, report->Title,
                             CodedTablePrintFormulas(host::Host().Session().UserName, host::Host().Session().DesAzienda),
                             destination);
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Stampa gruppi merceologici"));
    }
    QApplication::restoreOverrideCursor();
    host::Host().StatusText(QString());
}

// Both lists read the same table: an empty Linea selects the groups, a filled one the lines of the
// group on screen. The account fields fall through to the list of the base class.
void frmGrMer::browseField(QWidget* control) {
    const QString key = ControlKey(control);
    FieldList list;
    if (key == QLatin1String("txt(0)")) {
        list = {QStringLiteral("SELECT Gruppo, DesGruppo AS Descrizione FROM GruppiMerceologici WHERE Linea = ''"),
                QStringLiteral("Gruppo"), key, kTitle, QStringLiteral("Gruppo")};
    } else if (key == QLatin1String("txt(2)")) {
        // The group enters the statement as a literal.
        list = {QStringLiteral("SELECT Linea, DesLinea AS Descrizione FROM GruppiMerceologici WHERE Linea <> '' AND "
                               "Gruppo = %1")
                    .arg(company_.dialect().textLiteral(group())),
                QStringLiteral("Linea"), key, kTitle, QStringLiteral("Linea")};
    } else {
        FieldTableForm::browseField(control);
        return;
    }
    if (OpenFieldList(control, list)) followListChoice(control);
}

}  // namespace velmarp::registries
