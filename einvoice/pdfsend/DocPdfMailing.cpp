/*
 * Sends documents by e-mail as PDFs, one message per call. Construction does the work common to
 * the run: it sets up the report, reads the mail templates, finds the layout and checks the
 * temporary folder. Each send then fills in the recipient, subject and body on that same report
 * before printing, so messages have to go one after another.
 */
#include "pdfsend/DocPdfMailing.h"

#include <QFile>

#include "ProgramHost.h"
#include "call/ReportDestination.h"
#include "call/cReport.h"
#include "core/AppError.h"
#include "lookup/ReportFileLookup.h"
#include "print/DocPrint.h"

namespace velmarp {

DocPdfMailing::DocPdfMailing(reports::cReport& report, const QString& tipoDoc, const QString& typeDescription,
                             const QString& layoutFile)
    : report_(report), typeDescription_(typeDescription) {
    host::ProgramHost& h = host::Host();
    const AppSession& session = h.Session();
    db::Connection* c = h.CompanyConnection();
    if (!c) throw AppError(91, QStringLiteral("Nessuna azienda aperta."));
    report_.Init();
    report_.Title = QStringLiteral("Stampa documenti");
    report_.Destination = reports::DestinationEmail;
    report_.Mail_ShowUI = false;
    report_.DefaultPrinter = session.PrinterDeviceName;
    report_.DefaultCopies = 1;
    report_.DefaultPath.clear();
    report_.Mail_Sender = h.UserMailAddress();
    companyName_ = session.DesAzienda;
    templates_ = documents::ReadDocMailTemplates(*c, tipoDoc);
    layout_ = reports::FindReportFile(session.ReportsPath, session.CodCustom, layoutFile, false);
    // Checked here so that a missing layout stops the run before its first message.
    if (layout_.isEmpty()) throw AppError(53, QStringLiteral("Report di stampa non trovato!"));
    // Outside debug mode, or when the host gives no debug address, this stays empty and
    // recipientOf keeps each message's own recipient.
    if (session.DebugMode) debugRecipient_ = h.DebugMailRecipient();
    // A folder of this run's own: another send on the machine never meets its files.
    if (!spoolDir_.isValid()) throw AppError(75, QStringLiteral("Impossibile creare la cartella temporanea dei PDF."));
}

QString DocPdfMailing::fileName(const DocPdfMessage& m) const {
    return documents::DocOutputName(typeDescription_, m.anno, m.serie, m.numDoc);
}

QString DocPdfMailing::recipientOf(const DocPdfMessage& m) const {
    return debugRecipient_.isEmpty() ? m.recipient : debugRecipient_;
}

// Returns what DocPrint returned; `spool` receives the path used for the PDF, which is no longer
// there after a normal return.
long DocPdfMailing::send(const DocPdfMessage& m, QString& spool) {
    spool = spoolDir_.filePath(fileName(m) + QStringLiteral(".pdf"));
    const documents::DocMailFields fields{typeDescription_, documents::DocNumberText(m.numDoc, m.serie),
                                          m.dataDoc.toString(QStringLiteral("dd/MM/yyyy")), companyName_};
    report_.Mail_Recipient = recipientOf(m);
    report_.Mail_Subject = documents::FillDocMailTemplate(templates_.subject, fields);
    report_.Mail_Body = documents::FillDocMailTemplate(templates_.body, fields);
    // DocPrint gets a copy of the path, so the one removed below and handed back to the caller is
    // still the one composed here.
    QString file = spool;
    const long result = documents::DocPrint(m.esercizio, m.numero, layout_, reports::DestinationEmail, 1, file);
    // Removed whatever the result, so PDFs don't pile up during a long run.
    QFile::remove(spool);
    return result;
}

}  // namespace velmarp
