#pragma once
// The report object: the output choices of the print under way (destination,
// printer, copies, file, e-mail fields), the output dialog that lets the user
// change them, and the report call that runs a template to the printer, the
// preview window, a PDF file or an e-mail with the PDF attached. One object
// lives from company open to quit (CreateReportObject).
//
// Every print: Init, set Title and what the print needs, GetReportOutput
// (false: stop), keep DefaultPrinter/DefaultCopies in the session, find the
// template (FindReportFile), fill the work table, then StampaReport with
// destination 0 and copies 0 so that the dialog's choices apply.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "call/ReportDestination.h"
#include "output/ReportOutput.h"
#include "windows/ReportViewer.h"

namespace velmarp {
class Mailer;
class UserSettingsStore;
namespace db {
class Connection;
}
}  // namespace velmarp

namespace velmarp::reports {

class cReport {
public:
    // The company database the templates read; the mailer sends the e-mail
    // destination (none: that destination reports that mail is not set up);
    // the settings store keeps the fonts of a print code (may be none).
    cReport(db::Connection& company, Mailer* mailer, UserSettingsStore* settings);
    ~cReport();
    cReport(const cReport&) = delete;
    cReport& operator=(const cReport&) = delete;

    QString DataSourceName;           // the company database, for reference
    short OutputType = OutputFourTiles;
    QString Title = QStringLiteral("Stampa");
    short Destination = DestinationNone;
    QString DefaultPrinter;           // device name
    short DefaultCopies = 1;
    QString DefaultPath;              // folder proposed for PDF files
    QString CodiceStampa;             // print code: key of the print's fonts
    QString ReportsPath;              // the company's reports folder: where update mode saves a shipped template
    QString SpoolName;                // print name; after the dialog, the PDF path
    std::optional<QStringList> ReportFormulas;   // "Name=formula text"; none: the template's
    std::optional<QStringList> SortFields;       // "{table.field}"; none: the template's sort
    QString SelectionFormula;         // empty: the template's selection
    QString Mail_Sender;              // empty: the first mail account
    QString Mail_Recipient;
    QString Mail_Subject;             // empty: Title, when the dialog opens
    QString Mail_Body;
    bool Mail_ShowUI = true;          // show the message before sending
    bool PDF_ShowUI = true;           // open the PDF once written
    bool UpdateReportMode = false;    // save each template back after its output
    bool AllowPrinter = true;
    bool AllowPreview = true;
    bool AllowPDF = true;
    bool AllowEMAIL = true;
    // Set by a caller that prints inside its own transaction: no box or
    // window waits while its locks are held. A failure is kept in HeldError
    // ("Errore: n" and its text) for the caller to report once the
    // transaction has ended; the notice of where a PDF file went and the
    // message of the e-mail destination (its attachment written) wait for
    // ReleaseHeldOutput once the transaction is committed, or go with
    // DropHeldOutput when it was rolled back.
    bool HoldBoxes = false;
    QString HeldError;

    // Shows the output dialog with the print's fields; true when confirmed
    // (the choices are taken back), false when cancelled (Destination 0).
    bool GetReportOutput();

    // Runs the template at `reportFileName` to a destination; answers 0 when
    // done (or nothing was to do), the mail result for the e-mail destination,
    // else the number of the error that stopped it, already shown in the box
    // "Stampa Report". An empty title, absent formulas, destination 0 and
    // copies 0 take the object's fields; the destination used is written back.
    // `deviceName`: the printer (printer destination) or the PDF path (PDF and
    // e-mail; empty: SpoolName).
    long StampaReport(const QString& reportFileName, const QString& reportTitle,
                      const std::optional<QStringList>& formulas, short& printDestination, short copies = 0,
                      const QString& deviceName = QString());
    long StampaReport(const QString& reportFileName, const QString& reportTitle,
                      const std::optional<QStringList>& formulas, ReportDestination printDestination,
                      short copies = 0, const QString& deviceName = QString());

    // Shows the held notice (information, under Title), then sends the held
    // message (through the compose window when the user asked to see it).
    // Answers 0, or the mail's result: ErrMailCancelled when the window was
    // closed without sending, else the error number, already reported.
    long ReleaseHeldOutput();
    // Forgets the held notice and message; the attachment is removed.
    void DropHeldOutput();

    // Previews go to this viewer instead of the preview window; nullptr
    // returns them to the preview window.
    void ImpostaViewer(ReportViewer* viewer);
    ReportViewer* viewer() const { return viewer_; }

    // Several prints previewed as one: from BeginPreviewBatch the preview
    // destination collects the pages of every print in order; EndPreviewBatch
    // shows them together (nothing when no page was collected).
    void BeginPreviewBatch();
    void EndPreviewBatch();

    // Resets the fields of the print under way and forgets what a previous
    // print held (DataSourceName, DefaultPath, CodiceStampa, ReportsPath,
    // UpdateReportMode, AllowPrinter, AllowPreview and the viewer stay).
    void Init();

    // How the printer destination reaches the printer: PrintReport unless
    // replaced (a print job written to a file, for instance).
    using PrinterOutput = std::function<void(const DrawnReport&, const PrintJob&)>;
    void setPrinterOutput(PrinterOutput output) { printerOutput_ = std::move(output); }

private:
    static bool SelezionaStampante(const QString& deviceName);
    void showPreview(std::shared_ptr<const DrawnReport> drawn);
    long output(const QString& reportFileName, const QString& title, const std::optional<QStringList>& formulas,
                short destination, short copies, const QString& deviceName);

    db::Connection& company_;
    Mailer* mailer_;
    UserSettingsStore* settings_;
    QPointer<ReportViewer> viewer_;
    PrinterOutput printerOutput_;
    std::unique_ptr<DrawnReport> previewBatch_;
    // The user chose a PDF file in the output dialog: once written, they are told where it went.
    bool pdfChosen_ = false;
    // What HoldBoxes keeps for after the caller's commit: the PDF notice and the sending of the message.
    QString heldNotice_;
    std::function<long()> heldMail_;
};

// The report object of a company just opened, reading `companyDatabase`
// (its path or connection name, kept in DataSourceName).
std::unique_ptr<cReport> CreateReportObject(db::Connection& company, const QString& companyDatabase, Mailer* mailer,
                                            UserSettingsStore* settings);

}  // namespace velmarp::reports
