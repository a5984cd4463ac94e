/*
 * Takes one print from the user's choices to its output. GetReportOutput passes the object's
 * fields through the modal dialog and takes them back. StampaReport fills whatever its arguments
 * leave open from those fields and calls output, which reads the template, applies the request,
 * renders the pages and hands them to the destination. Exceptions raised on the way become an
 * error number and a text, shown at once or kept under HoldBoxes. HoldBoxes also puts off the PDF
 * notice and the sending of the mail until ReleaseHeldOutput runs them or DropHeldOutput forgets
 * them.
 */
#include "call/cReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <utility>

#include "core/AppError.h"
#include "core/Prompt.h"
#include "engine/ConnectionRowSource.h"
#include "engine/ReportError.h"
#include "engine/ReportRequest.h"
#include "engine/TemplateReader.h"
#include "engine/TemplateSaveBack.h"
#include "errors/ErrorNumbers.h"
#include "files/Shell.h"
#include "files/TemporaryFolder.h"
#include "mail/MailErrors.h"
#include "mail/Mailer.h"
#include "print/DirectPrinter.h"
#include "print/PrinterHelpers.h"
#include "windows/frmPrint.h"
#include "windows/frmReport.h"

namespace velmarp::reports {
namespace {

const QString kErrorTitle = QStringLiteral("Stampa Report");

// Answers the number unchanged, so a handler can report and set its result in one step. The
// description is filled in last, so a "%1" inside it is not taken for a placeholder.
long ShowReportError(long number, const QString& description, bool hold, QString& held) {
    const QString text = QStringLiteral("Errore: %1\n%2").arg(number).arg(description);
    if (hold) held = text;
    else ShowMessage(text, kErrorTitle, PromptIcon::Warning);
    return number;
}

}  // namespace

cReport::cReport(db::Connection& company, Mailer* mailer, UserSettingsStore* settings)
    : company_(company), mailer_(mailer), settings_(settings), printerOutput_(PrintReport) {}

cReport::~cReport() = default;

// HoldBoxes, HeldError and a preview batch under way also survive, so Init can run between the
// prints of one batch. Mail still held is dropped here, so release it first.
void cReport::Init() {
    OutputType = OutputFourTiles;
    Destination = DestinationNone;
    Title = QStringLiteral("Stampa");
    SpoolName.clear();
    DefaultPrinter.clear();
    Mail_Sender.clear();
    Mail_Recipient.clear();
    Mail_Subject.clear();
    Mail_Body.clear();
    DefaultCopies = 1;
    Mail_ShowUI = true;
    PDF_ShowUI = true;
    AllowPDF = true;
    AllowEMAIL = true;
    ReportFormulas.reset();
    SortFields.reset();
    SelectionFormula.clear();
    DropHeldOutput();
}

bool cReport::GetReportOutput() {
    bool confirmed = false;
    {
        frmPrint dialog(settings_);
        dialog.Mode = OutputType;
        dialog.Title = Title;
        // The defaults for print name, sender and subject go into the object's own fields, and
        // stay there even after a cancel. Without an Init in between, the next print would propose
        // this print's name again.
        if (SpoolName.isEmpty()) SpoolName = Title;
        // The sender of the mail account set up in the control panel, unless the caller named one.
        if (Mail_Sender.isEmpty() && mailer_ && !mailer_->settings().accounts.empty())
            Mail_Sender = mailer_->settings().accounts.front().sender;
        dialog.SpoolName = SpoolName;
        dialog.DefaultPrinter = DefaultPrinter;
        dialog.DefaultCopies = DefaultCopies;
        dialog.DefaultPath = DefaultPath;
        dialog.CodiceStampa = CodiceStampa;
        if (Mail_Subject.isEmpty()) Mail_Subject = Title;
        dialog.Mail_Sender = Mail_Sender;
        dialog.Mail_Recipient = Mail_Recipient;
        dialog.Mail_Subject = Mail_Subject;
        dialog.Mail_Body = Mail_Body;
        dialog.Mail_ShowUI = Mail_ShowUI;
        dialog.PDF_ShowUI = PDF_ShowUI;
        dialog.AllowPDF(AllowPDF);
        dialog.AllowEMAIL(AllowEMAIL);
        dialog.showModal();
        confirmed = !dialog.CancelSelected;
        // Assigned on a cancel too, so a PDF chosen in an earlier dialog does not outlast a
        // cancelled one.
        pdfChosen_ = confirmed && dialog.Destination == DestinationPdf;
        if (confirmed) {
            Destination = dialog.Destination;
            DefaultPrinter = dialog.DefaultPrinter;
            DefaultCopies = dialog.DefaultCopies;
            SpoolName = dialog.SpoolName;
            CodiceStampa = dialog.CodiceStampa;
            Mail_Sender = dialog.Mail_Sender;
            Mail_Recipient = dialog.Mail_Recipient;
            Mail_Subject = dialog.Mail_Subject;
            Mail_Body = dialog.Mail_Body;
            Mail_ShowUI = dialog.Mail_ShowUI;
            PDF_ShowUI = dialog.PDF_ShowUI;
        } else {
            Destination = DestinationNone;
        }
    }
    // The dialog is already destroyed at the end of the block above; pending events run now so
    // that the windows it covered can repaint before the caller starts its work.
    QCoreApplication::processEvents();
    return confirmed;
}

void cReport::ImpostaViewer(ReportViewer* viewer) { viewer_ = viewer; }

// viewer_ is a QPointer: a viewer destroyed in the meantime reads as null, and the preview falls
// back to the preview window.
void cReport::showPreview(std::shared_ptr<const DrawnReport> drawn) {
    if (viewer_) viewer_->setReport(std::move(drawn));
    else frmReport::instance().showReport(std::move(drawn), SpoolName);
}

// A second call before EndPreviewBatch discards the pages collected so far.
void cReport::BeginPreviewBatch() { previewBatch_ = std::make_unique<DrawnReport>(); }

// The batch is moved out before it is shown, so later previews are shown directly again. Without a
// batch under way this does nothing.
void cReport::EndPreviewBatch() {
    std::unique_ptr<DrawnReport> batch = std::move(previewBatch_);
    if (batch && !batch->pages.empty()) showPreview(std::shared_ptr<const DrawnReport>(std::move(batch)));
}

bool cReport::SelezionaStampante(const QString& deviceName) { return SetPrinter(deviceName); }

// Lets a caller pass a constant: the other overload needs a variable to write to. The destination
// finally used stays in the local copy and is not reported back.
long cReport::StampaReport(const QString& reportFileName, const QString& reportTitle,
                           const std::optional<QStringList>& formulas, ReportDestination printDestination,
                           short copies, const QString& deviceName) {
    short destination = printDestination;
    return StampaReport(reportFileName, reportTitle, formulas, destination, copies, deviceName);
}

long cReport::StampaReport(const QString& reportFileName, const QString& reportTitle,
                           const std::optional<QStringList>& formulas, short& printDestination, short copies,
                           const QString& deviceName) {
    if (printDestination == DestinationGrid) return 0;
    const QString title = reportTitle.isEmpty() ? Title : reportTitle;
    if (printDestination == DestinationNone) printDestination = Destination;
    // Tested again because 0 may just have become 5 from Destination. The reference already holds
    // 5, which tells the caller to show its grid.
    if (printDestination == DestinationGrid) return 0;
    if (copies == 0) copies = DefaultCopies;
    QString device = deviceName;

    // A printer named for this print is made current for its time only.
    QString printerToRestore;
    if (printDestination == DestinationPrinter && !device.isEmpty()) {
        const QString current = CurrentPrinter().deviceName();
        // When the named printer is already current, nothing is switched and printerToRestore
        // stays empty, so nothing is restored either.
        if (current != device) {
            printerToRestore = current;
            SelezionaStampante(device);
        }
    }
    if ((printDestination == DestinationPdf || printDestination == DestinationEmail) && device.isEmpty())
        device = SpoolName;

    long result = 0;
    HeldError.clear();
    // A print starts by dropping what the previous one held, so ReleaseHeldOutput must come before
    // the next StampaReport or the earlier mail is never sent. The grid returns above leave it
    // untouched.
    DropHeldOutput();
    // Handlers run from special to general: std::bad_alloc derives from std::exception and would
    // otherwise be reported as kOutput. As they swallow what they catch, the printer is restored
    // below after a failure too.
    try {
        // Formulas that are passed win even as an empty list; only absent ones give way to
        // ReportFormulas.
        result = output(reportFileName, title, formulas ? formulas : ReportFormulas, printDestination, copies, device);
    } catch (const AppError& e) {
        // An error carrying number 0 is answered as kOutput, since 0 would tell the caller that
        // the print succeeded.
        result = ShowReportError(e.number() != 0 ? e.number() : long(kOutput), e.description(), HoldBoxes, HeldError);
    } catch (const std::bad_alloc&) {
        result = ShowReportError(ErrOutOfMemory, QStringLiteral("Memoria insufficiente"), HoldBoxes, HeldError);
    } catch (const std::exception& e) {
        result = ShowReportError(kOutput, QString::fromLocal8Bit(e.what()), HoldBoxes, HeldError);
    }
    if (!printerToRestore.isEmpty()) SelezionaStampante(printerToRestore);
    return result;
}

long cReport::output(const QString& reportFileName, const QString& title, const std::optional<QStringList>& formulas,
                     short destination, short copies, const QString& deviceName) {
    // The template is read afresh for each print, so what ApplyRequest changes in it does not
    // reach the next one.
    ReportTemplate tpl = ReadTemplateFile(reportFileName);
    ConnectionRowSource rows(company_);
    ReportRequest request;
    request.title = title;
    request.formulas = formulas;
    request.selection = SelectionFormula;
    request.sortFields = SortFields;
    ApplyRequest(tpl, request, rows);
    // Only destinations 1 to 4 are rendered. For any other value drawn stays null, and the switch
    // ends in its default without touching it.
    const bool outputs = destination >= DestinationPrinter && destination <= DestinationEmail;
    auto drawn = outputs ? std::make_shared<const DrawnReport>(RenderReport(tpl, rows)) : nullptr;

    long result = 0;
    switch (destination) {
    case DestinationPrinter:
        QCoreApplication::processEvents();
        // The printer is taken from CurrentPrinter and not from deviceName, because StampaReport
        // has already made the named one current.
        printerOutput_(*drawn, PrintJob{CurrentPrinter().deviceName(), copies, QString()});
        break;
    case DestinationPreview:
        if (previewBatch_) {
            // The first print with pages is copied whole and later ones add only their pages: 3
            // pages and then 2 make 5, with everything else in DrawnReport coming from the first.
            if (previewBatch_->pages.empty()) *previewBatch_ = *drawn;
            else previewBatch_->pages.insert(previewBatch_->pages.end(), drawn->pages.begin(), drawn->pages.end());
        } else {
            showPreview(drawn);
        }
        break;
    case DestinationPdf:
    {
        WritePdf(*drawn, deviceName);
        // The && keeps the file from being opened at all when PDF_ShowUI is off. HoldBoxes delays
        // the notice, not this opening.
        const bool noViewer = PDF_ShowUI && ShellOpen(deviceName) == ShellOpenNoAssociation;
        if (pdfChosen_) {
            QString text = QStringLiteral("Il file PDF è stato salvato in:\n") +
                           QDir::toNativeSeparators(QFileInfo(deviceName).absoluteFilePath());
            if (noViewer)
                text += QStringLiteral("\n\nNon è stato possibile aprirlo: nessun programma per visualizzare i file PDF "
                                       "è disponibile.");
            if (HoldBoxes) heldNotice_ = text;
            else ShowMessage(text, Title, PromptIcon::Information);
        }
        break;
    }
    case DestinationEmail: {
        if (!mailer_) throw AppError(ErrMailFailure, QStringLiteral("Nessun account di posta configurato per l'invio"));
        // The attachment keeps its name inside a folder of its own that only
        // this user may enter, removed with it once the mail is done.
        const std::shared_ptr<QTemporaryDir> folder =
            PrivateTemporaryFolder(QFileInfo(deviceName.trimmed()).absolutePath());
        // Only the file name is kept: "C:/Stampe/Conto 12.pdf" is attached as "Conto 12.pdf" from
        // the private folder.
        const QString attachment = folder->filePath(QFileInfo(deviceName.trimmed()).fileName());
        WritePdf(*drawn, attachment);
        // The mail fields are copied, so a held message keeps them even if the object's fields
        // change before release. Capturing the folder keeps the attachment on disk as long as the
        // function exists; the mailer is a plain pointer and must outlive it.
        auto send = [mailer = mailer_, folder, attachment, sender = Mail_Sender, recipient = Mail_Recipient,
                     subject = Mail_Subject, body = Mail_Body, showUI = Mail_ShowUI]() -> long {
            return mailer->SendMailOutlook(sender, recipient, subject, body, attachment, true, showUI);
        };
        // A held mail leaves the result at 0; its real result comes from ReleaseHeldOutput.
        if (HoldBoxes) heldMail_ = std::move(send);
        else result = send();
        break;
    }
    default:
        break;
    }
    // Skipped when something above throws, but reached when the mail merely answered an error
    // number.
    if (UpdateReportMode) SaveTemplateBack(reportFileName, ReportsPath);
    return result;
}

long cReport::ReleaseHeldOutput() {
    // Both are taken out of the object before anything is shown, so a call that comes in while the
    // box or compose window is open cannot send the message twice.
    const QString notice = std::exchange(heldNotice_, QString());
    const std::function<long()> send = std::exchange(heldMail_, nullptr);
    if (!notice.isEmpty()) ShowMessage(notice, Title, PromptIcon::Information);
    return send ? send() : 0;
}

void cReport::DropHeldOutput() {
    heldNotice_.clear();
    // Destroying the stored function lets go of its share of the temporary folder.
    heldMail_ = nullptr;
}

std::unique_ptr<cReport> CreateReportObject(db::Connection& company, const QString& companyDatabase, Mailer* mailer,
                                            UserSettingsStore* settings) {
    auto report = std::make_unique<cReport>(company, mailer, settings);
    report->DataSourceName = companyDatabase;
    return report;
}

}  // namespace velmarp::reports
