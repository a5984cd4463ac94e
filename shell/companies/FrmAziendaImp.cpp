/*
 * Runs the four-page wizard that leads to a new company. Forward and back move through the pages,
 * and the choice made on the first one decides the path: creating ends the dialog at once, while
 * importing goes on to the old archive, its list of companies and the import itself. The outcome
 * is left in CancelSelected and Mode, which RunCompanyWizard reads after the dialog has closed.
 * The companies read from the archive stay in companies_ until the import picks one.
 */
#include "companies/FrmAziendaImp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "KeyRights.h"
#include "app/cApplication.h"
#include "companies/frmNewAzi.h"
#include "core/FileDialogs.h"
#include "core/Prompt.h"
#include "errors/ErrorReporter.h"
#include "files/IniAccess.h"
#include "session/DatabaseLocation.h"
#include "session/Session.h"

namespace velmarp {

namespace {

// The values are the indexes in pages_, so they must follow the order of the addWidget calls in
// the constructor. back() also relies on this order, as it goes to page - 1.
enum Page { Choice = 0, Folder = 1, Companies = 2, Result = 3 };

// The path-mapping setting of the installation: INI [Percorsi] MappaPercorsi.
PathMappings mappingsOf(cApplication& app) {
    // Read from the INI file at each call, once for listing the companies and again for the
    // import.
    return ParsePathMappings(IniRead(QStringLiteral("Percorsi"), QStringLiteral("MappaPercorsi"), app.session().IniFile));
}

}  // namespace

FrmAziendaImp::FrmAziendaImp(cApplication& app, QString companiesFolder, QWidget* parent)
    : QDialog(parent), app_(app), companiesFolder_(std::move(companiesFolder)) {
    setWindowTitle(QStringLiteral("Creazione nuova azienda/studio"));
    auto* layout = new QVBoxLayout(this);
    auto* header = new QLabel(QStringLiteral("Scegliere il tipo di operazione da effettuare:"));
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, QColor(147, 173, 188));
    header->setPalette(palette);
    layout->addWidget(header);
    pages_ = new QStackedWidget;
    layout->addWidget(pages_, 1);

    auto* choice = new QWidget;
    auto* choiceLayout = new QVBoxLayout(choice);
    optCreate_ = new QRadioButton(QStringLiteral("Crea una nuova azienda/studio"));
    optCreate_->setChecked(true);
    choiceLayout->addWidget(optCreate_);
    choiceLayout->addWidget(new QLabel(QStringLiteral("Crea una azienda/studio per la versione corrente "
                                                      "dell'applicativo. E' possibile creare una nuova azienda partendo "
                                                      "da un archivio già esistente.")));
    // This button needs no member: the two radio buttons share a parent and exclude each other, so
    // optCreate_ being unchecked means import.
    choiceLayout->addWidget(new QRadioButton(QStringLiteral("Importa un'azienda dalla versione precedente")));
    choiceLayout->addWidget(new QLabel(QStringLiteral("Tutti i dati di un archivio della versione precedente "
                                                      "(anagrafiche, servizi e documenti) vengono riportati in un nuovo "
                                                      "archivio; l'archivio di origine resta invariato e utilizzabile "
                                                      "con la versione precedente.")));
    // Runs after the page's labels have been created, since findChildren finds only those already
    // placed in it.
    for (QLabel* l : choice->findChildren<QLabel*>()) l->setWordWrap(true);
    pages_->addWidget(choice);

