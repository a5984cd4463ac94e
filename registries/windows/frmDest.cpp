/*
 * Edits the rows of Destinazioni that belong to one client or supplier. A party code that passes
 * checkFieldRules goes through Lookup and Exec to ShowData, which fills the list; a click there
 * runs ShowSelected, which loads one row into the fields. Confirm checks, saves, relists and
 * empties the fields for the next entry. The hidden pnlDest holds the number of the row shown, 0
 * or empty meaning a new one, while shownType_ and shownParty_ remember where it was read from.
 * The loading flag and the validation state tell the handlers whether a change comes from the
 * user, from a load or from the check before a save.
 */
#include "windows/frmDest.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ProgramHost.h"
#include "RecordRights.h"
#include "browse/BrowseSql.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "destinations/DestinationStore.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/ClearForm.h"
#include "forms/ComboItems.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FieldListOpener.h"
#include "forms/FieldLooks.h"
#include "forms/FormBinders.h"
#include "forms/FormControls.h"
#include "forms/TypedWorkQuestions.h"
#include "forms/ValidationCodes.h"
#include "text/ValueFormat.h"
#include "windows/CommandButtons.h"
#include "windows/FieldSpecs.h"

namespace velmarp::registries {

using namespace forms;

namespace {

const QString kTitle = QStringLiteral("Recapiti diversi");
const QString kSource = QStringLiteral("Destinazioni");
const QString kRightsKey = QStringLiteral("archivi\\dest");
const QString kSaveTitle = QStringLiteral("Salvataggio recapito");
const QString kOtherParty = QStringLiteral(
    "Il recapito mostrato non appartiene all'anagrafica indicata: sceglierlo di nuovo dall'elenco o premere Pulisci "
    "per inserirne uno nuovo.");


// The type, the party code and the default flag are bound to no column: SaveData hands them to
// SaveDestination as separate arguments, and ShowSelected sets chk(1) by hand from TipoDest. A
// field added here appears only if buildWindow also places its key, and Clear(1) empties only
// txt(1) to txt(12) and the two check boxes.
FieldTable destinationFields() {
    return {
        FieldSpec("cbo(0)", "Tipo anagrafica", FieldWidget::Combo),
        FieldSpec("txt(0)", "Codice anagrafico").checked(CheckText, 16).mandatory().formatted(">"),
        FieldSpec("pnl(0)", QString(), FieldWidget::MultiLinePanel),
        TextField("txt(1)", "Ragione sociale", 50, "RagSoc").mandatory(),
        TextField("txt(2)", "Indirizzo", 50, "Indirizzo"),
        TextField("txt(3)", "CAP", 5, "CAP"),
        TextField("txt(4)", "Località", 50, "Loc"),
        TextField("txt(5)", "Prov.", 2, "Prov", ">"),
        TextField("txt(6)", "Nazione", 10, "Nazione", ">")
            // "desc" is a reserved word: quoted, in the lower case both engines accept.
            .lookedUp("SELECT Cod, \"desc\" AS Descrizione FROM qry_TabNA WHERE Cod = ?", "Cod,Descrizione",
                      "txt(6),pnl(1)")
            .listed("SELECT Cod AS Codice, \"desc\" AS Descrizione FROM Tabelle WHERE Cat = 'NA'", "Codice", {},
                    "Nazioni", "Codice"),
        FieldSpec("pnl(1)", QString(), FieldWidget::Panel),
        TextField("txt(7)", "Telefono 1", 20, "Tel1"),
        TextField("txt(8)", "Telefono 2", 20, "Tel2"),
        TextField("txt(9)", "Fax", 20, "Fax"),
        TextField("txt(10)", "E-mail", 50, "Email", "<"),
        TextField("txt(11)", "Riferimento", 20, "Riferimento"),
        FieldSpec("txt(12)", "Cod. collegato").bound("Codice2"),
        FieldSpec("chk(0)", "Fatturazione separata", FieldWidget::Check).bound("FatturazioneSeparata"),
        FieldSpec("chk(1)", "Recapito predefinito", FieldWidget::Check),
        FieldSpec("pnlDest", QString(), FieldWidget::Panel),
    };
}

}  // namespace

frmDest::frmDest(db::Connection& company, QWidget* parent)
    : FieldTableForm(destinationFields(), parent), company_(company) {
    setObjectName(QStringLiteral("frmDest"));
    setWindowTitle(kTitle);
    // The check made before a save reaches Lookup too, which is why Lookup and Exec test for
    // FillChecking: relisting the party at that moment would empty the destination about to be
    // written.
    setLookUpOnWholeCheck(true);
    setKeyFields({QStringLiteral("txt(0)")});
    buildWindow();
}

// Searches the children by object name, so the caller must pass the full form with the index, such
// as "cmd(3)". An unknown name gives null, and the callers here use the result without testing it.
QPushButton* frmDest::button(const QString& name) { return findChild<QPushButton*>(name); }

void frmDest::buildWindow() {
    auto* outer = new QVBoxLayout(this);
    auto* party = new QGridLayout;
    addFields({"cbo(0)", "txt(0)", "pnl(0)"}, kSource, this, party);
    auto* browse = NamedButton(QStringLiteral("..."), QStringLiteral("cmdBrowse"), -1, this, false);
    forms::SetControlName(browse, QStringLiteral("cmdBrowse"));
    party->addWidget(browse, 1, party->columnCount());
    connect(browse, &QPushButton::clicked, this, [this] { Browse(control(QStringLiteral("txt(0)"))); });
    outer->addLayout(party);
    type_ = qobject_cast<QComboBox*>(control(QStringLiteral("cbo(0)")));
    type_->addItems({QStringLiteral("C: Cliente"), QStringLiteral("F: Fornitore")});
    type_->setCurrentIndex(-1);
    // Connected only after the items are in and the selection is back at -1: adding items to an
    // empty combo selects the first one, which would otherwise run partyTypeChanged while the
    // window is half built. The -1 also agrees with the starting value of typeIndex_.
    connect(type_, &QComboBox::currentIndexChanged, this, [this] { partyTypeChanged(); });
    control(QStringLiteral("pnl(0)"))->setMaximumHeight(48);

    auto* frame = new QGroupBox(QStringLiteral("Recapiti/Destinazioni diverse"), this);
    auto* inner = new QVBoxLayout(frame);
    lsv_ = new QTreeWidget(frame);
    SetControlName(lsv_, QStringLiteral("lsv"));
    lsv_->setRootIsDecorated(false);
    lsv_->setHeaderLabels({"Dest.", "Ragione sociale", "Indirizzo", "CAP", "Località", "Prov.", "Nazione",
                           "Telefono 1", "Telefono 2", "Fax", "E-mail", "Riferimento"});
    lsv_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only a click loads a row. The programmatic changes of the current item, such as ShowSelected
    // pointing back at the old row or ShowData refilling the list, do not emit this signal and so
    // cannot start another load.
    connect(lsv_, &QTreeWidget::itemClicked, this, [this] { ShowSelected(); });
    inner->addWidget(lsv_, 1);
    auto* fields = new QGridLayout;
    addFields({"txt(1)", "txt(2)", "txt(3)|txt(4)|txt(5)", "txt(6)|pnl(1)", "txt(7)|txt(8)|txt(9)", "txt(10)|txt(11)",
               "txt(12)|chk(0)|chk(1)", "pnlDest"},
              kSource, frame, fields);
    inner->addLayout(fields);
    // Never seen by the user: it is the storage behind shownNumber(), which decides between a new
    // row and an update.
    control(QStringLiteral("pnlDest"))->setVisible(false);
    outer->addWidget(frame, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* ok = NamedButton(QStringLiteral("&Conferma"), QStringLiteral("cmd"), 0, this, true);
    QPushButton* clear = NamedButton(QStringLiteral("&Pulisci"), QStringLiteral("cmd"), 1, this, false);
    QPushButton* print = NamedButton(QStringLiteral("&Stampa"), QStringLiteral("cmd"), 4, this, false);
    QPushButton* actions = NamedButton(QStringLiteral("&Azioni..."), QStringLiteral("cmd"), 9, this, false);
    // Index 3 is what Clear and ShowSelected look up as "cmd(3)" to switch deletion off and on, so
    // the two must change together.
    QPushButton* del = NamedButton(QStringLiteral("E&limina"), QStringLiteral("cmd"), 3, this, true);
    QPushButton* quit = NamedButton(QStringLiteral("&Esci"), QStringLiteral("cmd"), 99, this, false);
    print->setVisible(false);
    actions->setEnabled(false);
    for (QPushButton* b : {ok, clear, print, actions}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(del);
    buttons->addWidget(quit);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(clear, &QPushButton::clicked, this, [this] {
        if (typedWorkDropAsked()) Clean();
    });
    connect(del, &QPushButton::clicked, this, [this] {
        if (Delete()) Clear(1);
    });
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    watchFields();
    askBeforeDroppingTypedWork(kTitle);
    resize(900, 560);
}

// The caller sets TipoAnag and codanag before calling. The first call shows the window and empties
// it; later calls bring the same window forward and keep its content unless a new type or party
// replaces it.
void frmDest::Init() {
    if (!IsLoaded) {
        show();
        IsLoaded = true;
        Clear(0);
    } else {
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
    }
    // Each opening says afresh whether the type is fixed and which party, if any, the window is for;
    // typed work kept under another type keeps the window as it was.
    if (!TipoAnag.isEmpty() && !selectType(TipoAnag)) {
        // The request was declined, so the code is dropped as well; left in place, it would be
        // opened by the next call to Init, perhaps under another type.
        codanag.clear();
        return;
    }
    type_->setEnabled(TipoAnag.isEmpty());
    // Kept apart because codanag is used up just below, while Clean needs to know for the rest of
    // this opening whether a party was given.
    openedFor_ = codanag;
    if (!codanag.isEmpty()) {
        setText(QStringLiteral("txt(0)"), codanag);
        codanag.clear();
        // Declined over a new destination's typed data, the party shown stays.
        const QString shownParty = text(QStringLiteral("pnl(0)"));
        // By this point checkFieldRules has already written the new party's name into pnl(0). When
        // the old key is put back, the panel has to be put back with it, or the old code would
        // stand beside the new name.
        if (!Validate(ValidateField, control(QStringLiteral("txt(0)"))) && restoreDeclinedKeys())
            setText(QStringLiteral("pnl(0)"), shownParty);
    }
}

// Compares the letter plus a colon with the start of each item, so "f" finds "F: Fornitore" at
// index 1 and an empty type gives -1, no selection. setCurrentIndex runs partyTypeChanged before
// it returns, and a user who keeps typed work gets the old index back; the last comparison detects
// that, for example 0 found where 1 was asked.
bool frmDest::selectType(const QString& type) {
    int index = -1;
    for (int i = 0; i < type_->count() && index < 0 && !type.isEmpty(); ++i)
        if (type_->itemText(i).startsWith(type + QLatin1Char(':'), Qt::CaseInsensitive)) index = i;
    if (type_->currentIndex() != index) type_->setCurrentIndex(index);
    return type_->currentIndex() == index;
}

void frmDest::partyTypeChanged() {
    const int chosen = type_->currentIndex();
    // While the window is being loaded or cleared the new index is only recorded: no question is
    // asked and no field is emptied, since the code doing the loading takes care of both.
    if (isLoading()) {
        typeIndex_ = chosen;
        return;
    }
    // A code typed before any party was listed waits for its type: it is finished now.
    if (shownKey(QStringLiteral("txt(0)")).isEmpty() && !partyCode().isEmpty() && IsDestinationPartyType(partyType())) {
        typeIndex_ = chosen;
        Validate(ValidateField, control(QStringLiteral("txt(0)")));
        return;
    }
    // The typed work is weighed under the type it was typed under.
    {
        // Without the blocker, going back to the old type and forward again would each call this
        // method anew. On "No" the return leaves the old type selected, and typeIndex_ still
        // matches it.
        const QSignalBlocker quiet(type_);
        type_->setCurrentIndex(typeIndex_);
        const bool keep = holdsTypedWork() && !AskDropRecordChanges(kTitle);
        if (keep) return;
        type_->setCurrentIndex(chosen);
    }
    typeIndex_ = chosen;
    Clear(1);
    // Needed again because Clear(1) ends by switching loading off. Emptying the code and moving
    // the focus must not count as the user's work or start a check of the field being left.
    setLoading(true);
    setText(QStringLiteral("txt(0)"), QString());
    setText(QStringLiteral("pnl(0)"), QString());
    lsv_->clear();
    // From here no party counts as listed, so the next code accepted is treated as a first one.
    holdShownRecord(false);
    control(QStringLiteral("txt(0)"))->setFocus(Qt::OtherFocusReason);
    setLoading(false);
}

// Gives the letter before the colon, "C" for "C: Cliente", which is the form that the queries, the
// store functions and the comparison with shownType_ work with.
QString frmDest::partyType() { return ComboTextBefore(type_).trimmed().toUpper(); }
QString frmDest::partyCode() { return text(QStringLiteral("txt(0)")).trimmed().toUpper(); }
// An empty panel converts to 0, so a cleared form and a new destination are the same case.
int frmDest::shownNumber() { return text(QStringLiteral("pnlDest")).toInt(); }

// Besides judging the party code, this rewrites it in its masked form and fills pnl(0) with the
// party's name and address. Lookup relies on that side effect when it calls the method again just
// to restore the panel.
void frmDest::checkFieldRules(const FieldSpec& field, QWidget* control, int& errorCode, QString& message) {
    if (field.key != QLatin1String("txt(0)")) return;
    const QString type = partyType();
    if (!IsDestinationPartyType(type)) {
        // The code may be left before the type is chosen; the save asks for the type.
        if (validationState() != FillChecking) return;
        errorCode = FieldOwnMessage;
        message = QStringLiteral("Selezionare il tipo anagrafica (C: Cliente o F: Fornitore).");
        return;
    }
    // An empty code is no code: the whole check asks for it at the save.
    if (partyCode().isEmpty()) return;
    const ConfigContabile& context = host::Host().Context();
    const QString mask = type == QLatin1String("C") ? context.MaskCli : context.MaskFor;
    QString code = partyCode();
    // The mask is applied before the length is tested, because formatting can lengthen the code:
    // what must fit in 16 characters is the code as it will be searched and stored. The error code
    // carries the limit, added to FieldTooLongBase.
    if (!mask.isEmpty()) code = FormatValue(code, mask).toUpper();
    if (code.size() > 16) {
        errorCode = FieldTooLongBase + 16;
        return;
    }
    setText(QStringLiteral("txt(0)"), code);
    // Both queries return name, address, postal code, town and province in that order, so the
    // positions 0 to 4 read below serve either table. A column added to one must be added at the
    // same place in the other.
    const QString sql = type == QLatin1String("C")
                            ? QStringLiteral("SELECT cmclragsoc, cmclindirizzo, cmclcap, cmclcitta, cmclcodprov FROM "
                                             "TbClient WHERE cmclcodcli = ?")
                            : QStringLiteral("SELECT cmforagsoc, cmfoindirizzo, cmfocap, cmfocitta, cmfocodprov FROM "
                                             "TbFornitori WHERE cmfocodfor = ?");
    const db::Recordset rs = company_.query(sql, {Value(code)});
    if (rs.isEmpty()) {
        errorCode = FieldNotInArchive;
        return;
    }
    setText(QStringLiteral("pnl(0)"), rs.value(0).toText() + QLatin1Char('\n') + rs.value(1).toText() +
                                          QStringLiteral(" - ") + rs.value(2).toText() + QLatin1Char(' ') +
                                          rs.value(3).toText() + QLatin1Char(' ') + rs.value(4).toText());
    Q_UNUSED(message)
}

// Runs after the field's own check has passed; the base class does the general work first, and any
// error it reports ends the method before the list is touched.
void frmDest::Lookup(QWidget* control, int& errorCode, int row, int col) {
    FieldTableForm::Lookup(control, errorCode, row, col);
    // Without a type the code names no party yet: nothing is listed.
    if (errorCode != FieldValid || isLoading() || ControlKey(control) != QLatin1String("txt(0)") ||
        !IsDestinationPartyType(partyType()))
        return;
    // A destination typed for the party listed, new or over a stored one, goes only when the user
    // says so (one typed before any party was listed stays for the party listed now). The party's
    // check found it.
    if (validationState() != FillChecking && !shownKey(QStringLiteral("txt(0)")).isEmpty()) {
        // The lambda answers true without searching, as the party is already known to exist. Stop
        // refuses the new code, Shown ends with nothing further to list, and Keep and Load both go
        // on to list the party.
        switch (finishOverTypedWork(control, partyCode(), [] { return true; }, kTitle)) {
        case OverTypedWork::Stop:
            // Kept over a stored destination, the party listed is named again.
            if (partyCode() == shownKey(QStringLiteral("txt(0)"))) {
                // The check is repeated only for its effect on pnl(0), which at this point may
                // name the refused party; its result is thrown away. FindField can be dereferenced
                // because txt(0) is in the field table.
                int ignored = FieldValid;
                QString unused;
                checkFieldRules(*FindField(fields(), QStringLiteral("txt(0)")), control, ignored, unused);
            }
            errorCode = FieldOwnMessage;
            return;
        case OverTypedWork::Shown: return;
        case OverTypedWork::Keep:
        case OverTypedWork::Load: break;
        }
    }
    Exec(ControlKey(control));
}

// Names other than txt(0) are ignored. During the check before a save nothing is relisted, since
// ShowData would clear the very fields SaveData is going to read.
void frmDest::Exec(const QString& name, const Value&, int) {
    if (name.compare(QLatin1String("txt(0)"), Qt::CaseInsensitive) == 0 && validationState() != FillChecking) ShowData();
}

void frmDest::ShowData() {
    // A new destination typed before any party was listed stays, for the party listed now.
    const bool keepTyped = shownKey(QStringLiteral("txt(0)")).isEmpty() && shownNumber() == 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lsv_->clear();
    try {
        for (const ItemValues& row : ListDestinations(company_, partyType(), partyCode())) {
            const int number = int(row.value(QStringLiteral("CodDest")).toInt());
            QStringList cells{QString::number(number)};
            for (const char* column : {"RagSoc", "Indirizzo", "CAP", "Loc", "Prov", "Nazione", "Tel1", "Tel2", "Fax",
                                       "Email", "Riferimento"})
                cells << row.value(QString::fromLatin1(column)).toText();
            auto* item = new QTreeWidgetItem(lsv_, cells);
            // The key is "K" and the number, "K7" for destination 7; ShowSelected drops the first
            // character to get 7 back.
            item->setData(0, Qt::UserRole, QStringLiteral("K") + QString::number(number));
        }
    } catch (const std::exception& e) {
        // A failed read is reported and the method goes on, so the list may be empty or partial,
        // but the cursor is restored and the fields end in a consistent state.
        MngError(e, QStringLiteral("Visualizzazione recapiti"));
    }
    QApplication::restoreOverrideCursor();
    if (!keepTyped) Clear(1);
    holdShownRecord(true, keepTyped);
    // The emptied name is not being left by the user: no check on the way to the list.
    setLoading(true);
    lsv_->setFocus(Qt::OtherFocusReason);
    setLoading(false);
}

void frmDest::ShowSelected() {
    QTreeWidgetItem* item = lsv_->currentItem();
    if (!item) return;
    // Work typed on the destination shown (or a new one) goes only when the user says so; "No" keeps
    // it and the list points at it again.
    if (holdsTypedWork() && !AskDropRecordChanges(kTitle)) {
        // A new destination has number 0, so "K0" is searched for; when no row carries the key,
        // the selection is removed instead of staying on the row just clicked.
        const QString shown = QStringLiteral("K") + QString::number(shownNumber());
        QTreeWidgetItem* back = nullptr;
        for (int i = 0; i < lsv_->topLevelItemCount() && !back; ++i)
            if (lsv_->topLevelItem(i)->data(0, Qt::UserRole).toString() == shown) back = lsv_->topLevelItem(i);
        lsv_->setCurrentItem(back);
        if (!back) lsv_->clearSelection();
        return;
    }
    // Must come before the number is set, because it empties pnlDest and the remembered party. It
    // leaves the list alone, so the item pointer stays valid; Clear(0) would delete the item.
    Clear(1);
    const int number = item->data(0, Qt::UserRole).toString().mid(1).toInt();
    setText(QStringLiteral("pnlDest"), QString::number(number));
    setLoading(true);
    setValidationState(FillLoading);
    try {
        db::Recordset rs = company_.query(
            QStringLiteral("SELECT * FROM Destinazioni WHERE TipoAnag = ? AND CodAnag = ? AND CodDest = ?"),
            {Value(partyType()), Value(partyCode()), Value(number)});
        // If the row has disappeared since it was listed, the number is set but shownType_ and
        // shownParty_ stay empty: SaveData then refuses with kOtherParty, Delete returns false and
        // the button stays disabled.
        if (!rs.isEmpty()) {
            rs.moveFirst();
            ShowFormData(this, rs, kSource);
            qobject_cast<QAbstractButton*>(control(QStringLiteral("chk(1)")))
                ->setChecked(rs.text(QStringLiteral("TipoDest")) == QLatin1String("P"));
            shownType_ = partyType();
            shownParty_ = partyCode();
            button(QStringLiteral("cmd(3)"))->setEnabled(true);
        }
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Visualizzazione recapiti"));
    }
    setValidationState(FillEditing);
    holdShownRecord(true);
    setLoading(false);
}

// Mode 1 empties only the destination and keeps type, party and list; any other mode empties the
// whole window and selects the type fixed by the caller again. Both run as a load, so the type
// change inside asks nothing.
void frmDest::Clear(int mode) {
    setLoading(true);
    if (mode == 1) {
        for (int i = 1; i <= 12; ++i) SetControlText(control(QStringLiteral("txt(%1)").arg(i)), QString());
        for (const char* key : {"chk(0)", "chk(1)"})
            qobject_cast<QAbstractButton*>(control(QString::fromLatin1(key)))->setChecked(false);
        setText(QStringLiteral("pnlDest"), QString());
        setText(QStringLiteral("pnl(1)"), QString());
        // The party listed stays, with an empty destination shown.
        holdShownFields();
        control(QStringLiteral("txt(1)"))->setFocus(Qt::OtherFocusReason);
    } else {
        ClearForm(this);
        lsv_->clear();
        selectType(TipoAnag);
        holdShownRecord(false);
        control(QStringLiteral("txt(0)"))->setFocus(Qt::OtherFocusReason);
    }
    // With no source remembered and the delete button off, nothing can be deleted until
    // ShowSelected has read a row.
    shownType_.clear();
    shownParty_.clear();
    setWindowTitle(kTitle);
    button(QStringLiteral("cmd(3)"))->setEnabled(false);
    setLoading(false);
}

void frmDest::Clean() { Clear(openedFor_.isEmpty() ? 0 : 1); }

bool frmDest::DataOK() {
    // checkFieldRules, Lookup and Exec read this state: it makes a missing party type an error and
    // stops the party from being listed again. It is set back before returning, whatever the
    // result.
    setValidationState(FillChecking);
    bool ok = validateAll();
    setValidationState(FillEditing);
    return ok;
}

bool frmDest::SaveData() {
    if (!keysMatchShownRecord()) return false;
    if (!CheckSaveRight(kRightsKey, kSaveTitle)) return false;
    // Numbers identify a row only together with type and party. If destination 3 was read from
    // party 100 and the code now says 200, saving would address number 3 of party 200, so it is
    // refused.
    if (shownNumber() > 0 && (shownType_ != partyType() || shownParty_ != partyCode())) {
        ShowMessage(kOtherParty, kSaveTitle, PromptIcon::Warning);
        return false;
    }
    const bool isDefault = qobject_cast<QAbstractButton*>(control(QStringLiteral("chk(1)")))->isChecked();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Number 0 passed in asks for a new row. The callback copies the bound fields into the record
    // that SaveDestination supplies.
    const int number = SaveDestination(
        company_, partyType(), partyCode(), shownNumber(),
        [&](db::Recordset& row) { SaveFormData(this, row, kSource, false, QString()); }, isDefault,
        host::Host().Session().UserName);
    QApplication::restoreOverrideCursor();
    // 0 returned means nothing was saved: leaving before ShowData keeps the typed fields on screen
    // for another try.
    if (number == 0) return false;
    ShowData();
    return true;
}

bool frmDest::Confirm() {
    // The order matters, as each step runs only if the previous one allows it: nothing is checked
    // when loadedForThePress answers true, and nothing is written when the check fails.
    if (loadedForThePress() || !DataOK() || !SaveData()) return false;
    Clear(1);
    return true;
}

bool frmDest::Delete() {
    if (!keysMatchShownRecord()) return false;
    // Read now because ShowData empties it at the end. A new destination, or one whose row was not
    // found, stops here before any question is asked.
    const int number = shownNumber();
    if (number <= 0 || shownParty_.isEmpty()) return false;
    if (!CheckDeleteRight(kRightsKey, QStringLiteral("Eliminazione"))) return false;
    if (!AskYesNo(QStringLiteral("Eliminare il recapito selezionato?"), kTitle)) return false;
    try {
        // Deletion works on the type and party the row was read from, not on what the fields say
        // now. If the search for references fails, the row is kept, since it is not known whether
        // a document names it.
        if (IsDestinationReferenced(company_, shownType_, shownParty_, number)) {
            ShowMessage(kDestinationReferenced, kTitle, PromptIcon::Warning);
            return false;
        }
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Eliminazione"));
        return false;
    }
    if (!DeleteDestination(company_, shownType_, shownParty_, number)) return false;
    ShowData();
    return true;
}

// The party code is chosen from the client or supplier list according to the type, and nothing
// opens without a type. For another field the list comes from its own entry in the field table; a
// field with none is ignored.
void frmDest::browseField(QWidget* control) {
    const QString key = ControlKey(control);
    FieldList list;
    if (key == QLatin1String("txt(0)")) {
        const QString type = partyType();
        if (!IsDestinationPartyType(type)) return;
        list = BrowseList(company_, type == QLatin1String("C") ? QStringLiteral("CLIENTI") : QStringLiteral("FORNITORI"),
                          {}, host::Host().Session().CodCustom);
    } else if (const FieldSpec* field = FindField(this->fields(), key); field && field->list.isSet()) {
        list = field->list;
    } else {
        return;
    }
    // The chosen value goes into the field that asked for the list, replacing any target the list
    // came with. followListChoice runs only when OpenFieldList reports success.
    list.targets = key;
    if (OpenFieldList(control, list)) followListChoice(control);
}

}  // namespace velmarp::registries
