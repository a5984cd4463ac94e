/*
 * Dialog for the location of the base archive and for the companies listed in it. The text in the
 * path field drives everything: loadCompanies and confirm both read it through path(), ask
 * passwords_ for a password and build settings with LocationSettings. The company actions work on
 * the session's open base database instead, so they are allowed only while manages() finds that
 * the field still names it. Confirming only checks the location and accepts the dialog; the
 * outcome is left in path() and newServerPassword().
 */
#include "session/FrmPath.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/cApplication.h"
#include "companies/CompanyDeletion.h"
#include "companies/FrmAziendaImp.h"
#include "companies/frmNewAzi.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"
#include "KeyRights.h"
#include "ProgramHost.h"
#include "session/BaseLocationRights.h"
#include "session/DatabaseLocation.h"
#include "session/Session.h"

namespace velmarp {

// The lambda copies storedLocation_ while the members are being initialised, so that member must
// be declared ahead of passwords_ in the class.
FrmPath::FrmPath(int mode, const QString& baseLocation, cApplication* app, QString companiesFolder, QWidget* parent)
    : QDialog(parent), mode_(mode), app_(app), companiesFolder_(std::move(companiesFolder)),
      storedLocation_(baseLocation.trimmed()),
      passwords_([stored = storedLocation_] { return BaseDbPasswordLocation(stored); }, &BaseDbPasswordSetting,
                 ServerPasswordBox(kArchivesTitle)) {
    setWindowTitle(kArchivesTitle);
    txtPath_ = new QLineEdit(baseLocation);
    auto* browseButton = new QPushButton(QStringLiteral("..."));
    browseButton->setToolTip(QStringLiteral("Cerca archivio DBDIBASE ..."));
    auto* refresh = new QPushButton(QStringLiteral("&Aggiorna"));
    lsv_ = new QTreeWidget;
    lsv_->setHeaderLabels({QStringLiteral("Codice"), QStringLiteral("Denominazione"), QStringLiteral("Percorso archivio"),
                           QStringLiteral("Percorso reports")});
    lsv_->setRootIsDecorated(false);
    lsv_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The position is the meaning: 0 adds, 1 removes, 2 shows the properties. The connections
    // below and enableButtons rely on it.
    const char* captions[3] = {"A&ggiungi", "&Rimuovi", "&Proprietà"};
    for (int i = 0; i < 3; ++i) cmdAz_[i] = new QPushButton(QString::fromUtf8(captions[i]));
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("&Conferma"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Esci"), QDialogButtonBox::RejectRole);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(txtPath_);
    pathRow->addWidget(browseButton);
    auto* companyButtons = new QHBoxLayout;
    companyButtons->addStretch();
    for (QPushButton* b : cmdAz_) companyButtons->addWidget(b);
    companyButtons->addWidget(refresh);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Percorso archivio di base:")));
    layout->addLayout(pathRow);
    layout->addWidget(new QLabel(QStringLiteral("Aziende correntemente installate:")));
    layout->addWidget(lsv_);
    layout->addLayout(companyButtons);
    layout->addWidget(buttons);
    resize(700, 420);
    // A profile that may not change the location only sees it.
    const bool changes = MayChangeBaseLocation(app_);
    // A read-only field can still be selected and copied, which a disabled one would not allow.
    txtPath_->setReadOnly(!changes);
    browseButton->setEnabled(changes);

    connect(browseButton, &QPushButton::clicked, this, &FrmPath::browse);
    connect(refresh, &QPushButton::clicked, this, &FrmPath::loadCompanies);
    connect(cmdAz_[0], &QPushButton::clicked, this, &FrmPath::addCompany);
    connect(cmdAz_[1], &QPushButton::clicked, this, &FrmPath::removeCompany);
    connect(cmdAz_[2], &QPushButton::clicked, this, &FrmPath::showProperties);
    connect(lsv_, &QTreeWidget::itemSelectionChanged, this, &FrmPath::enableButtons);
    // A double-click follows the state of the button, so it does nothing where the properties are
    // not offered.
    connect(lsv_, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (cmdAz_[2]->isEnabled()) showProperties();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &FrmPath::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Comes last because it uses the list and the buttons; it may already show a message before
    // the dialog is visible.
    loadCompanies();
}

QPushButton* FrmPath::button(int index) const { return cmdAz_[index]; }

void FrmPath::refused(const QString& needed) {
    ShowMessage(host::OperationDeniedText(kArchivesKey, needed), windowTitle(), PromptIcon::Warning);
}

// Only the session's open base database, from the menu, and only for a
// profile that administers the companies; otherwise the list is read-only.
bool FrmPath::manages() const {
    // The path is compared as exact text, so even a difference in case makes the list read-only.
    // Typing in the field does not refresh the buttons, which is why each action asks again before
    // it runs.
    return mode_ != 0 && app_ && app_->cnnb && path() == app_->DbBase && host::MayAdminister(kArchivesKey);
}

QString FrmPath::selectedCode() const {
    const QList<QTreeWidgetItem*> selected = lsv_->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

// Adding needs no selection, the other two need a code. A true manages() implies that app_ is set,
// so the session is read only after that test.
void FrmPath::enableButtons() {
    const QString code = selectedCode();
    cmdAz_[0]->setEnabled(manages());
    cmdAz_[2]->setEnabled(manages() && !code.isEmpty());
    // The company of the session cannot be removed.
    cmdAz_[1]->setEnabled(manages() && !code.isEmpty() &&
                          code.compare(app_->session().IDAzienda, Qt::CaseInsensitive) != 0);
}

void FrmPath::addCompany() {
    if (!manages()) return refused(QStringLiteral("full"));
    RunCompanyWizard(*app_, companiesFolder_, this);
    loadCompanies();
}

void FrmPath::showProperties() {
    const QString code = selectedCode();
    if (code.isEmpty()) return;
    if (!manages()) return refused(QStringLiteral("full"));
    ShowCompanyWindow(*app_, 1, code, this);
    // The window may have changed what the list shows, so it is read again.
    loadCompanies();
}

// Deletes only after two separate confirmations, and reports success only when EliminaAzienda
// returns 0. The list is reloaded even after a refusal or a failure, so it shows what the database
// really holds.
void FrmPath::removeCompany() {
    const QString code = selectedCode();
    if (code.isEmpty() || code.compare(app_->session().IDAzienda, Qt::CaseInsensitive) == 0) return;
    if (!manages()) return refused(QStringLiteral("full"));
    QApplication::beep();
    if (AskYesNo(QStringLiteral("Eliminare l'azienda '%1' ?").arg(code))) {
        QApplication::beep();
        if (AskYesNo(QStringLiteral("Si conferma l'eliminazione definitiva dell'azienda '%1' ?").arg(code)) &&
            EliminaAzienda(*app_->cnnb, code, app_->serverPasswords(), app_->DBAzienda, app_->DbBase) == 0)
            ShowMessage(QStringLiteral("L'azienda '%1' è stata eliminata.").arg(code));
    }
    loadCompanies();
}

QString FrmPath::path() const { return txtPath_->text().trimmed(); }

// Empty when the password already held for the stored location serves the current one too;
// otherwise it is what was typed for this location.
std::optional<QString> FrmPath::newServerPassword() const {
    const QString location = path();
    if (HeldPasswordServes(location, BaseDbPasswordLocation(storedLocation_))) return std::nullopt;
    return passwords_.typedFor(location);
}

// The list is cleared and the buttons updated first, so that each early return below leaves no
// rows of an earlier location behind.
void FrmPath::loadCompanies() {
    lsv_->clear();
    enableButtons();
    const QString location = path();
    // LocationSettings would take an .mdb file for SQLite, so it is turned away before anything
    // opens it.
    if (IsAccessArchive(location)) return;
    const std::optional<QString> password = passwords_.find(location);
    // Only an absent password stops here; an empty one is still a value and goes on.
    if (!password) return;
    try {
        const db::ConnectionSettings settings = LocationSettings(location, *password);
        // The empty path is tested first, so DatabaseExists is not asked about it.
        if (location.isEmpty() || !DatabaseExists(settings)) {
            ShowMessage(QStringLiteral("Specificare un nome di file valido ed esistente!"), QString(), PromptIcon::Warning);
            txtPath_->setFocus();
            return;
        }
        auto base = db::OpenConnection(settings);
        // The columns follow the order of the header labels, and the code must stay first because
        // selectedCode reads column 0.
        base->forEachRow(QStringLiteral("SELECT Codice_Ditta, Denominazione, PercorsoMDB, ReportsPath FROM TabDitte "
                                        "ORDER BY Codice_Ditta"),
                         {}, [&](const db::RowView& row) {
                             lsv_->addTopLevelItem(new QTreeWidgetItem(
                                 {row.value(0).toText(), row.value(1).toText(), row.value(2).toText(), row.value(3).toText()}));
                             return true;
                         });
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Recupero aziende installate"));
    }
    // Also reached after an error, when rows read before it may already be in the list.
    enableButtons();
}

void FrmPath::browse() {
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Ricerca archivi"), path(),
                                                      QStringLiteral("Archivio di base (*.db)"));
    // A cancelled choice returns an empty name and keeps the field as it was. The list still shows
    // the previous archive until it is refreshed.
    if (!file.isEmpty()) txtPath_->setText(file);
}

void FrmPath::confirm() {
    const QString location = path();
    if (location.isEmpty()) {
        ShowMessage(QStringLiteral("Attenzione! E' necessario specificare il percorso per l'archivio DBDIBASE !"),
                    QString(), PromptIcon::Warning);
        return;
    }
    // Both sides are trimmed, so added spaces are no change. A profile without the right can still
    // confirm the stored location.
    if (location != storedLocation_ && !MayChangeBaseLocation(app_)) return refused(QStringLiteral("edit"));
    const std::optional<QString> password = passwords_.find(location);
    if (!password) return;
    // Stays false when the check throws, so an unreachable server gets the same message as a
    // missing file and the dialog stays open.
    bool exists = false;
    try {
        exists = !IsAccessArchive(location) && DatabaseExists(LocationSettings(location, *password));
    } catch (const std::exception&) {
    }
    if (!exists) {
        ShowMessage(QStringLiteral("Attenzione! L'archivio %1 non esiste nella posizione specificata!").arg(location),
                    QString(), PromptIcon::Warning);
        txtPath_->setFocus();
        return;
    }
    accept();
}

}  // namespace velmarp