    auto* folder = new QWidget;
    auto* folderLayout = new QVBoxLayout(folder);
    folderLayout->addWidget(new QLabel(QStringLiteral("Specificare la cartella di installazione della versione "
                                                      "precedente del software, oppure il suo archivio (.mdb):")));
    folderLayout->addWidget(new QLabel(QStringLiteral("Percorso V.E.L.M.A.R. versione precedente:")));
    auto* row = new QHBoxLayout;
    txtFolder_ = new QLineEdit;
    row->addWidget(txtFolder_);
    auto* browseButton = new QToolButton;
    browseButton->setText(QStringLiteral("..."));
    connect(browseButton, &QToolButton::clicked, this, &FrmAziendaImp::browse);
    row->addWidget(browseButton);
    folderLayout->addLayout(row);
    folderLayout->addWidget(new QLabel(QStringLiteral("Si consiglia l'uso del pulsante di ricerca per identificare "
                                                      "correttamente la cartella.")));
    folderLayout->addStretch();
    pages_->addWidget(folder);

    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->addWidget(new QLabel(QStringLiteral("Selezionare l'azienda da importare e premere il pulsante <Fine>:")));
    grd_ = new QTreeWidget;
    grd_->setHeaderLabels({QStringLiteral("Azienda"), QStringLiteral("Codice")});
    grd_->setRootIsDecorated(false);
    listLayout->addWidget(grd_);
    pages_->addWidget(list);

