/*
 * Builds and drives the registry window for one party type, whose letter picks the title, the
 * rights key, the row filter and the optional pages and actions. The setup functions describe
 * fields, rows and pages to the base form, and the constructor then adds the state and visit-day
 * lists, the bank grid, the buttons and the actions. A record is read either by the code typed or,
 * after a search by name, by its row id, which is parked in a member for the length of one load.
 * State, visit day and banks have no bound column, so they are filled, reset and handed over to
 * the save separately from the other fields. The hidden id panel carries the row id between
 * loading, searching, saving and deleting.
 */
#include "windows/frmAnag_A.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "ProgramHost.h"
#include "RecordRights.h"
#include "clients/PartyStates.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FieldListOpener.h"
#include "forms/FormBinders.h"
#include "forms/FormControls.h"
#include "forms/FormHooks.h"
#include "forms/FormKeys.h"
#include "forms/ValidationCodes.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "menus/PopupMenus.h"
#include "parties/PartyStore.h"
#include "tax/PartyTaxChecks.h"
#include "windows/BankGrid.h"
#include "windows/CommandButtons.h"
#include "text/NextCode.h"
#include "windows/FieldSpecs.h"
#include "windows/PartyWindowParts.h"

namespace velmarp::registries {

using namespace forms;

namespace {

// Serves both as the form's source in the setup and as the source passed to SaveFormData, so
// loading and saving share one name.
const QString kSource = QStringLiteral("anagrafiche");
const QString kSaveTitle = QStringLiteral("Salvataggio anagrafica");
const QString kDeleteTitle = QStringLiteral("Eliminazione codice anagrafico");

// The rights key of a type's window: its menu key.
QString rightsKey(const QString& type) { return QStringLiteral("archivi\\anag_") + type.toLower(); }

// The condition is placed as it stands in the code's list query, so it must already be valid SQL
// with its value quoted. Keys such as txt(6) link the parts: a lookup or list names its target
// controls in the same order as its columns, as CAP, Localita and Prov go to txt(3), txt(4) and
// txt(5). Renaming a key here means changing the rows, the pages and the methods that ask for that
// control.
FieldTable partyFields(const QString& typeCondition, const QString& typeName) {
    FieldTable fields{
        TextField("txt(0)", "Codice", 6, "CodAnag", ">")
            .mandatory()
            .listed(QStringLiteral("SELECT CodAnag AS Codice, RagSoc AS Nominativo, Ind AS indirizzo, Loc AS %1, Prov, "
                                   "IDRec FROM Anagrafiche WHERE %2")
                        .arg(QStringLiteral("\"Località\""), typeCondition),
                    "Codice", {}, typeName, "Codice"),
        FieldSpec("pnlIDRec", QString(), FieldWidget::Panel).bound("IDRec"),
        PanelField("pnl(15)"),
        TextField("txt(1)", "Ragione sociale", 60, "RagSoc").mandatory(),
        TextField("txt(2)", "Indirizzo", 60, "Ind"),
        TextField("txt(3)", "CAP", 5, "CAP")
            .listed("SELECT CAP, Loc AS Localita, Prov FROM TabCAP", "CAP,Localita,Prov", "txt(3),txt(4),txt(5)",
                    "CAP e Provincie", "CAP"),
        TextField("txt(4)", "Loc.", 50, "Loc"),
        TextField("txt(5)", "Prov.", 2, "Prov", ">"),
        TextField("txt(6)", "Nazione", 2, "CodNaz", ">")
            .lookedUp("SELECT Cod, \"desc\" AS Descrizione FROM Tabelle WHERE Cat = 'NA' AND Cod = ?", "Cod,Descrizione",
                      "txt(6),pnl(0)")
            .listed("SELECT Cod AS Codice, \"desc\" AS Descrizione FROM Tabelle WHERE Cat = 'NA'", "Codice", {},
                    "Nazioni", "Codice"),
        PanelField("pnl(0)"),
        TextField("txt(7)", "Partita I.V.A.", 11, "PIVA", ">"),
        TextField("txt(8)", "Codice fiscale", 16, "CF", ">"),
        TextField("txt(9)", "Telefono", 20, "Tel1"),
        TextField("txt(10)", "Telefono 2", 20, "Tel2"),
        TextField("txt(11)", "Fax", 20, "Fax"),
        TextField("txt(12)", "Cellulare", 20, "Cellulare"),
        TextField("txt(13)", "Internet", 50, "Internet", "<"),
        TextField("txt(14)", "E-mail", 50, "EMail", "<"),
        TextField("txt(15)", "Riferimento", 50, "Riferimento"),
        CheckBoxField("chk(7)", "Non soggetto I.V.A.", "NonSoggettoIva"),
        FieldSpec("cboStato", "Stato", FieldWidget::Combo),
        // Page 1
        CodedField("txt(44)", "Categoria", "CodCat", "XC", "pnl(18)", "Categorie"),
        PanelField("pnl(18)"),
        CodedField("txt(25)", "Tipologia", "CodTipo", "TC", "pnl(9)", "Tipologie"),
        PanelField("pnl(9)"),
        TextField("txt(19)", "Listino base", 20, "CodList", ">")
            .lookedUp("SELECT Listino, Descrizione FROM qry_brListini WHERE Listino = ?", "Listino,Descrizione",
                      "txt(19),pnl(4)")
            .listed("SELECT Listino, Descrizione FROM qry_brListini", "Listino", {}, "Listini", "Listino"),
        PanelField("pnl(4)"),
        FieldSpec("txt(24)", "Codice collegato").checked(CheckText, 20).bound("Codice2"),
        FieldSpec("cboGG(0)", "Giorno visita", FieldWidget::Combo),
        FieldSpec("txt(42)", "Sconto 1").checked(CheckNumeric).bound("scinc1").formatted("0.00"),
        CheckBoxField("chk(6)", "Non soggetto a ritenuta", "NoRitenuta"),
        FieldSpec("txt(30)", "Note  *  Per andare a capo premere CTRL + Invio", FieldWidget::MultiLineText).bound("Note"),
    };
    // The bank cells join the same table as the form's own fields, since the grid's cells are
    // validated and browsed through the form as well.
    for (FieldSpec& cell : BankCellFields()) fields.push_back(std::move(cell));
    return fields;
}

// Expects the type already trimmed and in upper case, because it goes unchanged into the filter
// and is compared with "A" below.
forms::RecordFormSetup partySetup(db::Connection& company, const QString& type) {
    const QString typeCondition = QStringLiteral("TipoAnag = ") + company.dialect().textLiteral(type);
    forms::RecordFormSetup s;
    s.formName = QStringLiteral("frmAnag_A");
    s.title = QStringLiteral("Anagrafica ") + PartyTypeName(type);
    s.table = QStringLiteral("Anagrafiche");
    s.source = kSource;
    s.keyColumn = QStringLiteral("CodAnag");
    s.keyField = QStringLiteral("txt(0)");
    // An accepted code sends the cursor to the name, not to the state beside the code.
    s.fieldAfterKey = QStringLiteral("txt(1)");
    // The same mask is used by setDefaults to find the greatest code to show for a new record.
    s.codeMask = QStringLiteral("000000");
    // The form and the code's list share this condition, so the list offers only records of the
    // type the form works on.
    s.rowFilter = typeCondition;
    s.loadOrder = QStringLiteral("IDRec");
    s.fields = partyFields(typeCondition, PartyTypeName(type));
    // Each string is one row of the form, with the controls that stand side by side separated by a
    // bar. A field missing from both rows and pages has no place in this layout.
    s.rows = {"txt(0)|pnl(15)|cboStato|pnlIDRec", "txt(1)", "txt(2)", "txt(3)|txt(4)|txt(5)", "txt(6)|pnl(0)",
              "txt(7)|txt(8)", "txt(9)|txt(10)|txt(11)|txt(12)", "txt(13)|txt(14)", "txt(15)|chk(7)"};
    s.pages = {{1, QStringLiteral("  Dati anagrafici"),
                {"txt(44)|pnl(18)", "txt(25)|pnl(9)", "txt(19)|pnl(4)", "txt(24)|cboGG(0)", "txt(42)|chk(6)", "txt(30)"}}};
    // Only administrators reach their banks; the grid is kept for every type.
    if (type == QLatin1String("A")) s.pages.push_back({3, QStringLiteral("  Banche"), {}});
    return s;
}

// Gives null when the control is missing or is not a combo box. The constructor uses the result
// unchecked, so cboStato and cboGG(0) must stay combo fields in the table above.
QComboBox* comboOf(QWidget* w) { return qobject_cast<QComboBox*>(w); }

}  // namespace

// The base form is built before the members, so the type is normalised twice: once for the setup,
// once for type_. Both must do it the same way, or the row filter and the later queries would
// disagree; " x " becomes "X" in both.
frmAnag_A::frmAnag_A(db::Connection& company, const QString& type, QWidget* parent)
    : RecordForm(company, partySetup(company, type.trimmed().toUpper()), host::Host().Session().UserName, parent),
      company_(company), type_(type.trimmed().toUpper()) {
    setObjectName(QStringLiteral("frmAnag_A"));
    state_ = comboOf(control(QStringLiteral("cboStato")));
    state_->addItems(PartyStateEntries());
    visitDay_ = comboOf(control(QStringLiteral("cboGG(0)")));
    FillVisitDays(visitDay_);
    // Hidden but not removable: shownIdRec reads the row id from it, the name search writes its
    // choice to it and a save stores the written id in it.
    control(QStringLiteral("pnlIDRec"))->setVisible(false);
    // The bank grid exists for every type; only administrators see its page.
    grdB_ = AddBankGrid(pages().page(3));
    // Grid cells go through the form's own validation and browsing, with the grid as the control
    // and the cell's row and column added.
    WatchBankGrid(
        *grdB_, [this](int row, int col) { return Validate(ValidateField, grdB_, row, col); },
        [this](int row, int col) { Browse(grdB_, row, col); });
    // Completes a bank row when its codbanca cell changes. Filling the row changes cells again and
    // would re-enter this handler, which the flag prevents; changes made while a record loads are
    // skipped too. If the code cannot be filled in, the cell is emptied and the error shown while
    // the flag is still up, so that emptying it does not start another lookup.
    connect(grdB_->model(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& at) {
        if (fillingCells_ || isLoading() || grdB_->columnAt(at.column()).key != QLatin1String("codbanca")) return;
        fillingCells_ = true;
        if (!FillBankCells(company_, *grdB_, at.row())) {
            SetGridValue(*grdB_, at.row(), QStringLiteral("codbanca"), Value(QString()));
            ShowFieldError(FieldNotInArchive, QString(), grdB_, ValidateField);
        }
        fillingCells_ = false;
    });
    buildButtons();
    buildActions();
    connect(this, &RecordForm::hintChanged, this, [](const QString& hint) { host::Host().Hint(hint); });
}

// Gives null when no button of that name exists.
QPushButton* frmAnag_A::button(const QString& name) { return findChild<QPushButton*>(name); }

QString frmAnag_A::text(const QString& key) { return DisplayText(ControlValue(control(key))); }

QString frmAnag_A::partyCode() { return DisplayText(ControlValue(keyControl())).trimmed(); }

// Empty for a new record, even if the panel still holds text, and also when the panel's text is
// not a number. The save passes this on as it is, and the delete refuses to go on without it.
std::optional<long long> frmAnag_A::shownIdRec() {
    if (isNewRecord()) return std::nullopt;
    return Value(text(QStringLiteral("pnlIDRec")).trimmed()).tryInt();
}

void frmAnag_A::buildButtons() {
    const PartyButtons buttons = AddPartyButtons(buttonRow(), this);
    // These registries have no print of their own: the button stays, disabled, where the other registries have it.
    buttons.print->setEnabled(false);
    // The menu's choice goes straight to RunAction, which ignores an empty key.
    actOnRecord(buttons.actions, [this] { RunAction(actions_.choose()); });
}

// The constructor does not raise this hook, so it has to be called once the window is built. The
// hook's name carries the type, as in Anag_X.
void frmAnag_A::raiseOpeningHook() { RaiseFormHook(QStringLiteral("Anag_") + type_, this); }

// Only type X offers the change into a client. Extension actions are asked for under a name made
// from the type, such as Anag_XGetActions, and their keys end in the last branch of RunAction.
void frmAnag_A::buildActions() {
    if (type_ == QLatin1String("X"))
        actions_.add(QStringLiteral("archivi\\rub2cli"), QStringLiteral("Trasforma in cliente..."), QStringLiteral("cli"));
    actions_.addExtensionActions(QStringLiteral("Anag_") + type_ + QStringLiteral("GetActions"), this);
}

// Every action needs a code on screen. The code closes the command path: for code 000123 of type
// X, "dest" runs archivi\dest\X\000123. A key not matched here is taken as an extension's.
void frmAnag_A::RunAction(const QString& key) {
    const QString code = partyCode();
    if (key.isEmpty() || code.isEmpty()) return;
    if (key == QLatin1String("archivi\\rub2cli")) {
        // The form is cleared only after the command, for which the code was read beforehand.
        host::Host().RunCommand(QStringLiteral("archivi\\rub2anag\\C\\") + code);
        Clear();
    } else if (key == QLatin1String("dest")) {
        host::Host().RunCommand(QStringLiteral("archivi\\dest\\") + type_ + QLatin1Char('\\') + code);
    } else if (key == QLatin1String("servizi")) {
        host::Host().RunCommand(QStringLiteral("zaru\\servizi\\0\\") + code);
    } else if (key == QLatin1String("archivi\\cambiocodice\\cli")) {
        host::Host().RunCommand(key + QLatin1Char('\\') + code);
    } else {
        RunExtensionAction(*this, key);
    }
}

// Resets what the bound fields do not cover, so that banks, state and visit day of the previous
// record do not carry over to a new one.
void frmAnag_A::setDefaults() {
    grdB_->setDataArray(ValueGrid(grdB_->columnCount(), 0));
    visitDay_->setCurrentIndex(0);
    ResetPartyState(state_);
    int code = FieldValid;
    SetControlText(control(QStringLiteral("txt(6)")), QStringLiteral("IT"));
    // Setting the text alone leaves the country's description in pnl(0) unfilled; the lookup
    // brings it in. Its result code is not used.
    Lookup(control(QStringLiteral("txt(6)")), code);
    SetControlText(control(QStringLiteral("pnl(15)")), GreatestCodeInMask(greatestKey(), setup().codeMask));
}

// Without a pending id the base reads by key. With one, the row is found by id, still limited to
// this type, and the key passed in is ignored.
db::Recordset frmAnag_A::readRecord(const QString& key) {
    if (!pendingIdRec_) return RecordForm::readRecord(key);
    return company_.query(QStringLiteral("SELECT * FROM Anagrafiche WHERE TipoAnag = ? AND IDRec = ?"),
                          {Value(type_), Value(*pendingIdRec_)});
}

void frmAnag_A::ShowData() {
    RecordForm::ShowData();
    // The pending id holds for one load only. Left in place, it would make the next load by code
    // return this same record again.
    pendingIdRec_.reset();
}

// Loads by row id whatever code is on screen. The id must be set before ShowData, which drops it
// at the end.
void frmAnag_A::ShowRecord(long long idRec) {
    pendingIdRec_ = idRec;
    ShowData();
}

void frmAnag_A::fillUnbound(const db::Recordset& record) {
    ShowPartyState(state_, record.value(QStringLiteral("Stato")));
    // The stored day is used as the list's index. A missing or unreadable value, or one outside 0
    // to 7, selects entry 0: a stored 9 shows as 0.
    const int day = int(record.value(QStringLiteral("GGVisita")).tryInt().value_or(0));
    visitDay_->setCurrentIndex(day >= 0 && day <= 7 ? day : 0);
    // A failure here is reported and goes no further, so the rest of the record stays on screen.
    // The banks are looked up with the code from the record just read, not from the key control.
    try {
        ShowBankRows(*grdB_, ReadShownBanks(company_, record.text(QStringLiteral("CodAnag")), type_));
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Visualizzazione dati"));
    }
}

// Only the name field has its own search, by any part of the name within this type; all other
// controls keep the base behaviour.
void frmAnag_A::browseField(QWidget* control, int row, int col) {
    if (ControlKey(control) != QLatin1String("txt(1)")) {
        RecordForm::browseField(control, row, col);
        return;
    }
    // The typed text enters the pattern as a literal: a search, never a piece of the statement.
    const db::Dialect& d = company_.dialect();
    FieldList list;
    list.source = QStringLiteral("SELECT RagSoc AS Nominativo, CodAnag AS Codice, IDRec FROM Anagrafiche WHERE "
                                 "TipoAnag = %1 AND %2")
                      .arg(d.textLiteral(type_), d.like(QStringLiteral("RagSoc"), text(QStringLiteral("txt(1)")).trimmed(),
                                                        db::LikeMatch::Contains));
    list.fields = QStringLiteral("IDRec");
    // The chosen row brings back only its id, into the hidden panel, from where the last line
    // takes it to load the whole record. When the list is left without a choice nothing is loaded.
    list.targets = QStringLiteral("pnlIDRec");
    list.title = PartyTypeName(type_);
    list.browseField = QStringLiteral("Nominativo");
    if (!OpenFieldList(control, list)) return;
    if (const auto id = Value(text(QStringLiteral("pnlIDRec")).trimmed()).tryInt()) ShowRecord(*id);
}

// Adds checks only for the VAT number and the fiscal code, comparing them trimmed and in upper
// case. The user's profile and key rights decide whether a duplicate may be accepted, and the
// party's own code is passed along with the value. A refusal is given by error code alone, without
// a message text.
void frmAnag_A::checkFieldRules(const FieldSpec& field, QWidget* control, int& errorCode, QString&) {
    const QString value = DisplayText(ControlValue(control)).trimmed().toUpper();
    if (field.key != QLatin1String("txt(7)") && field.key != QLatin1String("txt(8)")) return;
    const bool mayAccept = MayAcceptDuplicateParty(host::Host().Session().UserProfile,
                                                   [](const QString& key) { return host::Host().KeyRights(key); });
    if (field.key == QLatin1String("txt(7)")) {
        if (!VerificaPIVA(company_, mayAccept, value, partyCode(), QStringLiteral("C"))) errorCode = FieldVatNumberRefused;
    } else if (!VerificaCodFis(company_, mayAccept, value, partyCode(), QStringLiteral("C"))) {
        errorCode = FieldFiscalCodeRefused;
    }
}

// Collects the form into one PartySave, has it written and acts on the outcome. A code still
// pending in the key field or a missing right stops it before anything is written. Every outcome
// but Saved returns before the linked form is told and before the form counts as saved, so the
// data typed stay on screen.
bool frmAnag_A::SaveData() {
    if (typedKeyPending() || !CheckSaveRight(rightsKey(type_), kSaveTitle)) return false;
    PartySave save;
    save.type = type_;
    save.code = partyCode();
    save.idRec = shownIdRec();
    // Called with the row to write, it copies the bound fields into it. State, visit day and banks
    // are set apart below because no bound field carries them.
    save.fill = [this](db::Recordset& row) { SaveFormData(this, row, kSource, false, QString()); };
    // A text that matches no known state is saved as 0.
    save.state = Value(PartyStateOf(state_->currentText()).value_or(0));
    // A combo with nothing selected gives index -1, which is stored as 0.
    save.visitDay = qMax(0, visitDay_->currentIndex());
    save.banks = BankRowsOf(*grdB_);
    long long written = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const PartySaveResult result = SaveParty(company_, save, host::Host().Session().UserName, &written);
    QApplication::restoreOverrideCursor();
    host::Host().StatusText(QStringLiteral("Pronto"));
    switch (result) {
    case PartySaveResult::Saved: break;
    case PartySaveResult::TakenMeanwhile:
        ShowFieldError(FieldOwnMessage,
                       QStringLiteral("Il codice %1 è già stato registrato da un'altra postazione: i dati non sono "
                                      "stati salvati. Verificare il codice e ripetere il salvataggio.")
                           .arg(save.code),
                       keyControl(), ValidateWhole);
        return false;
    case PartySaveResult::GoneMeanwhile:
        ShowMessage(QStringLiteral("Il codice anagrafico %1 è stato eliminato da un'altra postazione: i dati non sono "
                                   "stati salvati.")
                        .arg(save.code),
                    kSaveTitle, PromptIcon::Warning);
        return false;
    case PartySaveResult::Failed: return false;
    }
    SendToLinkedForm(*this, LinkedCommand::Save, save.code);
    // A new record had no id until now. The panel takes the written one so that a later save or
    // delete addresses this row.
    SetControlText(control(QStringLiteral("pnlIDRec")), QString::number(written));
    recordSaved(save.code);
    return true;
}

// Works on the code kept in the key control's tag rather than on its visible text, and needs a
// stored record with an id. The steps run from right to confirmation to the check for a refusal,
// and only then to the deletion.
bool frmAnag_A::Delete() {
    const QString code = ControlTag(keyControl());
    const std::optional<long long> idRec = shownIdRec();
    if (code.isEmpty() || !idRec) return false;
    if (!CheckDeleteRight(rightsKey(type_), kDeleteTitle)) return false;
    if (!AskYesNo(QStringLiteral("Eliminare il codice anagrafico '") + code + QStringLiteral("' ?"), kDeleteTitle))
        return false;
    // If the check itself fails, the error is shown and the record is kept: without an answer
    // nothing is deleted.
    try {
        const QString refusal = PartyDeleteRefusal(company_, type_, code);
        if (!refusal.isEmpty()) {
            ShowMessage(refusal, kDeleteTitle, PromptIcon::Warning);
            return false;
        }
    } catch (const std::exception& e) {
        MngError(e, kDeleteTitle);
        return false;
    }
    if (!DeleteParty(company_, type_, code, *idRec)) return false;
    recordDeleted();
    return true;
}

}  // namespace velmarp::registries
