/*
 * Builds and runs the window that creates a company (mode 0) or edits an installed one. The year,
 * date, source and copy-option fields exist only in mode 0 and are null otherwise, so code that
 * touches them depends on the mode. Choosing a source proposes the archive and reports folders,
 * typing a code refreshes the reports folder, and leaving the year field proposes both dates. On
 * OK, confirm() gathers the fields through form() and passes them to the data check and then to
 * the save; the window is accepted only when both succeed.
 */
#include "companies/frmNewAzi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

#include "KeyRights.h"
#include "app/cApplication.h"
#include "companies/CompanyPaths.h"
#include "companies/CompanyCode.h"
#include "companies/CompanyRegistry.h"
#include "core/Clock.h"
#include "core/FileDialogs.h"
#include "files/PathNames.h"
#include "session/DatabaseLocation.h"
#include "session/InitialArchives.h"
#include "session/Session.h"
#include "session/UserAccounts.h"
#include "text/TypedEntry.h"
#include "forms/FieldLeaveCheck.h"
#include "forms/FormKeys.h"

namespace velmarp {

namespace {

// Dynamic property that carries a field's help text. eventFilter reads it when the field gains
// focus, so a widget needs both this property and the event filter to show its help.
const char* const kHelpProperty = "velmarpHelp";

// Writes the day first, so 1 March 2024 gives 01/03/2024. The user may edit the text afterwards,
// and form() reads it back through TypedDate.
QString italianText(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

frmNewAzi::frmNewAzi(cApplication& app, int mode, const QString& code, QWidget* parent)
    : QDialog(parent), app_(app), mode_(mode), initialCode_(code) {
    setWindowTitle(mode == 0 ? QStringLiteral("Inserimento nuova azienda") : QStringLiteral("Impostazioni azienda"));
    auto* outer = new QHBoxLayout(this);
    auto* fields = new QWidget;
    auto* layout = new QFormLayout(fields);
    outer->addWidget(fields, 2);
    lblInfo_ = new QLabel;
    lblInfo_->setWordWrap(true);
    lblInfo_->setMinimumWidth(220);
    lblInfo_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    outer->addWidget(lblInfo_, 1);

    txtCode_ = addField(layout, QStringLiteral("Codice azienda"),
                        QStringLiteral("Specificare un codice per la nuova azienda da generare. Il codice può essere "
                                       "alfanumerico e può essere lungo al massimo 10 caratteri.\nN.B. Il codice "
                                       "inserito verrà utilizzato anche come nome dell'archivio dati aziendale.\n\n"
                                       "Esempio:\nStudio Bianchi & Associati\nBIANCHI"));
    txtCode_->setMaxLength(kCompanyCodeMaxLength);
    txtName_ = addField(layout, QStringLiteral("Ragione sociale"),
                        QStringLiteral("Specificare la ragione sociale della nuova azienda.\nEsempio:\nStudio Bianchi & "
                                       "Associati"));
    txtName_->setMaxLength(kCompanyNameMaxLength);
    if (mode == 0) {
        txtYear_ = addField(layout, QStringLiteral("Anno esercizio"), QStringLiteral("Specificare l'anno di esercizio"));
        txtFrom_ = addField(layout, QStringLiteral("Da data"),
                            QStringLiteral("Specificare la data di inizio esercizio.\nGeneralmente corrisponde al primo "
                                           "giorno dell'anno solare."));
        txtTo_ = addField(layout, QStringLiteral("A data"),
                          QStringLiteral("Specificare la data di fine esercizio.\nGeneralmente corrisponde all'ultimo "
                                         "giorno dell'anno solare."));
        cboSource_ = new QComboBox;
        cboSource_->setProperty(kHelpProperty,
                                QStringLiteral("Una nuova azienda deve essere generata partendo da un'azienda sorgente "
                                               "già esistente. Selezionare dall'elenco a discesa l'azienda dalla quale "
                                               "verrà generata quella nuova."));
        cboSource_->installEventFilter(this);
        layout->addRow(QStringLiteral("Azienda sorgente"), cboSource_);
        chkParties_ = new QCheckBox(QStringLiteral("Riporta anagrafiche clienti e fornitori"));
        chkParties_->setProperty(kHelpProperty, QStringLiteral("Abilitando questa opzione, i clienti e fornitori "
                                                               "dell'azienda sorgente verranno riportati anche nella "
                                                               "nuova azienda."));
        chkCatalogue_ = new QCheckBox(QStringLiteral("Riporta anagrafiche articoli e servizi"));
        chkCatalogue_->setChecked(true);
        chkCatalogue_->setProperty(kHelpProperty, QStringLiteral("Abilitando questa opzione, i codici dei servizi (o "
                                                                 "articoli) presenti nell'azienda sorgente verranno "
                                                                 "riportati anche nella nuova azienda."));
        chkFull_ = new QCheckBox(QStringLiteral("Esegui una copia completa dell'azienda"));
        chkFull_->setProperty(kHelpProperty,
                              QStringLiteral("Abilitando questa opzione, la nuova azienda verrà copiata completamente da "
                                             "quella sorgente. In questo caso verranno riportati tutti i dati "
                                             "dell'azienda sorgente (Anagrafiche, movimenti contabili e di magazzino, "
                                             "saldi ecc.)."));
        for (QCheckBox* box : {chkParties_, chkCatalogue_, chkFull_}) {
            box->installEventFilter(this);
            layout->addRow(QString(), box);
        }
        connect(chkFull_, &QCheckBox::toggled, this, &frmNewAzi::fullCopyToggled);
        // The handler writes to txtArchive_ and txtReports_, which are created further down. The
        // list must therefore stay empty until both exist, because adding its first entry already
        // changes the current index.
        connect(cboSource_, &QComboBox::currentIndexChanged, this, &frmNewAzi::sourceChosen);
        // The lambda always answers true, so an unusable year is not refused at this point;
        // yearTyped just leaves the dates as they are.
        forms::CheckWhenLeft(txtYear_, [this] {
            yearTyped();
            return true;
        });
    }
    // Filled by addField, so that the button can be disabled together with its text field.
    QToolButton* browseArchiveButton = nullptr;
    txtArchive_ = addField(layout, QStringLiteral("Percorso archivio"),
                           QStringLiteral("Specificare il percorso completo dell'archivio della nuova azienda. E' "
                                          "possibile modificare il percorso suggerito per posizionare l'archivio "
                                          "aziendale in una diversa cartella."),
                           &frmNewAzi::browseArchive, &browseArchiveButton);
    // A new company of a server installation is a database on that server: no folder to choose.
    if (mode == 0 && IsServerLocation(app_.DbBase))
        for (QWidget* unused : {static_cast<QWidget*>(txtArchive_), static_cast<QWidget*>(browseArchiveButton)})
            unused->setEnabled(false);
    txtReports_ = addField(layout, QStringLiteral("Percorso reports"),
                           QStringLiteral("Specificare il percorso della cartella contenente i reports (stampe) della "
                                          "nuova azienda. E' consigliato lasciare inalterato il percorso suggerito."),
                           &frmNewAzi::browseReports);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    // The help role raises neither accepted nor rejected, so pressing this button leaves the
    // window open. It starts checked because the panel starts visible, and from then on each
    // toggle shows or hides it.
    auto* help = buttons->addButton(QStringLiteral("Suggerisci"), QDialogButtonBox::HelpRole);
    help->setCheckable(true);
    help->setChecked(true);
    connect(help, &QPushButton::toggled, lblInfo_, &QWidget::setVisible);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmNewAzi::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);

    if (mode == 0) {
        // textChanged also fires for setText, textEdited only for the user's own typing. That
        // difference lets proposeReports fill the reports field without setting reportsTyped_,
        // which would stop all later proposals.
        connect(txtCode_, &QLineEdit::textChanged, this, &frmNewAzi::proposeReports);
        connect(txtReports_, &QLineEdit::textEdited, this, [this] { reportsTyped_ = true; });
        // Only a company the user may open can be copied.
        const std::vector<UserCompany> mine = UserCompanies(*app_.cnnb, app_.session().UserName);
        // Codes are compared without regard to case, so an installed "ROSSI" matches a user entry
        // "Rossi". The list shows the spelling of the installed company.
        for (const CompanyRecord& c : InstalledCompanies(*app_.cnnb))
            if (std::any_of(mine.begin(), mine.end(), [&](const UserCompany& u) {
                    return u.code.compare(c.code, Qt::CaseInsensitive) == 0;
                }))
                cboSource_->addItem(c.code);
        // findText gives -1 when a text is absent. The first demo code is tried, then the second,
        // and with neither in the list the lower bound of 0 selects the first company.
        int demo = cboSource_->findText(kDemoCompany);
        if (demo < 0) demo = cboSource_->findText(kDemoCompanyP);
        cboSource_->setCurrentIndex(std::max(demo, 0));
        // Setting the index raises no signal when that entry is already current, as happens when
        // the demo company comes first. The direct call makes sure the proposals match the final
        // choice.
        sourceChosen();
        // Setting the text from code is not the same as leaving the field, so the dates have to be
        // proposed by the call that follows.
        txtYear_->setText(QString::number(Today().year()));
        yearTyped();
    } else {
        CompanyPaths paths;
        GetAziendaPaths(*app_.cnnb, code, paths, app_.programFolder());
        txtCode_->setText(code);
        if (const auto record = FindCompany(*app_.cnnb, code)) txtName_->setText(record->name);
        txtArchive_->setText(paths.archive);
        txtReports_->setText(paths.reports);
        // The code can be edited only when the company shown is the one open in the session.
        // form() sends initialCode_ along with the typed code, so a changed code can be told from
        // an unchanged one.
        const bool own = code.compare(app_.session().IDAzienda, Qt::CaseInsensitive) == 0;
        txtCode_->setReadOnly(!own);
    }
}

// Makes a labelled line edit with its help text and event filter. Given a browse method, it puts
// the edit in a row with a "..." button wired to that method and hands the button back if the
// caller asked for it. Without a browse method, *browseButton is left untouched, so the caller
// must initialise it.
QLineEdit* frmNewAzi::addField(QFormLayout* layout, const QString& label, const QString& help, void (frmNewAzi::*browse)(),
                               QToolButton** browseButton) {
    auto* edit = new QLineEdit;
    edit->setProperty(kHelpProperty, help);
    edit->installEventFilter(this);
    if (!browse) {
        layout->addRow(label, edit);
        return edit;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    auto* button = new QToolButton;
    button->setText(QStringLiteral("..."));
    button->setToolTip(QStringLiteral("Scegli percorso..."));
    connect(button, &QToolButton::clicked, this, browse);
    row->addWidget(button);
    if (browseButton) *browseButton = button;
    layout->addRow(label, row);
    return edit;
}

bool frmNewAzi::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) lblInfo_->setText(watched->property(kHelpProperty).toString());
    // Enter moves to the next field, as in every data window; it never presses "OK".
    if (event->type() == QEvent::KeyPress)
        if (auto* field = qobject_cast<QWidget*>(watched);
            field && forms::ApplyFieldKeys(field, static_cast<QKeyEvent*>(event)))
            return true;
    return QDialog::eventFilter(watched, event);
}

// Runs at each change of source. When the paths of the chosen company cannot be obtained, it
// returns early and the earlier proposals stay in the fields.
void frmNewAzi::sourceChosen() {
    CompanyPaths paths;
    if (!GetAziendaPaths(*app_.cnnb, cboSource_->currentText(), paths, app_.programFolder())) return;
    // A source kept on a server has no folder to propose, so the field is emptied; a source kept
    // in a file proposes the folder that holds it.
    txtArchive_->setText(IsServerLocation(paths.archive) ? QString() : FolderOf(paths.archive));
    // Kept in a member because proposeReports needs it again at each change of the code, without
    // another look-up of the source.
    sourceReports_ = paths.reports;
    proposeReports();
}

// Derives the folder from the source's reports folder, the source's code and the new code. The new
// code is put in upper case, as form() does, so the proposal matches the code that is saved. Once
// reportsTyped_ is set, nothing here overwrites the user's folder.
void frmNewAzi::proposeReports() {
    if (reportsTyped_) return;
    txtReports_->setText(NewCompanyReportsFolder(sourceReports_, cboSource_->currentText(), txtCode_->text().toUpper()));
}

// Proposes the dates once for each new year. Typing 2025 over 2024 gives 01/01/2025 and
// 31/12/2025, but leaving the field again with 2025 changes nothing, so a start date corrected to
// 01/07/2025 survives. This also makes the extra call in confirm() harmless to corrected dates.
// The range is tested before the year is narrowed to int.
void frmNewAzi::yearTyped() {
    const long long year = ShownWhole(txtYear_->text());
    if (year <= 0 || year > kLastCalendarYear || year == proposedYear_) return;
    proposedYear_ = year;
    txtFrom_->setText(italianText(QDate(int(year), 1, 1)));
    txtTo_->setText(italianText(QDate(int(year), 12, 31)));
}

// A full copy includes what the two partial options bring, so turning it on checks and locks both.
// Turning it off unchecks and unlocks both, which leaves the catalogue option off although the
// window opens with it on.
void frmNewAzi::fullCopyToggled(bool on) {
    for (QCheckBox* box : {chkParties_, chkCatalogue_}) {
        box->setChecked(on);
        box->setEnabled(!on);
    }
}

// The archive field holds a folder for a new company and a database file for an existing one, so
// the mode decides which dialog opens and whether a trailing backslash is added. A cancelled
// dialog gives an empty text and leaves the field alone.
void frmNewAzi::browseArchive() {
    QString chosen;
    if (mode_ == 0)
        chosen = BrowseForFolder(this, QStringLiteral("\nSelezionare la cartella di destinazione per la nuova azienda:"));
    else
        chosen = CurrentFileDialogs().getOpenFileName(this, QStringLiteral("Percorso archivio azienda"),
                                                      FolderOf(txtArchive_->text()), QStringLiteral("Archivi (*.db)"));
    if (!chosen.isEmpty()) txtArchive_->setText(mode_ == 0 ? AddBackslash(chosen) : chosen);
}

void frmNewAzi::browseReports() {
    const QString chosen = BrowseForFolder(this, QStringLiteral("\nSelezionare la cartella contenente i reports per l'azienda:"));
    if (chosen.isEmpty()) return;
    // setText does not raise textEdited, so the flag must be set by hand. This comes after the
    // test for a cancelled dialog, which must not stop the proposals.
    reportsTyped_ = true;
    txtReports_->setText(AddBackslash(chosen));
}

// Collects the fields without judging them; confirm() has them checked afterwards. The code is
// trimmed and put in upper case, so " rossi " becomes ROSSI.
CompanyForm frmNewAzi::form() const {
    CompanyForm f;
    f.mode = mode_;
    f.initialCode = initialCode_;
    f.code = txtCode_->text().trimmed().toUpper();
    f.name = txtName_->text().trimmed();
    f.archive = txtArchive_->text().trimmed();
    f.reports = AddBackslash(txtReports_->text().trimmed());
    // The fields read here are null pointers in the other mode, where the form keeps whatever its
    // own type starts with for source, year, dates and options.
    if (mode_ == 0) {
        f.source = cboSource_->currentText();
        f.year = int(ShownWhole(txtYear_->text()));
        f.start = TypedDate(txtFrom_->text());
        f.end = TypedDate(txtTo_->text());
        f.carryParties = chkParties_->isChecked();
        f.carryCatalogue = chkCatalogue_->isChecked();
        f.fullCopy = chkFull_->isChecked();
    }
    return f;
}

// The rights check comes first, so a user without them gets no further and nothing is read or
// saved.
void frmNewAzi::confirm() {
    if (!host::CheckMayAdminister(QStringLiteral("tools\\config_archivi"), windowTitle())) return;
    // The year saved may have been typed without leaving its field: the dates follow it.
    if (mode_ == 0) yearTyped();
    const CompanyForm f = form();
    // The context lends the form functions the open connections, the passwords and the session for
    // the length of this call; the window keeps no copy of it.
    CompanyFormContext ctx{*app_.cnnb, app_.DbBase, app_.serverPasswords(), app_.session(), app_.cnn.get(),
                           app_.DBAzienda};
    // The order of the two calls matters: the save runs only on data that passed the check. If
    // either returns false the window stays open with the user's entries intact.
    if (CompanyFormDataOK(f, ctx) && SaveCompanyForm(f, ctx)) accept();
}

// exec blocks until the window closes, so the window can live on the stack. Cancelling gives
// false.
bool ShowCompanyWindow(cApplication& app, int mode, const QString& code, QWidget* parent) {
    frmNewAzi window(app, mode, code, parent);
    return window.exec() == QDialog::Accepted;
}

}  // namespace velmarp