    auto* result = new QWidget;
    auto* resultLayout = new QVBoxLayout(result);
    lblStatus_ = new QLabel(QStringLiteral("Attendere..."));
    QFont bold = lblStatus_->font();
    bold.setBold(true);
    lblStatus_->setFont(bold);
    lblStatus_->setWordWrap(true);
    resultLayout->addWidget(lblStatus_);
    txtReport_ = new QPlainTextEdit;
    txtReport_->setReadOnly(true);
    resultLayout->addWidget(txtReport_);
    pages_->addWidget(result);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdBack_ = new QPushButton(QStringLiteral("<  &Indietro"));
    cmdNext_ = new QPushButton(QStringLiteral("&Avanti  >"));
    cmdCancel_ = new QPushButton(QStringLiteral("A&nnulla"));
    for (QPushButton* b : {cmdBack_, cmdNext_, cmdCancel_}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(cmdBack_, &QPushButton::clicked, this, &FrmAziendaImp::back);
    connect(cmdNext_, &QPushButton::clicked, this, &FrmAziendaImp::forward);
    // The same button closes the wizard after a successful import, so the dialog then ends as
    // rejected too. Callers must therefore read CancelSelected, not the result of exec().
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
    showPage(Choice);
    resize(520, 400);
}

// Every page change goes through here so that the buttons match the page. Result hides both Back
// and Next because the import starts as soon as it is shown; Choice has nothing to go back to.
void FrmAziendaImp::showPage(int page) {
    pages_->setCurrentIndex(page);
    cmdBack_->setVisible(page != Choice && page != Result);
    cmdNext_->setVisible(page != Result);
    cmdNext_->setText(page == Companies ? QStringLiteral("&Fine") : QStringLiteral("&Avanti  >"));
}

// Handles Next according to the current page. A step that fails its check returns or stays without
// changing the page, so the user can correct the entry and press Next again.
void FrmAziendaImp::forward() {
    const int page = pages_->currentIndex();
    if (page == Choice && optCreate_->isChecked()) {
        Mode = 0;
        CancelSelected = false;
        accept();
        return;
    }
    // Set again at each step, because the user may go back to the first page and change the
    // choice; creating sets it to 0 before accepting.
    Mode = 1;
    if (page == Choice) {
        // The import registers a company and writes its database: administering the archives only.
        if (!host::CheckMayAdminister(QStringLiteral("tools\\config_archivi"), windowTitle())) return;
        showPage(Folder);
    } else if (page == Folder) {
        if (listCompanies()) showPage(Companies);
    } else if (page == Companies) {
        if (!grd_->currentItem()) {
            ShowMessage(QStringLiteral("Selezionare l'azienda da importare."));
            return;
        }
        // The page is switched first, since runImport writes its status and report there.
        showPage(Result);
        runImport();
    }
}

void FrmAziendaImp::back() {
    const int page = pages_->currentIndex();
    // From Companies (2) this goes to Folder (1), and from there to Choice (0), where it stops.
    if (page > Choice) showPage(page - 1);
}

void FrmAziendaImp::browse() {
    const QString chosen = BrowseForFolder(this, QStringLiteral("Cartella VELMAR versione precedente"));
    if (!chosen.isEmpty()) txtFolder_->setText(chosen);
}

// Fills the list and companies_ from the entered text, which may be an archive or an installation
// folder; for a folder the archive is looked up first. Both are cleared at the start, so a failed
// attempt leaves no companies from an earlier folder. False keeps the wizard on the folder page.
bool FrmAziendaImp::listCompanies() {
    grd_->clear();
    companies_.clear();
    const PathMappings mappings = mappingsOf(app_);
    QString archive = txtFolder_->text().trimmed();
    if (!IsAccessArchive(archive)) {
        archive = OldBaseArchive(archive, mappings);
        if (archive.isEmpty()) return false;
    }
    try {
        companies_ = CompaniesOfArchive(archive, mappings);
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Importazione guidata"));
        return false;
    }
    // Rows are added in the order of companies_ and are not sorted, because runImport uses the row
    // number as the index into that vector.
    for (const OldCompany& c : companies_) grd_->addTopLevelItem(new QTreeWidgetItem({c.name, c.code}));
    // Selects the first company so that Next works at once; with an empty list nothing is current
    // and forward() asks for a selection.
    if (grd_->topLevelItemCount() > 0) grd_->setCurrentItem(grd_->topLevelItem(0));
    return true;
}

// Imports the selected company and shows the outcome on the Result page. It needs a current row,
// which forward() has checked. The import runs within this call, so the window is locked before it
// starts.
void FrmAziendaImp::runImport() {
    const OldCompany chosen = companies_.at(grd_->indexOfTopLevelItem(grd_->currentItem()));
    importing_ = true;
    for (QPushButton* b : {cmdBack_, cmdNext_, cmdCancel_}) b->setEnabled(false);
    // Lets the Result page and the disabled buttons be drawn before the import occupies this
    // thread.
    QApplication::processEvents();
    ImportContext ctx{*app_.cnnb,
                      app_.DbBase,
                      companiesFolder_,
                      QDir(app_.programFolder()).filePath(QStringLiteral("reports")),
                      app_.serverPasswords(),
                      app_.session().UserName,
                      mappingsOf(app_)};
    const ImportOutcome outcome = ImportCompany(chosen, ctx);
    importing_ = false;
    cmdCancel_->setEnabled(true);
    if (outcome.imported) {
        // From here on closing the wizard counts as success, and RunCompanyWizard answers true.
        CancelSelected = false;
        cmdCancel_->setText(QStringLiteral("&Chiudi"));
        lblStatus_->setText(QStringLiteral("Archivio importato correttamente!"));
        const QStringList lines = outcome.report.lines();
        // The first paragraph lists what was not imported, or says that everything was. The notes
        // and the upgrade log follow when there are any, so a successful import can still report
        // data left behind.
        QStringList text{lines.isEmpty() ? QStringLiteral("Tutti i dati sono stati importati.")
                                         : QStringLiteral("Dati non importati:\n") + lines.join('\n')};
        text += outcome.report.notes;
        if (!outcome.report.upgradeLog.isEmpty())
            text << QStringLiteral("Aggiornamento archivio:\n") + outcome.report.upgradeLog.join('\n');
        txtReport_->setPlainText(text.join('\n'));
    } else {
        CancelSelected = true;
        lblStatus_->setText(QStringLiteral("Importazione archivio azienda non riuscita"));
        cmdBack_->setEnabled(true);
        cmdBack_->setVisible(true);
    }
    QApplication::beep();
}

// Refuses to close the window while importing_ is set, as runImport still uses the dialog's
// widgets when the import returns.
void FrmAziendaImp::closeEvent(QCloseEvent* event) {
    if (importing_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

bool RunCompanyWizard(cApplication& app, const QString& companiesFolder, QWidget* parent) {
    FrmAziendaImp wizard(app, companiesFolder, parent);
    wizard.exec();
    // CancelSelected starts as true, so leaving the wizard on any page without a confirmed choice
    // or a finished import ends here.
    if (wizard.CancelSelected) return false;
    if (wizard.Mode == 1) return true;
    // Mode 0 has only chosen to create: the company window does the work, and its answer becomes
    // the wizard's.
    return ShowCompanyWindow(app, 0, QString(), parent);
}

}  // namespace velmarp
