/*
 * Changes the state of a stored document, and of its rows on request, and records the reason in
 * the audit log. BloccoSbloccoDocumento is the interactive way in: it checks rights and existence,
 * asks for confirmation and a reason, then calls ModificaStatoDocumento. That one writes the
 * states before the audit row, and handles errors differently depending on whether the caller
 * already has a transaction open.
 */
#include "records/DocumentStates.h"

#include "core/AppError.h"
#include "core/Clock.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"
#include "records/AuditLog.h"
#include "records/OperationResult.h"
#include "KeyRights.h"
#include "ProgramHost.h"

namespace velmarp::documents {

// A state outside the five known ones gives a null string rather than an error.
QString DescrizioneStatoDocumento(int state) {
    switch (state) {
    case DocStateNew: return QStringLiteral("Nuovo");
    case DocStatePrinted: return QStringLiteral("Stampato");
    case DocStatePartial: return QStringLiteral("Parz. Evaso");
    case DocStateProcessed: return QStringLiteral("Evaso");
    case DocStateCompleted: return QStringLiteral("Completato");
    default: return {};
    }
}

namespace {

const QString kTitle = QStringLiteral("Modifica stato documento");
const QString kMissing = QStringLiteral("Documento non esistente!");
// "No current record": the document to change is not stored.
constexpr long kNoDocument = 3021;

bool documentExists(db::Connection& c, int esercizio, long long numero) {
    return !c.query(QStringLiteral("SELECT ID FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
                    {Value(esercizio), Value(numero)})
                .isEmpty();
}

// Throws when the document is missing, so it must run where an AppError is handled: inside
// RunOperationForResult or the caller's own transaction.
void writeStates(const DocumentContext& context, int esercizio, long long numero, int nuovoStato, bool righe) {
    db::Connection& c = context.connection;
    const QString user = context.userName.left(20);
    // The count of updated headers doubles as the existence test; with zero the throw comes before
    // any row is touched.
    if (c.execute(QStringLiteral("UPDATE MovMagTestata SET Stato = ?, %1 = ?, %2 = ? WHERE Esercizio = ? AND Numero = ?")
                      .arg(c.dialect().identifier(QStringLiteral("User")), c.dialect().identifier(QStringLiteral("Time"))),
                  {Value(nuovoStato), Value(user), Value(Now()), Value(esercizio), Value(numero)}) == 0)
        ThrowDocumentMissing();
    if (righe) {
        // Whatever the new state, the rows lose their fulfilment data: the flag is cleared,
        // quantity and amount go to zero and the date to null. Locking therefore resets these as
        // unlocking does, and going back to the former state does not bring them back.
        c.executeDeferred(
            QStringLiteral("UPDATE MovimentiMagazzino SET Stato = ?, Evasa = ?, Qte = ?, DataEvasione = ?, ImpEvaso = ?, "
                           "%1 = ?, %2 = ? WHERE Esercizio = ? AND Numero = ?")
                .arg(c.dialect().identifier(QStringLiteral("User")), c.dialect().identifier(QStringLiteral("Time"))),
            {Value(nuovoStato), Value(false), Value(Decimal8()), Value::null(), Value(Money()), Value(user), Value(Now()),
             Value(esercizio), Value(numero)});
    }
}

}  // namespace

void ThrowDocumentMissing() { throw AppError(kNoDocument, kMissing); }

void WriteStateChangeAudit(const DocumentContext& context, int esercizio, long long numero, bool righe,
                           const QString& motivo, db::Sending sending) {
    AuditEntry entry;
    entry.tipo = QStringLiteral("DOC");
    entry.operazione = kTitle;
    // With the rows included the text reads "Modifica stato documento (e stato righe) per: "
    // followed by the reason.
    entry.log = kTitle + QStringLiteral(" ") + (righe ? QStringLiteral("(e stato righe)") : QString()) +
                QStringLiteral(" per: ") + motivo;
    entry.rifN1 = esercizio;
    entry.rifN2 = numero;
    WriteAuditLog(context, entry, sending);
}

// Returns 0 on success and an error number on failure when it runs on its own. Inside a caller's
// transaction it returns 0 or lets the exception through, so the caller must not rely on the
// result alone there.
int ModificaStatoDocumento(const DocumentContext& context, int esercizio, long long numero, int nuovoStato,
                           bool righe, const QString& motivo) {
    const auto auditRow = [&](db::Sending sending) {
        WriteStateChangeAudit(context, esercizio, numero, righe, motivo, sending);
    };
    if (context.connection.inTransaction()) {  // the caller's operation shows any failure
        writeStates(context, esercizio, numero, nuovoStato, righe);
        auditRow(db::Sending::WithNext);
        return 0;
    }
    const int failure = RunOperationForResult(context.connection, kTitle,
                                              [&] { writeStates(context, esercizio, numero, nuovoStato, righe); });
    // A failed state change leaves no audit row behind.
    if (failure != 0) return failure;
    // The audit row is written after the states operation has ended, outside its error handling,
    // so its errors are reported here. A number returned from this point concerns the audit row.
    try {
        auditRow(db::Sending::Now);
    } catch (const AppError& e) {
        MngError(e, kTitle);
        return int(e.number());
    }
    return 0;
}

// Returns true just when the change went through; a refusal, a missing document, a cancelled
// prompt and an error all give false, after the user has been told or has declined.
bool BloccoSbloccoDocumento(const DocumentContext& context, bool blocca, int esercizio, long long numero,
                            const ReasonAsker& askReason) {
    // The administration of documents and the lock's own key decide, whoever
    // asks: a menu, a typed key or an extension.
    const QString subKey = blocca ? kLockWithRowsKey : kUnlockWithRowsKey;
    // The right is asked before the database is read, and locking and unlocking have separate
    // keys, so a user may hold one without the other.
    if (!host::MayWrite(QStringLiteral("vendite\\docmgr"), subKey)) {
        ShowMessage(host::OperationDeniedText(QStringLiteral("vendite\\docmgr"), QStringLiteral("edit"), subKey),
                    QString(), PromptIcon::Warning);
        return false;
    }
    // A document not yet saved (the editor's new one) has nothing to lock.
    bool exists = false;
    // A failed query is kept apart from a missing document: it stops here, without the message
    // that the document does not exist.
    if (RunOperationForResult(context.connection, kTitle,
                              [&] { exists = documentExists(context.connection, esercizio, numero); }) != 0)
        return false;
    if (!exists) {
        ShowMessage(kMissing, QString(), PromptIcon::Warning);
        return false;
    }
    if (!AskYesNo(QStringLiteral("Attenzione! Utilizzare questa procedura con cautela in quanto potrebbero generarsi "
                                 "incoerenze con gli eventuali documenti correlati! Proseguire ugualmente?"),
                  QString(), PromptIcon::Warning))
        return false;
    const std::optional<QString> reason =
        askReason(QStringLiteral("Specificare il motivo per il cambio di stato del documento:"),
                  QStringLiteral("Modifica stato"), QStringLiteral("amministrazione documenti"));
    // Cancelling the prompt and leaving the reason empty are treated alike, so no change made from
    // here is logged without a reason.
    if (!reason || reason->isEmpty()) {
        ShowMessage(QStringLiteral("Nessuna modifica eseguita!"), QString(), PromptIcon::Information);
        return false;
    }
    // Unlocking sets DocStateNew whatever the state was before the lock, so a printed or partly
    // processed document does not return to that state.
    return ModificaStatoDocumento(context, esercizio, numero, blocca ? DocStateCompleted : DocStateNew, true,
                                  *reason) == 0;
}

}  // namespace velmarp::documents
