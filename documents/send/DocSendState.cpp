/*
 * Records by hand that a document was sent, or cancels that state. DocInviato reads the header's
 * ID and builds its description, lets a dialog fill a SendRecord, then branches on the date text
 * it gets back: a blank one asks for confirmation and clears DtInvio, one that ParseSendDate can
 * read goes to the audit log, the send log and DtInvio. Each branch puts its writes in one
 * db::RunOperation. Every normal end returns 0, so the result does not tell a recorded send from
 * an abandoned one.
 */
#include "send/DocSendState.h"

#include "KeyRights.h"
#include "ProgramHost.h"
#include "core/AppError.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "print/DocPrint.h"
#include "records/AuditLog.h"
#include "send/frmLogInvio.h"

namespace velmarp::documents {

namespace {

const QString kDateTimeShown = QStringLiteral("dd/MM/yyyy hh:mm");

struct SentDocument {
    long long id = 0;
    QString description;
};

// An id of 0 stands for a header that was not found; DocInviato relies on it to refuse the
// document.
SentDocument readDocument(db::Connection& c, int esercizio, long long numReg) {
    db::Recordset h = c.query(QStringLiteral("SELECT ID, TipoDoc, SerieDoc, NumDoc, DataDoc FROM MovMagTestata "
                                             "WHERE Esercizio = ? AND Numero = ?"),
                              {Value(esercizio), Value(numReg)});
    if (h.isEmpty()) return {};
    return {h.value(QStringLiteral("ID")).toInt(),
            DocumentDescription(h.text(QStringLiteral("TipoDoc")), h.text(QStringLiteral("SerieDoc")),
                                h.value(QStringLiteral("NumDoc")).toInt(),
                                h.value(QStringLiteral("DataDoc")).toDateTime().date())};
}

}  // namespace

std::optional<QDateTime> ParseSendDate(const QString& text) {
    const QString t = text.simplified();
    // A format must match the whole text: "7/4/2026 9:05" passes on the first, while "7/4/2026"
    // falls through to the last and gets midnight as its time.
    for (const char* format : {"d/M/yyyy h:mm", "d/M/yyyy h:mm:ss", "d/M/yyyy"}) {
        const QDateTime parsed = QDateTime::fromString(t, QString::fromLatin1(format));
        if (parsed.isValid()) return parsed;
    }
    return std::nullopt;
}

QString DocumentDescription(const QString& tipoDoc, const QString& serie, long long numDoc, const QDate& date) {
    return QStringLiteral("%1 %2%3 del %4").arg(tipoDoc, serie).arg(numDoc).arg(date.toString(QStringLiteral("dd/MM/yyyy")));
}

int DocInviato(int esercizio, long long numReg, bool withInfo, const SendRecordDialog& dialog) {
    host::ProgramHost& h = host::Host();
    db::Connection* c = h.CompanyConnection();
    if (!c) throw AppError(91, QStringLiteral("Nessuna azienda aperta."));
    const SentDocument doc = readDocument(*c, esercizio, numReg);
    // Placed after the read, so even this silent call needs an open company and passes on a
    // database error.
    if (withInfo) return 0;
    if (!host::CheckMayWrite(QStringLiteral("vendite\\docinviato"), QStringLiteral("Invio documento"))) return 0;
    // A document another workstation deleted meanwhile has no send to record.
    if (doc.id == 0) {
        ShowMessage(QStringLiteral("Documento non esistente!"), QStringLiteral("Invio documento"), PromptIcon::Warning);
        return 0;
    }

    const AppSession& session = h.Session();
    SendRecord record;
    record.Title = QStringLiteral("Invio documento ") + doc.description;
    record.InviatoDa = session.UserName;
    // Written in a form that ParseSendDate reads back, so a dialog confirmed unchanged is
    // accepted; the seconds are dropped.
    record.InviatoIl = Now().toString(kDateTimeShown);
    record.Tramite = QStringLiteral("mail/fax");
    if (dialog)
        dialog(record);
    else
        ShowLogInvio(record);
    // The flag starts true, so a dialog passed in by the caller must clear it itself or nothing is
    // recorded.
    if (record.CancelSelected) return 0;

    const DocumentContext context{*c, session.UserName, session.IDPC};
    const std::vector<Value> key{Value(esercizio), Value(numReg)};
    if (record.InviatoIl.trimmed().isEmpty()) {
        if (!AskYesNo(QStringLiteral("Annullare lo stato di 'Inviato' sul documento?\nNota: le informazioni relative "
                                     "agli invii effettuati non verranno cancellate."),
                      QString(), PromptIcon::Warning))
            return 0;
        db::RunOperation(*c, QStringLiteral("Annulla Invio"), [&] {
            WriteAuditLog(context, {QStringLiteral("DOC"), QStringLiteral("Annulla Invio"),
                                    QStringLiteral("Annullamento stato 'inviato' documento ") + doc.description,
                                    esercizio, numReg, doc.id, QString(), QString()});
            c->execute(QStringLiteral("UPDATE MovMagTestata SET DtInvio = NULL WHERE Esercizio = ? AND Numero = ?"), key);
        });
        return 0;
    }
    // Checked again here because a dialog passed in by the caller need not validate the date as
    // frmLogInvio does.
    const std::optional<QDateTime> sent = ParseSendDate(record.InviatoIl);
    if (!sent) throw AppError(13, QStringLiteral("Data di invio non valida: %1").arg(record.InviatoIl));
    db::RunOperation(*c, QStringLiteral("Invio documento"), [&] {
        WriteAuditLog(context, {QStringLiteral("DOC"), QStringLiteral("Invio documento"),
                                QStringLiteral("Documento inviato il %1\nDa: %2\nA: %3\nTramite %4")
                                    .arg(sent->toString(kDateTimeShown), record.InviatoDa, record.InviatoA,
                                         record.Tramite),
                                esercizio, numReg, doc.id, QStringLiteral("0"), QStringLiteral("0")});
        DocMailLog(*c, session.UserName, esercizio, numReg, record.InviatoDa, record.InviatoA, *sent);
        // With 10/04 stored, a send of 08/04 still gets its audit and log rows, but this update
        // matches no row and 10/04 stays. After a cancellation DtInvio is NULL, so a send of any
        // date sets it.
        c->execute(QStringLiteral("UPDATE MovMagTestata SET DtInvio = ? WHERE Esercizio = ? AND Numero = ? "
                                  "AND (DtInvio IS NULL OR DtInvio < ?)"),
                   {Value(*sent), Value(esercizio), Value(numReg), Value(*sent)});
    });
    return 0;
}

}  // namespace velmarp::documents
