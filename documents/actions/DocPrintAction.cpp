/*
 * Prints or e-mails a stored document through the host's single report object. The header is first
 * read into a target, from which the report object gets its defaults, output name and mail texts.
 * Printing then opens the output dialog and remembers the user's choices, while mailing skips the
 * dialog and writes a PDF to a temporary folder. Both end in the same print call and give back its
 * result. The session's printer settings are shared state, so a guard restores them on every way
 * out.
 */
#include "actions/DocPrintAction.h"

#include <QFileInfo>

#include "ProgramHost.h"
#include "actions/DocMailTexts.h"
#include "call/cReport.h"
#include "core/AppError.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"
#include "files/FileSystem.h"
#include "files/PathNames.h"
#include "lookup/ReportFileLookup.h"
#include "print/DocPrint.h"

namespace velmarp::documents {

namespace {

// Puts the session's printer and copies back when the print is over.
class SessionPrinterGuard {
public:
    // The values are copied at construction, so the guard has to exist before anything changes the
    // session's printer.
    explicit SessionPrinterGuard(AppSession& session)
        : session_(session), printer_(session.PrinterDeviceName), copies_(session.PrinterCopies) {}
    // Runs on early returns and exceptions as well, and also clears the status text set during the
    // work.
    ~SessionPrinterGuard() {
        session_.PrinterDeviceName = printer_;
        session_.PrinterCopies = copies_;
        host::Host().StatusText(QString());
    }
    // A copy would restore the settings a second time, when it is destroyed itself.
    SessionPrinterGuard(const SessionPrinterGuard&) = delete;
    SessionPrinterGuard& operator=(const SessionPrinterGuard&) = delete;

private:
    // Held by reference, so the session must outlive the guard.
    AppSession& session_;
    QString printer_;
    int copies_;
};

}  // namespace

std::optional<DocPrintTarget> ReadDocPrintTarget(int esercizio, long long numero) {
    host::ProgramHost& h = host::Host();
    db::Connection* c = h.CompanyConnection();
    if (!c) return std::nullopt;
    // The LEFT JOIN keeps a document whose type has no row in TipiDoc; an inner join would report
    // it as not stored.
    db::Recordset r = c->query(
        QStringLiteral("SELECT h.TipoDoc, t.Descrizione, h.SerieDoc, h.NumDoc, h.DataDoc, h.TipoControparte, "
                       "h.Contropartita FROM MovMagTestata h LEFT JOIN TipiDoc t ON t.Codice = h.TipoDoc "
                       "WHERE h.Esercizio = ? AND h.Numero = ?"),
        {Value(esercizio), Value(numero)});
    if (r.isEmpty()) return std::nullopt;
    DocPrintTarget t;
    t.esercizio = esercizio;
    t.numero = numero;
    t.year = h.GetAnnoEsercizio(esercizio);
    t.tipoDoc = r.text(QStringLiteral("TipoDoc"));
    t.typeDescription = r.text(QStringLiteral("Descrizione"));
    t.serie = r.text(QStringLiteral("SerieDoc"));
    t.numDoc = r.value(QStringLiteral("NumDoc")).toInt();
    t.dataDoc = r.value(QStringLiteral("DataDoc")).toDateTime().date();
    t.partyType = r.text(QStringLiteral("TipoControparte"));
    t.partyCode = r.text(QStringLiteral("Contropartita"));
    // A fiscal year the host answers with 0 falls back to the year of the document's date, which
    // needs dataDoc to be filled already.
    if (t.year == 0) t.year = t.dataDoc.year();
    return t;
}

QString DocPrintSettingsKey(const QString& tipoDoc) {
    return QStringLiteral("documenti\\%1\\Defaults").arg(tipoDoc);
}

namespace {

// The report object reset for this document: the type's print defaults, the
// output name and the e-mail's sender, recipient, subject and body.
void prepareReport(reports::cReport& report, const DocPrintTarget& target, const QString& title,
                   db::Connection& c) {
    host::ProgramHost& h = host::Host();
    // Has to come before the assignments below, since the object is the host's own and is used
    // again for each document.
    report.Init();
    report.OutputType = reports::OutputFourTiles;
    report.Title = title;
    report.SpoolName = DocOutputName(target.typeDescription, target.year, target.serie, target.numDoc);
    const QString key = DocPrintSettingsKey(target.tipoDoc);
    const QString printer = h.GetSetting(key, QStringLiteral("DefaultPrinter"));
    const QString copies = h.GetSetting(key, QStringLiteral("DefaultCopies"));
    if (!printer.isEmpty()) report.DefaultPrinter = printer;
    // toShort() gives 0 for text and for values beyond its range, so "abc", "0", "-1" and "40000"
    // all keep the report's own number of copies.
    if (!copies.isEmpty() && copies.toShort() > 0) report.DefaultCopies = copies.toShort();
    // Assigned even when empty, unlike the printer and the copies above.
    report.DefaultPath = h.GetSetting(key, QStringLiteral("DefaultPath"));

    const DocMailFields fields{target.typeDescription, DocNumberText(target.numDoc, target.serie),
                               target.dataDoc.toString(QStringLiteral("dd/MM/yyyy")), h.Session().DesAzienda};
    const DocMailTemplates templates = ReadDocMailTemplates(c, target.tipoDoc);
    report.Mail_Recipient = DocRecipient(c, target.partyType, target.partyCode);
    report.Mail_Subject = FillDocMailTemplate(templates.subject, fields);
    report.Mail_Body = FillDocMailTemplate(templates.body, fields);
    report.Mail_Sender = h.UserMailAddress();
}

// The company's temporary folder when one is set, else the system's (the
// program folder may be read-only).
QString mailFolder(db::Connection& c) {
    db::Recordset r = c.query(QStringLiteral("SELECT TempDir FROM Ditta ORDER BY DtCodice_Ditta"));
    const QString folder = r.isEmpty() ? QString() : r.text(QStringLiteral("TempDir")).trimmed();
    // A folder that is set but does not exist on this machine is treated like one that is not set.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return GetTempDir();
    // The caller appends the file name directly, so the folder must end with a separator.
    return AddBackslash(folder);
}

}  // namespace

long PrintDocumentReport(const DocPrintTarget& target, const QString& reportFile) {
    host::ProgramHost& h = host::Host();
    reports::cReport* report = h.ReportObject();
    db::Connection* c = h.CompanyConnection();
    const QString title = QStringLiteral("Stampa documento");
    if (!report || !c) {
        MngError(AppError(91, QStringLiteral("Nessuna azienda aperta.")), title);
        return 91;
    }
    AppSession& session = h.Session();
    // Built before the first step that can fail, so the return inside the catch restores the
    // session too.
    SessionPrinterGuard printerBack(session);
    try {
        prepareReport(*report, target, title, *c);
    } catch (const AppError& e) {
        MngError(e, title);
        return e.number();
    }
    // The dialog works on the report object, so destination, printer, copies and name are read
    // from it only afterwards. A cancel leaves here before any setting is saved.
    if (!report->GetReportOutput()) return 0;

    h.StatusText(QStringLiteral("Stampa in corso..."));
    session.PrinterDeviceName = report->DefaultPrinter;
    session.PrinterCopies = report->DefaultCopies;
    const short destination = report->Destination;
    const QString key = DocPrintSettingsKey(target.tipoDoc);
    // Only the choices that belong to the chosen destination are remembered for the type;
    // destinations other than printer and PDF save nothing.
    if (destination == reports::DestinationPrinter) {
        h.SaveSetting(key, QStringLiteral("DefaultPrinter"), report->DefaultPrinter);
        h.SaveSetting(key, QStringLiteral("DefaultCopies"), QString::number(report->DefaultCopies));
    } else if (destination == reports::DestinationPdf) {
        // Only the folder is kept, because the file name is composed anew for each document.
        h.SaveSetting(key, QStringLiteral("DefaultPath"), QFileInfo(report->SpoolName).absolutePath());
    }
    // The settings are already saved at this point, so the user's choices stay remembered even
    // when the report file is not found.
    const QString path = reports::FindReportFile(session.ReportsPath, session.CodCustom, reportFile, false);
    if (path.isEmpty()) return 53;  // already told "Report di stampa non trovato!"
    QString spool = report->SpoolName;
    return DocPrint(target.esercizio, target.numero, path, destination, report->DefaultCopies, spool);
}


long SendDocumentMail(const DocPrintTarget& target, const QString& reportFile) {
    host::ProgramHost& h = host::Host();
    reports::cReport* report = h.ReportObject();
    db::Connection* c = h.CompanyConnection();
    const QString title = QStringLiteral("Invio automatico E-mail");
    if (!report || !c) {
        MngError(AppError(91, QStringLiteral("Nessuna azienda aperta.")), title);
        return 91;
    }
    AppSession& session = h.Session();
    SessionPrinterGuard printerBack(session);
    QString pdf;
    try {
        // Must precede the path below, which takes the SpoolName set in there.
        prepareReport(*report, target, title, *c);
        pdf = mailFolder(*c) + report->SpoolName + QStringLiteral(".pdf");
    } catch (const AppError& e) {
        MngError(e, title);
        return e.number();
    }
    // Set after prepareReport, whose Init() resets the object.
    report->Mail_ShowUI = true;
    const QString path = reports::FindReportFile(session.ReportsPath, session.CodCustom, reportFile, false);
    if (path.isEmpty()) return 53;  // already told "Report di stampa non trovato!"
    h.StatusText(QStringLiteral("Invio in corso..."));
    // One copy and a fixed destination, as no dialog has asked for them.
    return DocPrint(target.esercizio, target.numero, path, reports::DestinationEmail, 1, pdf);
}

}  // namespace velmarp::documents
