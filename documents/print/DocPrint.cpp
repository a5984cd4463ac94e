/*
 * Prints or mails one registered document and records the mailing. DocPrint obtains its sources,
 * fills the print tables under the session's IDPC, raises a hook, runs the report and, after a
 * successful e-mail, calls DocMailLog before the closing hook. The order matters because the
 * report is started on tables filled beforehand. Database work goes through `step`, which shows a
 * failure and offers a retry; giving up ends DocPrint with the error's number. Called directly,
 * DocMailLog passes its errors to the caller.
 */
#include "print/DocPrint.h"

#include <QCoreApplication>
#include <functional>

#include "ProgramHost.h"
#include "call/cReport.h"
#include "core/Clock.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "engine/FormulaLiteral.h"
#include "errors/ErrorReporter.h"
#include "print/DocPrintTables.h"

namespace velmarp::documents {

namespace {

const QString kTitle = QStringLiteral("Stampa documento");

// Runs a step until it succeeds or the user gives up; the error's number
// when given up, 0 when done.
long step(const std::function<void()>& body) {
    // A retry runs the whole body again, so a body must be repeatable from its start.
    for (;;) {
        try {
            body();
            return 0;
        } catch (const AppError& e) {
            if (MngError(e, kTitle) != ErrAnswerRetry) return e.number() ? e.number() : -1;
        } catch (const std::exception& e) {
            if (MngError(e, kTitle) != ErrAnswerRetry) return -1;
        }
    }
}

void raise(const QVariantList& event) {
    host::Host().RaiseHook(event);
}

}  // namespace

long DocPrint(int esercizio, long long numReg, const QString& reportName, short prtDest, short copies,
              QString& spoolName) {
    host::ProgramHost& h = host::Host();
    db::Connection* c = h.CompanyConnection();
    reports::cReport* report = h.ReportObject();
    // Without an open company or a report object there is nothing to retry, so the answer to the
    // message is ignored and 91 is returned.
    if (!c || !report) {
        MngError(AppError(91, QStringLiteral("Nessuna azienda aperta.")), kTitle);
        return 91;
    }
    const AppSession& session = h.Session();

    DocPrintSources sources;
    if (long err = step([&] { sources = DocPrintQueries(*c, session.CodCustom); })) return err;
    if (long err = step([&] { FillDocPrintTables(*c, sources, session.IDPC, esercizio, numReg); })) return err;

    // Raised after the tables are filled and before the report runs, so a listener finds the
    // document's rows already in place.
    raise({QStringLiteral("DOCPRINT"), esercizio, numReg});
    QCoreApplication::processEvents();

    const QStringList formulas{reports::FormulaAssignment(QStringLiteral("IDPC"), Value(session.IDPC))};
    // For destinations other than PDF and e-mail the caller's `spoolName` is overwritten with the
    // session's printer; for those two it is passed on as received.
    if (prtDest != reports::DestinationPdf && prtDest != reports::DestinationEmail) spoolName = session.PrinterDeviceName;
    // StampaReport gets its own copy of the destination, so the e-mail test and the closing hook
    // below work with the value the caller asked for.
    short destination = prtDest;
    const long result = report->StampaReport(reportName, QStringLiteral("Documento"), formulas, destination, copies,
                                             spoolName);
    if (result == 0 && prtDest == reports::DestinationEmail) {
        // Both addresses are copied before the step, so each retry logs the same values.
        const QString sender = report->Mail_Sender, recipient = report->Mail_Recipient;
        if (long err = step([&] {
                DocMailLog(*c, session.UserName, esercizio, numReg, sender, recipient, Now());
            }))
            return err;
    }
    // Reached also when the report returned an error, which the event does not carry; of the steps
    // after the report, only a log write that was given up returns earlier.
    raise({QStringLiteral("DOCAFTERPRINT"), esercizio, numReg, prtDest, copies});
    return result;
}

void DocMailLog(db::Connection& connection, const QString& user, int esercizio, long long numReg,
                const QString& sender, const QString& recipient, const QDateTime& when) {
    db::Recordset header = connection.query(
        QStringLiteral("SELECT ID FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"), {Value(esercizio), Value(numReg)});
    // A document without a header row yields 0 and is left unlogged, with no error.
    const long long id = header.isEmpty() ? 0 : header.value(0).toInt();
    if (id <= 0) return;
    const db::Dialect& d = connection.dialect();
    // Cuts the time to whole seconds: 10:15:30.482 is stored as 10:15:30.
    const QDateTime sent(when.date(), QTime(when.time().hour(), when.time().minute(), when.time().second()));
    // Delete and insert share one transaction, so the earlier entry disappears only together with
    // the arrival of the new one. A document thus keeps a single 'MAIL' row, that of its latest
    // mailing.
    db::Transaction t = connection.transaction();
    connection.execute(QStringLiteral("DELETE FROM Doc_MailLOG WHERE IDRec = ? AND Tipo = 'MAIL'"), {Value(id)});
    // The column name User goes through the dialect's identifier because it is a reserved word in
    // several SQL dialects.
    connection.execute(QStringLiteral("INSERT INTO Doc_MailLOG (IDRec, Tipo, Codice, InviatoDa, InviatoA, InviatoIl, %1) "
                                      "VALUES (?, 'MAIL', '1', ?, ?, ?, ?)")
                           .arg(d.identifier(QStringLiteral("User"))),
                       {Value(id), Value(sender.left(255)), Value(recipient.left(255)), Value(sent),
                        Value(user.left(20))});
    t.commit();
}

}  // namespace velmarp::documents
