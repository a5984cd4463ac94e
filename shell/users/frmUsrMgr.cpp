/*
 * Drives one dialog for two kinds of item: ItemType 1 edits a profile with its rights, any other
 * value an account with its companies. The caller sets ItemType and ItemName, then Init builds the
 * tabs, points the look-ups at the base database and fills the page. Edits stay in the boxes and
 * grids until Confirm runs DataOK and then SaveData, which reads the widgets again and writes
 * through UserAdmin. Closing by either button goes through done, which gives the look-ups back to
 * the company connection.
 */
#include "users/frmUsrMgr.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "KeyRights.h"
#include "app/cApplication.h"
#include "core/Prompt.h"
#include "db/LookupConnection.h"
#include "db/OperationRunner.h"
#include "errors/ErrorReporter.h"
#include "forms/CheckField.h"
#include "forms/ComboItems.h"
#include "forms/ControlValue.h"
#include "dialogs/SessionServices.h"
#include "forms/ControlAddress.h"
#include "forms/DataForm.h"
#include "forms/FieldListOpener.h"
#include "forms/KeyString.h"
#include "forms/FieldLooks.h"
#include "forms/FormControls.h"
#include "menus/PopupMenus.h"
#include "session/InitialArchives.h"
#include "text/AccessKeys.h"
#include "RightLevels.h"
#include "users/RightsDatabase.h"
#include "users/UserAdmin.h"
#include "users/UsersAdministrators.h"

