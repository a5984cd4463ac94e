/*
 * Lets the user pick a folder and writes the e-invoice files of a list of documents into it.
 * ShowDocFTEL hands the ids to the one open dialog, Init fills the fields from the host's current
 * folder, and Genera goes through the ids, checking the right to write before each export. The
 * chosen folder is stored just before the first permitted document, because Doc2XML is given no
 * folder. Genera disables its button, and Init enables it again.
 */
#include "fatturapa/frmDocFTEL.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "core/FileDialogs.h"
#include "errors/ErrorReporter.h"
#include "fatturapa/EinvoiceExportRun.h"
#include "files/Shell.h"
#include "records/DocumentRights.h"

namespace velmarp::documents {

namespace {

const QString kCaption = QStringLiteral("Fattura elettronica");
const QString kRunTitle = QStringLiteral("Generazione fatture elettroniche");
// Shown in the folder field when no folder is known; Genera compares the field with this text, so
// both must use the same constant.
const QString kNoFolder = QStringLiteral("<selezionare una cartella>");

// Compares absolute paths, so a relative folder and its full path count as the same. Empty texts
// are excluded because QDir takes an empty path as the current directory.
bool sameFolder(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() && QDir(a).absolutePath() == QDir(b).absolutePath();
}

}  // namespace

frmDocFTEL::frmDocFTEL(QWidget* parent) : QDialog(parent) {
    setWindowTitle(kCaption);
    setModal(false);
    auto* top = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Verranno creati i files in formato XML per i documenti selezionati "));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    top->addWidget(heading);
    lblMsg_ = new QLabel;
    lblMsg_->setObjectName(QStringLiteral("lblMsg"));
    QFont large = lblMsg_->font();
    large.setPointSize(large.pointSize() + 3);
    lblMsg_->setFont(large);
    top->addWidget(lblMsg_);
    top->addWidget(new QLabel(QStringLiteral("Genera i files XML nella seguente cartella:")));
    auto* folderRow = new QHBoxLayout;
    txtFolder_ = new QLineEdit;
    txtFolder_->setObjectName(QStringLiteral("txtFolder"));
    folderRow->addWidget(txtFolder_, 1);
    auto* choose = new QPushButton(QStringLiteral("Seleziona cartella"));
    folderRow->addWidget(choose);
    top->addLayout(folderRow);
    chkOpen_ = new QCheckBox(QStringLiteral("Apri cartella al termine dell'elaborazione"));
    top->addWidget(chkOpen_);
    auto* note = new QLabel(QStringLiteral(
        "I files XML generati rispettano la versione 1.2 per la fatturazione tra privati. Le fatture elettroniche "
        "generate dovranno essere firmate digitalmente ed inviate tramite una piattaforma accreditata SdI o via Pec."));
    note->setWordWrap(true);
    QFont italic = note->font();
    italic.setItalic(true);
    note->setFont(italic);
    note->setStyleSheet(QStringLiteral("color: gray"));
    top->addWidget(note);
    top->addStretch(1);
    auto* buttons = new QHBoxLayout;
    cmdGenera_ = new QPushButton(QStringLiteral("&Genera"));
    cmdEsci_ = new QPushButton(QStringLiteral("&Esci"));
    buttons->addWidget(cmdGenera_);
    buttons->addStretch(1);
    buttons->addWidget(cmdEsci_);
    top->addLayout(buttons);
    resize(560, 320);

    connect(choose, &QPushButton::clicked, this, [this] { chooseFolder(); });
    connect(cmdGenera_, &QPushButton::clicked, this, [this] { Genera(); });
    connect(cmdEsci_, &QPushButton::clicked, this, &QDialog::close);
}

// Runs again each time the open dialog is reused: a folder typed but not exported to is replaced,
// the open-at-end box is ticked again and the message starts over with the new count.
void frmDocFTEL::Init() {
    // The work folder as the export resolves it (a relative one under the company's folder).
    const QString folder = host::Host().EinvoiceWorkFolder();
    txtFolder_->setText(folder.isEmpty() ? kNoFolder : QDir(folder).absolutePath());
    chkOpen_->setChecked(true);
    cmdGenera_->setEnabled(true);
    lblMsg_->setText(QStringLiteral("Documenti da elaborare:  %1").arg(IDDocs.size()));
    // Raising and activating matter when the dialog is already open behind another window, where
    // show alone would change nothing.
    show();
    raise();
    activateWindow();
}

// Cancelling the choice leaves the field as it was.
void frmDocFTEL::chooseFolder() {
    const QString chosen = BrowseForFolder(this, QStringLiteral("Seleziona cartella per l'export"));
    if (chosen.isEmpty()) return;
    txtFolder_->setText(chosen);
    txtFolder_->setFocus();
}

// Answers 0 when the folder or the connection is missing, with the button still enabled so that
// the user can correct the folder and try again.
int frmDocFTEL::Genera() {
    host::ProgramHost& h = host::Host();
    // As typed (a relative folder stays relative, following the company), and
    // where the export will write: under the company's folder for a relative one.
    const QString typed = txtFolder_->text().trimmed();
    // The placeholder becomes an empty folder and fails the check below, instead of being resolved
    // as a relative folder name.
    const QString folder = typed == kNoFolder ? QString() : h.EinvoiceFolderOf(typed);
    if (folder.isEmpty() || !QDir(folder).exists()) {
        ShowMessage(QStringLiteral("La cartella selezionata non è valida o non è accessibile!"), kCaption,
                    PromptIcon::Warning);
        return 0;
    }
    db::Connection* c = h.CompanyConnection();
    if (!c) return 0;
    // Disabled before the loop because processEvents below delivers clicks, and a second click
    // would otherwise start a run inside this one. It stays disabled afterwards until Init.
    cmdGenera_->setEnabled(false);
    h.StatusText(QStringLiteral("Attendere: elaborazione in corso..."));
    int written = 0;
    // The folder is remembered for the company only once a document may be
    // exported: a profile refused the export leaves the setting as it was.
    bool folderStored = false;
    // A refusal is told once for the run, however many documents it leaves out.
    bool refusalShown = false;
    QStringList warnings;
    // An AppError ends the run, but the documents exported before it stay counted and are reported
    // below.
    try {
        for (long long id : IDDocs) {
            const std::optional<ExportedDocument> d = ReadExportedDocument(*c, id);
            // An id whose header no longer exists is passed over without a message.
            if (!d) continue;
            const QString key = StoredDocumentKey(*c, d->esercizio, d->numero);
            // CheckMayWrite tells the user of the refusal; once that has happened, MayWrite asks
            // the same question silently. With three refused documents, the user sees one message.
            if (!key.isEmpty() && !(refusalShown ? host::MayWrite(key) : host::CheckMayWrite(key, kRunTitle))) {
                refusalShown = true;
                continue;
            }
            if (!folderStored) {
                // The folder proposed is kept as it is stored (relative or not); another one is stored.
                if (!sameFolder(folder, h.EinvoiceWorkFolder())) {
                    // The text as typed is stored, so a relative folder stays relative. If storing
                    // fails the run stops before exporting, and folderStored stays false, so the
                    // folder is not opened either.
                    if (!db::RunOperation(*c, kRunTitle, [&] { StoreEinvoiceOutputFolder(*c, typed); })) break;
                    // The host has to take up the new folder before the first Doc2XML call, which
                    // relies on the host to know where to write.
                    h.EinvoiceFoldersInit();
                }
                folderStored = true;
            }
            lblMsg_->setText(QStringLiteral("Elaborazione documento %1 ...").arg(d->label));
            // Lets the message repaint while the loop keeps the window's thread busy.
            QCoreApplication::processEvents();
            QString noted;
            if (h.Doc2XML(d->esercizio, d->numero, &noted)) ++written;
            // Notes are collected whether or not the file was written, so the reason for a failed
            // document can reach the user too.
            if (!noted.trimmed().isEmpty()) warnings << d->label + QStringLiteral(":\r\n") + noted.trimmed();
        }
    } catch (const AppError& e) {
        MngError(e, kRunTitle);
    }
    lblMsg_->setText(QStringLiteral("Fatture XML generate:  %1").arg(written));
    if (!warnings.isEmpty())
        ShowMessage(QStringLiteral("Avvisi sui documenti esportati:\r\n") + warnings.join(QStringLiteral("\r\n")),
                    kCaption, PromptIcon::Information);
    // Depends on a document having passed the rights check, not on a file having been written. The
    // resolved folder is opened, not the typed text.
    if (folderStored && chkOpen_->isChecked() && ShellOpen(folder) < ShellOpenDone)
        ShowMessage(QStringLiteral("Impossibile aprire la cartella %1.").arg(QDir::toNativeSeparators(folder)), kCaption,
                    PromptIcon::Warning);
    h.StatusText(QString());
    return written;
}

frmDocFTEL* ShowDocFTEL(const std::vector<long long>& ids, QWidget* owner) {
    // The QPointer turns null when the closed dialog is deleted, so the next call builds a new
    // one. While a dialog is open, the owner passed in is ignored.
    static QPointer<frmDocFTEL> open;
    if (!open) {
        open = new frmDocFTEL(owner);
        open->setAttribute(Qt::WA_DeleteOnClose);
    }
    // The ids go in before Init, which shows their count.
    open->IDDocs = ids;
    open->Init();
    return open;
}

}  // namespace velmarp::documents