namespace velmarp {

using namespace forms;

namespace {

const QString kSaveTitle = QStringLiteral("Salvataggio account utente");
const QString kShowTitle = QStringLiteral("Visualizzazione");
const QString kRightsCaption = QStringLiteral("Elenco procedure e abilitazioni:");
// The values are column indexes, so their order must match the captions and widths passed to
// newGrid.
enum RightsColumn { ColId, ColKey, ColDescription, ColLevel };
enum CompanyColumn { ColSelected, ColCode, ColName };

// Both kinds of item share this table: txt(0) to txt(6) and cbo(0) go on the account page, txt(7)
// and txt(8) on the profile page. The keys are how the rest of the form finds its controls, so
// renaming one here means changing every lookup by that text.
FieldTable userFields() {
    const auto text = [](const char* key, const char* caption, int max) {
        return FieldSpec(QString::fromLatin1(key), QString::fromUtf8(caption)).checked(CheckText, max);
    };
    return {
        text("txt(0)", "Nome utente:", 20).mandatory(),
        text("txt(1)", "Nome completo:", 50).mandatory(),
        FieldSpec(QStringLiteral("txt(2)"), QStringLiteral("Password:")),
        FieldSpec(QStringLiteral("txt(3)"), QStringLiteral("Conferma password:")),
        text("txt(4)", "Profilo utente:", 20)
            .mandatory()
            .listed(QStringLiteral("SELECT Profilo, Descrizione FROM Profiles ORDER BY Profilo"), QStringLiteral("Profilo"),
                    QStringLiteral("txt(4)"), QStringLiteral("Elenco profili"), QStringLiteral("Profilo"))
            .lookedUp(QStringLiteral("SELECT Profilo FROM Profiles WHERE Profilo = ?"), QStringLiteral("Profilo"),
                      QStringLiteral("txt(4)")),
        text("txt(5)", "E-mail", 50),
        FieldSpec(QStringLiteral("cbo(0)"), QStringLiteral("Stato"), FieldWidget::Combo),
        FieldSpec(QStringLiteral("txt(6)"), QStringLiteral("Note"), FieldWidget::MultiLineText),
        text("txt(7)", "Nome profilo:", 20).mandatory(),
        text("txt(8)", "Descrizione:", 50).mandatory(),
    };
}

QTableWidget* newGrid(const QString& name, const QStringList& captions, const QList<int>& twips, QWidget* parent) {
    auto* grid = new QTableWidget(0, int(captions.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(captions);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Widths arrive in twips, 15 to a pixel, and the integer division drops the remainder: 1300
    // gives 86 pixels, 2600 gives 173.
    for (int c = 0; c < twips.size(); ++c) grid->setColumnWidth(c, twips[c] / 15);
    return grid;
}

QTableWidgetItem* lockedItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

}  // namespace

// Only the widgets are built here. ItemType and ItemName still have their defaults, so anything
// that depends on them waits for Init.
frmUsrMgr::frmUsrMgr(cApplication& app, QWidget* parent) : forms::FieldTableForm(userFields(), parent), app_(app) {
    setObjectName(QStringLiteral("frmUsrMgr"));
    setModal(true);
    buildWindow();
}

// Covers a dialog destroyed while still open, without passing through done; after a normal close
// the flag is already false and nothing happens.
frmUsrMgr::~frmUsrMgr() { restoreLookups(); }

// Acts only if Init has switched the look-ups. A form created just to call Delete never did, and
// must not touch the shared look-up connection when it goes.
void frmUsrMgr::restoreLookups() {
    if (lookupsOnBase_) db::SetLookupConnection(app_.cnn.get());
    lookupsOnBase_ = false;
}

void frmUsrMgr::buildWindow() {
    // Room for the rights of a profile, a screenful of them at a time.
    resize(10500 / 15, 9600 / 15);
    auto* outer = new QVBoxLayout(this);
    header_ = new QLabel(this);
    QFont bold = header_->font();
    bold.setBold(true);
    header_->setFont(bold);
    outer->addWidget(header_);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("tbs"));
    outer->addWidget(tabs_);
    outer->addWidget(pageStack(), 1);

    // Page 1: the account.
    auto* userLayout = new QGridLayout(page(1));
    addFields({"txt(0)", "txt(1)", "txt(2)", "txt(3)", "txt(4)"}, QString(), page(1), userLayout);
    // The profile's list button, on the profile's own line.
    auto* browse = new QPushButton(QStringLiteral("..."), page(1));
    browse->setObjectName(QStringLiteral("cmdBrowse"));
    browse->setMaximumWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    // The first addFields call stops at txt(4) so that the profile is the last row of the layout
    // here; rowCount() - 1 would point at another line if more fields were added before the
    // button.
    userLayout->addWidget(browse, userLayout->rowCount() - 1, 2);
    addFields({"txt(5)", "cbo(0)", "txt(6)"}, QString(), page(1), userLayout);
    for (const char* key : {"txt(2)", "txt(3)"})
        qobject_cast<QLineEdit*>(control(QString::fromLatin1(key)))->setEchoMode(QLineEdit::Password);
    connect(browse, &QPushButton::clicked, this, [this] { Browse(control(QStringLiteral("txt(4)"))); });
    state_ = qobject_cast<QComboBox*>(control(QStringLiteral("cbo(0)")));

    // Page 3: the companies the user may open.
    auto* companies = new QVBoxLayout(page(3));
    companies->addWidget(new QLabel(QStringLiteral("Elenco aziende abilitate:"), page(3)));
    // The caption of the tick column is left empty on purpose of layout only: its 500 twips, 33
    // pixels, hold just the check box.
    grdAzi_ = newGrid(QStringLiteral("grdAzi"), {QString(), QStringLiteral("Codice"), QStringLiteral("Denominazione azienda")},
                      {500, 1300, 2600}, page(3));
    companies->addWidget(grdAzi_, 1);
    auto* selection = new QHBoxLayout;
    auto* all = new QPushButton(QStringLiteral("&Seleziona tutte"), page(3));
    auto* none = new QPushButton(QStringLiteral("&Deseleziona tutte"), page(3));
    SetControlName(all, QStringLiteral("cmdsel"), 0);
    SetControlName(none, QStringLiteral("cmdsel"), 1);
    selection->addWidget(all);
    selection->addWidget(none);
    companies->addLayout(selection);
    connect(all, &QPushButton::clicked, this, [this] { SelectAllCompanies(true); });
    connect(none, &QPushButton::clicked, this, [this] { SelectAllCompanies(false); });

    // Page 2: the profile and its rights.
    auto* profileLayout = new QGridLayout(page(2));
    addFields({"txt(7)", "txt(8)"}, QString(), page(2), profileLayout);
    rightsCaption_ = new QLabel(kRightsCaption, page(2));
    profileLayout->addWidget(rightsCaption_, profileLayout->rowCount(), 0, 1, 2);
    grd_ = newGrid(QStringLiteral("grd"),
                   {QStringLiteral("ID"), QStringLiteral("Chiave"), QStringLiteral("Procedura"), QStringLiteral("Abilitazione")},
                   {500, 1300, 2600, 1200}, page(2));
    // Hidden but still needed: SaveData reads each right's id back from this column.
    grd_->setColumnHidden(ColId, true);
    grd_->setContextMenuPolicy(Qt::CustomContextMenu);
    // rowAt gives -1 below the last row, and the current row is used instead. That can be -1 too,
    // which RightsPopup accepts.
    connect(grd_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const int row = grd_->rowAt(at.y());
        RightsPopup(row >= 0 ? row : grd_->currentRow());
    });
    profileLayout->addWidget(grd_, profileLayout->rowCount(), 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Annulla"), this);
    SetControlName(ok, QStringLiteral("cmd"), 0);
    SetControlName(cancel, QStringLiteral("cmd"), 99);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A tab's index is not its page number: the second account tab has index 1 but shows page 3.
    // The page number therefore travels in the tab data.
    connect(tabs_, &QTabBar::currentChanged, this,
            [this](int index) { showPage(tabs_->tabData(index).toInt()); });
    watchFields();
}

// An index without a tab, such as -1 when the bar becomes empty, has no tab data and reads as 0;
// the page then stays as it is.
void frmUsrMgr::showPage(int number) {
    if (number > 0) pages().showPage(number);
}

// ItemType and ItemName must be set before this call. On a form already loaded it only raises the
// window, so changing them while it is open does not reload anything; done clears IsLoaded and
// makes a new load possible.
void frmUsrMgr::Init() {
    if (IsLoaded) {
        raise();
        return;
    }
    // Adding the first tab to an empty bar emits currentChanged before setTabData has stored its
    // page number. The signals are held back and each branch shows its first page itself.
    const QSignalBlocker blocker(tabs_);
    while (tabs_->count() > 0) tabs_->removeTab(0);
    if (ItemType == 1) {
        tabs_->setTabData(tabs_->addTab(QStringLiteral("Generale")), 2);
        setWindowTitle(ItemName.isEmpty() ? QStringLiteral("Nuovo profilo") : QStringLiteral("Proprietà - ") + ItemName);
        showPage(2);
    } else {
        tabs_->setTabData(tabs_->addTab(QStringLiteral("Generale")), 1);
        tabs_->setTabData(tabs_->addTab(QStringLiteral("Aziende abilitate")), 3);
        // Each text starts with the stored state value and a colon. showUser selects by that
        // prefix, for example "-1:", and saving turns the leading number back into the state, so
        // the prefixes must stay in step with AccountData::state.
        state_->clear();
        state_->addItems({QStringLiteral("0: Attivo"), QStringLiteral("-1: Sospeso")});
        setWindowTitle(ItemName.isEmpty() ? QStringLiteral("Nuovo utente") : QStringLiteral("Proprietà - ") + ItemName);
        showPage(1);
    }
    // Switched before ShowData, because the profile field's look-up queries the Profiles table,
    // which is in the base database. The flag records that there is something to restore.
    db::SetLookupConnection(app_.cnnb.get());
    lookupsOnBase_ = true;
    IsLoaded = true;
    ShowData();
}

// Mode 1 leaves the account boxes, their locks and the state alone, as a profile does not use
// them. The password boxes are among those emptied by mode 0, so a typed password does not carry
// over to the next load.
void frmUsrMgr::Clear(int mode) {
    setLoading(true);
    setText(QStringLiteral("txt(7)"), QString());
    setText(QStringLiteral("txt(8)"), QString());
    if (mode == 0) {
        for (const char* key : {"txt(0)", "txt(1)", "txt(2)", "txt(3)", "txt(4)", "txt(5)", "txt(6)"})
            setText(QString::fromLatin1(key), QString());
        // Undoes the locks showUser sets for the system account, which would otherwise remain when
        // the same form is filled with another one.
        for (const char* key : {"txt(0)", "txt(4)"}) SetLocked(control(QString::fromLatin1(key)), false);
        findChild<QPushButton*>(QStringLiteral("cmdBrowse"))->setEnabled(true);
        SetLocked(state_, false);
        // Relies on Init having filled the combo; while it has no items findText gives -1 and no
        // state is selected.
        state_->setCurrentIndex(state_->findText(QStringLiteral("0: Attivo")));
    }
    setLoading(false);
}

// A failed read is reported here and not passed on to the caller, and the validation state goes
// back to editing in either case.
void frmUsrMgr::ShowData() {
    setValidationState(FillLoading);
    try {
        if (ItemType == 1) showProfile();
        else showUser();
    } catch (const std::exception& e) {
        MngError(e, kShowTitle);
    }
    setValidationState(FillEditing);
}

void frmUsrMgr::showUser() {
    Clear(0);
    // Clear has ended by switching loading off, so it is switched on again before the boxes are
    // filled.
    setLoading(true);
    header_->setText(ItemName.isEmpty() ? QStringLiteral("Nuovo utente") : ItemName);
    // Without a stored row the boxes keep what Clear(0) left: empty, with the state active. The
    // password is never shown for an existing account; its empty boxes mean that the stored one is
    // kept.
    if (const auto account = ReadAccount(*app_.cnnb, ItemName)) {
        setText(QStringLiteral("txt(0)"), account->code);
        setText(QStringLiteral("txt(1)"), account->fullName);
        setText(QStringLiteral("txt(4)"), account->profile);
        setText(QStringLiteral("txt(5)"), account->email);
        setText(QStringLiteral("txt(6)"), account->note);
        ComboSelectText(state_, QString::number(account->state) + QLatin1Char(':'), true);
    }
    // The test reads the box just filled, so a new account, whose code is empty, is never locked.
    // For the system account the code, profile and state are fixed; name, password, e-mail, note
    // and companies can still change. DataOK also uses the lock on the code to tell this account
    // from a new one typed with the reserved name.
    if (text(QStringLiteral("txt(0)")).compare(kAdministratorAccount, Qt::CaseInsensitive) == 0) {
        SetLocked(control(QStringLiteral("txt(0)")), true);
        SetLocked(control(QStringLiteral("txt(4)")), true);
        findChild<QPushButton*>(QStringLiteral("cmdBrowse"))->setEnabled(false);
        SetLocked(state_, true);
    }
    grdAzi_->setRowCount(0);
    for (const CompanyChoice& c : usrAziendeAbilitate(*app_.cnnb, text(QStringLiteral("txt(0)")))) {
        const int row = grdAzi_->rowCount();
        grdAzi_->insertRow(row);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(c.selected ? Qt::Checked : Qt::Unchecked);
        grdAzi_->setItem(row, ColSelected, tick);
        grdAzi_->setItem(row, ColCode, lockedItem(c.code));
        grdAzi_->setItem(row, ColName, lockedItem(c.name));
    }
    // The companies read whole.
    for (int c : {ColCode, ColName}) grdAzi_->resizeColumnToContents(c);
    setLoading(false);
}

void frmUsrMgr::showProfile() {
    Clear(1);
    setLoading(true);
    header_->setText(ItemName.isEmpty() ? QStringLiteral("Nuovo profilo") : ItemName);
    db::Connection& rightsDb = RightsDatabase(*app_.cnnb, app_.cnn.get());
    // The connections are compared by address: when the rights are not kept in the base database,
    // the caption names the session's company, since the levels shown apply there.
    rightsCaption_->setText(&rightsDb == app_.cnnb.get()
                                ? kRightsCaption
                                : kRightsCaption + QStringLiteral("  - Funzionalità azienda ") + app_.session().IDAzienda);
    // The name box is filled only when the profile is stored. The rights below are listed in any
    // case, so a new profile starts from the full list of features.
    if (const auto description = ReadProfileDescription(*app_.cnnb, ItemName)) {
        setText(QStringLiteral("txt(7)"), ItemName);
        setText(QStringLiteral("txt(8)"), *description);
    }
    grd_->setRowCount(0);
    for (const RightRow& r : ReadProfileRights(rightsDb, ItemName)) {
        const int row = grd_->rowCount();
        grd_->insertRow(row);
        grd_->setItem(row, ColId, lockedItem(QString::number(r.id)));
        grd_->setItem(row, ColKey, lockedItem(r.key));
        grd_->setItem(row, ColDescription, lockedItem(WithoutAccessKeys(r.description)));
        grd_->setItem(row, ColLevel, lockedItem(r.label));
    }
    // The procedures read whole, within the screen.
    for (int c : {ColKey, ColDescription, ColLevel}) grd_->resizeColumnToContents(c);
    setLoading(false);
}

QString frmUsrMgr::rightsGridCaption() const { return rightsCaption_->text(); }

// Works on the grid alone; nothing is stored until the profile is saved. The level codes serve as
// the menu's keys, followed by a separator and one extra entry for all rows.
void frmUsrMgr::RightsPopup(int row) {
    if (grd_->rowCount() == 0) return;
    QStringList keys, captions;
    for (const RightLevel& level : RightLevels()) {
        keys << level.code;
        captions << level.caption;
    }
    const QString chosen = ShowPopupMenu(keys.join(QLatin1Char(';')) + QStringLiteral(";-;allenabled"),
                                         captions.join(QLatin1Char(';')) + QStringLiteral(";-;Abilita tutto"));
    if (chosen.isEmpty() || chosen.compare(QStringLiteral("pop\\cancel"), Qt::CaseInsensitive) == 0) return;
    // Handled before the level lookup because this key is not a level, and it ignores `row`: it
    // works even when no row is selected.
    if (chosen == QLatin1String("allenabled")) {
        if (!AskYesNo(QStringLiteral("Abilitare tutte le funzionalità?"))) return;
        for (int r = 0; r < grd_->rowCount(); ++r) grd_->item(r, ColLevel)->setText(MapRightLevel(QStringLiteral("full")));
        return;
    }
    // The grid shows labels, so the chosen code is translated first. A choice with no label, or a
    // row of -1 from a click on empty space with nothing current, changes nothing.
    const QString label = MapRightLevel(chosen);
    if (!label.isEmpty() && row >= 0 && row < grd_->rowCount()) grd_->item(row, ColLevel)->setText(label);
}

void frmUsrMgr::SelectAllCompanies(bool selected) {
    for (int r = 0; r < grdAzi_->rowCount(); ++r)
        grdAzi_->item(r, ColSelected)->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
}

// Returns false so that a check can show its message, put the cursor in the field at fault and
// fail in a single return statement.
bool frmUsrMgr::refuse(const QString& message, const QString& key) {
    ShowMessage(message, QString(), PromptIcon::Warning);
    control(key)->setFocus(Qt::OtherFocusReason);
    return false;
}

// Checks run one after another and stop at the first failure, so the user sees one message at a
// time. Nothing is written here; warnings the user may override are asked as questions, and
// answering no counts as a failure.
bool frmUsrMgr::DataOK() {
    setValidationState(FillChecking);
    // The destructor puts the form back in the editing state on every way out, including the early
    // returns and an exception.
    struct Reset {
        frmUsrMgr* form;
        ~Reset() { form->setValidationState(FillEditing); }
    } reset{this};
    // The name is checked after the page's own validation, and the administration rule last, since
    // it may need several queries.
    if (ItemType == 1) return ValidateForm(this, page(2)) && profileNameFree() && keepsUsersAdministered();

    const QString code = text(QStringLiteral("txt(0)")).trimmed();
    // An unlocked box means this is not the stored system account, so its code is refused in any
    // letter case.
    if (!IsLocked(control(QStringLiteral("txt(0)"))) && code.compare(kAdministratorAccount, Qt::CaseInsensitive) == 0)
        return refuse(QStringLiteral("Impossibile utilizzare il codice '%1': è riservato all'amministratore del "
                                     "sistema. Scegliere un altro nome utente.")
                          .arg(kAdministratorAccount),
                      QStringLiteral("txt(0)"));
    if (!userCodeFree(code)) return false;
    const QString password = text(QStringLiteral("txt(2)"));
    if (password != text(QStringLiteral("txt(3)")))
        return refuse(QStringLiteral("Attenzione: le password digitate non coincidono! Ridigitare le password!"),
                      QStringLiteral("txt(2)"));
    if (state_->currentIndex() < 0)
        return refuse(QStringLiteral("E' necessario specificare uno stato per l'utente"), QStringLiteral("cbo(0)"));
    // With no company listed there is nothing to tick and no question is asked.
    if (grdAzi_->rowCount() > 0) {
        bool any = false;
        for (int r = 0; r < grdAzi_->rowCount(); ++r) any = any || grdAzi_->item(r, ColSelected)->checkState() == Qt::Checked;
        if (!any && !AskYesNo(QStringLiteral("Attenzione: non è stata abilitata alcuna azienda per l'utente %1!\n"
                                             "Proseguire comunque?")
                                  .arg(code)))
            return false;
    }
    // Validation is limited to page 1: the profile boxes on page 2 are mandatory but empty while
    // an account is edited, and would block the save.
    if (!ValidateForm(this, page(1)) || !keepsUsersAdministered(code)) return false;
    // A save that creates an account (a new code, or a code changed in the box)
    // sets its password: an empty one only when the user says so.
    if (password.isEmpty() && !AccountExists(*app_.cnnb, code)) {
        if (!AskYesNo(QStringLiteral("Attenzione: non è stata specificata alcuna password per l'utente %1!\n"
                                     "Proseguire comunque con una password vuota?")
                          .arg(code),
                      QString(), PromptIcon::Warning)) {
            control(QStringLiteral("txt(2)"))->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

// Called before the mandatory-field check. On a new account an empty code equals the empty
// ItemName and passes, leaving the refusal to ValidateForm.
bool frmUsrMgr::userCodeFree(const QString& code) {
    // A new account (or a code changed in the box) never takes a stored account's code.
    try {
        // An account keeps its own code whatever the letter case: one opened as "cassa1" and saved
        // as "CASSA1" passes without a query. Any other code must not be stored yet.
        if (code.compare(ItemName, Qt::CaseInsensitive) == 0 || !AccountExists(*app_.cnnb, code)) return true;
    } catch (const std::exception& e) {
        MngError(e, kSaveTitle);
        return false;
    }
    return refuse(QStringLiteral("Il nome utente '%1' è già registrato: scegliere un altro nome utente.").arg(code),
                  QStringLiteral("txt(0)"));
}

bool frmUsrMgr::profileNameFree() {
    // A new profile (or a name changed in the box) never takes a stored profile's name.
    const QString profile = text(QStringLiteral("txt(7)")).trimmed();
    try {
        // Same rule as for accounts, with case ignored. If the query fails the name counts as
        // taken, so the save stops after the error is shown.
        if (profile.compare(ItemName, Qt::CaseInsensitive) == 0 || !ProfileExists(*app_.cnnb, profile)) return true;
    } catch (const std::exception& e) {
        MngError(e, kSaveTitle);
        return false;
    }
    return refuse(QStringLiteral("Il profilo '%1' è già registrato: scegliere un altro nome.").arg(profile),
                  QStringLiteral("txt(7)"));
}

// Compares the level chosen in the grid with the stored rights, so it has to run before the
// profile is written.
bool frmUsrMgr::keepsUsersAdministered() {
    int row = -1;
    for (int r = 0; r < grd_->rowCount() && row < 0; ++r)
        if (grd_->item(r, ColKey)->text().compare(kUsersAdminKey, Qt::CaseInsensitive) == 0) row = r;
    // The cell holds a label, which MapRightLevel turns back into the level to test. If the grid
    // has no row for the users key, or the chosen level still allows administering, there is
    // nothing to lose and the database is not read.
    if (row < 0 || host::LevelMayAdminister(MapRightLevel(grd_->item(row, ColLevel)->text()))) return true;
    const QString profile = text(QStringLiteral("txt(7)")).trimmed();
    try {
        // Only a stored profile that allows administering now can lose that right. A new profile
        // passes, as does one that never had it, or one beside which another profile held by an
        // active account still has it.
        if (!ProfileExists(*app_.cnnb, profile) || !ProfileAdministersUsers(app_, profile) ||
            AnotherProfileAdministersUsers(app_, profile))
            return true;
    } catch (const std::exception& e) {
        MngError(e, kSaveTitle);
        return false;
    }
    ShowMessage(QStringLiteral("Il profilo '%1' è l'ultimo con cui un utente attivo può amministrare utenti e profili: "
                               "la sua abilitazione a \"%2\" deve restare \"%3\".")
                    .arg(profile, grd_->item(row, ColDescription)->text(), MapRightLevel(QStringLiteral("full"))),
                QString(), PromptIcon::Warning);
    grd_->setCurrentCell(row, ColLevel);
    grd_->setFocus(Qt::OtherFocusReason);
    return false;
}

// Applies only when a stored account is saved under its own code. A new or changed code adds
// another row and leaves the opened account as it was.
bool frmUsrMgr::keepsUsersAdministered(const QString& code) {
    if (ItemName.isEmpty() || code.compare(ItemName, Qt::CaseInsensitive) != 0) return true;
    try {
        // The left side uses the edited values, LastUsersAdministrator the stored row. Choosing
        // "-1: Sospeso" gives -1, so `stays` is false and the save passes only if this is not the
        // last active administrator; moving to a profile without the right works the same way.
        const bool stays = ComboTextBefore(state_).trimmed().toInt() == 0 &&
                           ProfileAdministersUsers(app_, text(QStringLiteral("txt(4)")).trimmed());
        if (stays || !LastUsersAdministrator(app_, code)) return true;
    } catch (const std::exception& e) {
        MngError(e, kSaveTitle);
        return false;
    }
    return refuse(LastUsersAdministratorMessage(code), QStringLiteral("txt(4)"));
}

// Expects DataOK to have passed, as Confirm ensures. The right to administer is checked here again
// under the users key, because the save must not depend on how the dialog was opened.
bool frmUsrMgr::SaveData() {
    if (!host::CheckMayAdminister(kUsersAdminKey, kSaveTitle)) return false;
    if (ItemType == 1) {
        std::vector<RightRow> rows;
        // Every row goes in, changed or not: WriteProfile rewrites the profile's rights as a
        // whole, so a row left out would lose its level.
        for (int r = 0; r < grd_->rowCount(); ++r)
            rows.push_back({grd_->item(r, ColId)->text().toLongLong(), grd_->item(r, ColKey)->text(),
                            grd_->item(r, ColDescription)->text(), grd_->item(r, ColLevel)->text()});
        const QString profile = text(QStringLiteral("txt(7)")).trimmed();
        const QString description = text(QStringLiteral("txt(8)")).trimmed();
        db::Connection& rightsDb = RightsDatabase(*app_.cnnb, app_.cnn.get());
        return db::RunOperation(*app_.cnnb, kSaveTitle,
                                [&] { WriteProfile(*app_.cnnb, rightsDb, profile, description, rows); });
    }
    AccountData a;
    a.code = text(QStringLiteral("txt(0)")).trimmed();
    a.fullName = text(QStringLiteral("txt(1)")).trimmed();
    a.profile = text(QStringLiteral("txt(4)")).trimmed();
    a.email = text(QStringLiteral("txt(5)")).trimmed();
    // The note is stored as typed, and so is the password below; the other texts are trimmed, as
    // DataOK does with the code it checks.
    a.note = text(QStringLiteral("txt(6)"));
    a.state = ComboTextBefore(state_).trimmed().toInt();
    std::vector<CompanyChoice> companies;
    // Unticked companies are passed too, with their flag false; WriteAccount stores the selected
    // ones in place of the old set.
    for (int r = 0; r < grdAzi_->rowCount(); ++r)
        companies.push_back({grdAzi_->item(r, ColSelected)->checkState() == Qt::Checked, grdAzi_->item(r, ColCode)->text(),
                             grdAzi_->item(r, ColName)->text()});
    const QString password = text(QStringLiteral("txt(2)"));
    // The empty password box goes through unchanged, which keeps the stored password of an
    // existing account. The audit stamp takes the session's user, not the account being edited.
    return db::RunOperation(*app_.cnnb, kSaveTitle,
                            [&] { WriteAccount(*app_.cnnb, a, password, companies, app_.session().UserName); });
}

// Works from ItemName and not from the boxes, so Init need not have run.
bool frmUsrMgr::Delete() {
    if (!host::CheckMayAdminister(kUsersAdminKey, QStringLiteral("Eliminazione"))) return false;
    // No last-administrator check is needed for a profile: one that accounts use is refused by
    // DeleteProfile, and an unused one gives nobody the right.
    if (ItemType == 1) return DeleteProfile(*app_.cnnb, RightsDatabase(*app_.cnnb, app_.cnn.get()), ItemName);
    try {
        // Asked before DeleteAccount, so the user is not made to confirm a deletion that would
        // then be refused. A failed check also stops the deletion.
        if (LastUsersAdministrator(app_, ItemName)) {
            ShowMessage(LastUsersAdministratorMessage(ItemName), QStringLiteral("Eliminazione"), PromptIcon::Warning);
            return false;
        }
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Eliminazione"));
        return false;
    }
    return DeleteAccount(*app_.cnnb, ItemName);
}

// The dialog closes only after a successful save; on failure it stays open with the input intact.
bool frmUsrMgr::Confirm() {
    if (!DataOK() || !SaveData()) return false;
    accept();
    return true;
}

// Fields without a list definition are ignored; in this form only txt(4) has one.
void frmUsrMgr::browseField(QWidget* ctl) {
    const FieldSpec* field = FindField(fields(), ControlKey(ctl));
    if (!field || !field->list.isSet()) return;
    // The list reads the session's company connection: the profiles live in the base database.
    const SessionServices saved = CurrentSession();
    SessionServices onBase = saved;
    onBase.company = app_.cnnb.get();
    SetSessionServices(onBase);
    const bool chosen = OpenFieldList(ctl, field->list);
    // The swapped services are shared by the session, so they are put back as soon as the list
    // closes, before the focus and key handling below can run other code.
    SetSessionServices(saved);
    ctl->setFocus(Qt::OtherFocusReason);
    // Only a choice moves on to the next field; after a cancelled list the cursor stays in this
    // one.
    if (chosen) SendKeyString(QStringLiteral("{TAB}"));
}

// OK and Annulla both end here. The look-ups are restored before QDialog::done, which emits the
// finished signals: code connected to them already finds the company connection in place.
void frmUsrMgr::done(int result) {
    setLoading(true);
    restoreLookups();
    IsLoaded = false;
    QDialog::done(result);
}

}  // namespace velmarp
