/*
 * Deletes one stored document and reports the result to the caller. DeleteDocument settles what
 * can refuse without a transaction first (rights, worked instalments), then runs the rest in a
 * single RunOperation body. A refusal inside that body is a thrown DeleteRefused, so the changes
 * already made there are undone together. Work that a rollback could not undo, or that must not
 * cancel the deletion, follows the commit: the audit row and the moving of waiting export files.
 * The smaller functions supply the caller's question, warning and service count beforehand.
 */
#include "editor/DocumentDelete.h"

#include <QDir>
#include <QFileInfo>

#include "editor/ExportedDocumentChange.h"

#include "KeyRights.h"
#include "records/DocumentRights.h"
#include "ProgramHost.h"
#include "counters/DocumentCounters.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/Recordset.h"
#include "errors/ErrorReporter.h"
#include "records/AuditLog.h"
#include "records/DocumentExports.h"
#include "records/SourceTakings.h"
#include "records/WaitingExports.h"
#include "stock/StockLedger.h"
#include "text/ValueFormat.h"

namespace velmarp::documents {

namespace {

// Day and month come first with leading zeros: 5 March 2024 gives "05/03/2024". An invalid date
// gives an empty text.
QString dateText(const QDateTime& d) { return d.date().toString(QStringLiteral("dd/MM/yyyy")); }

// Ends the deletion: rolled back, then the messages (none for a veto) are shown.
struct DeleteRefused {
    // The catch in DeleteDocument copies these to the outcome and leaves `deleted` false.
    std::vector<SaveMessage> messages;
};

// The document this one generated, while it exists: "<type> N° <series><number> del <date>".
QString linkedDocument(db::Connection& c, const db::Recordset& header) {
    // A link number of 0 means no generated document, so no query is made. The empty text is also
    // the answer when the linked header is gone; the caller reads both as nothing in the way.
    if (header.integer(QStringLiteral("Link_Numero")) == 0) return {};
    const db::Recordset linked = c.query(
        QStringLiteral("SELECT TipoDoc, SerieDoc, NumDoc, DataDoc FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
        {header.value(QStringLiteral("Link_Esercizio")), header.value(QStringLiteral("Link_Numero"))});
    if (linked.isEmpty()) return {};
    return QStringLiteral("%1 N° %2%3 del %4")
        .arg(linked.text(QStringLiteral("TipoDoc")), linked.text(QStringLiteral("SerieDoc")))
        .arg(linked.integer(QStringLiteral("NumDoc")))
        .arg(dateText(linked.dateTime(QStringLiteral("DataDoc"))));
}

// "N° <series><number>"
QString numberText(const DeleteRequest& r) { return QStringLiteral("N° %1%2").arg(r.serieDoc).arg(r.numDoc); }

// Whether the stored header is the document of the request's type, series and number.
bool isNamedDocument(const db::Recordset& header, const DeleteRequest& r) {
    // Type and series are compared ignoring case, the number exactly: "ft", "a", 12 matches a
    // stored "FT", "A", 12, while 13 does not. The registration number alone is not enough, since
    // it can be given back and taken again by another document.
    return header.text(QStringLiteral("TipoDoc")).compare(r.type.Codice, Qt::CaseInsensitive) == 0 &&
           header.text(QStringLiteral("SerieDoc")).compare(r.serieDoc, Qt::CaseInsensitive) == 0 &&
           header.integer(QStringLiteral("NumDoc")) == r.numDoc;
}

}  // namespace

int ServicesBilledBy(db::Connection& connection, int esercizio, long long numero) {
    // The link is the registration key (year and registration number) that the save writes on each
    // billed service, not the printed document number. DeleteDocument counts again inside the
    // transaction, so it does not rely on what the caller counted earlier.
    return int(connection
                   .query(QStringLiteral("SELECT COUNT(*) AS n FROM Servizi WHERE RifEsercizio = ? AND RifNumero = ?"),
                          {Value(esercizio), Value(numero)})
                   .integer(QStringLiteral("n")));
}

QString DeleteQuestion(const DeleteRequest& r) {
    // Shows the printed series and number, the same ones isNamedDocument compares with the stored
    // header once the user has agreed.
    return QStringLiteral("Eliminare il documento %1 del %2 ?").arg(numberText(r), dateText(r.dataDoc));
}

QString DeleteExportWarning(db::Connection& connection, const QString& workFolder, int esercizio, long long numero) {
    // An empty name means no e-invoice was written, so the caller has nothing to warn about.
    const QString latest = LatestExportNamed(connection, workFolder, esercizio, numero);
    if (latest.isEmpty()) return QString();
    return QStringLiteral("Attenzione: la fattura elettronica del documento è stata generata nel file %1. Eliminare "
                          "il documento non annulla un file già inviato (occorre una nota di credito); un file non "
                          "ancora inviato verrà spostato nella cartella \"%2\" e non dovrà essere inviato.")
        .arg(latest, kReplacedExportsFolder);
}

DeleteOutcome DeleteDocument(const DocumentContext& context, const DeleteRequest& r) {
    // `deleted` starts false and is set on the last lines only, so each early return reports a
    // document not deleted.
    DeleteOutcome out;
    auto tell = [&](const QString& text, PromptIcon icon) { out.messages.push_back({text, DeleteTitle, icon}); };
    if (!host::MayDelete(DocumentTypeKey(r.type.Codice))) {
        tell(host::OperationDeniedText(DocumentTypeKey(r.type.Codice), QStringLiteral("delete")), PromptIcon::Warning);
        return out;
    }
    db::Connection& c = context.connection;
    // Any text returned blocks the deletion and becomes the start of the message. No transaction
    // is open yet, so a plain return is enough here, while the refusals further down have to
    // throw.
    const QString blocking = host::Host().AvvisoScadenzeDoc(context, r.esercizio, r.numero);
    if (!blocking.isEmpty()) {
        tell(blocking + QStringLiteral("Per poter eliminare il documento è necessario eliminare/ripristinare le "
                                       "relative scadenze.\n"),
             PromptIcon::Information);
        return out;
    }
    // Read before the deletion, while the export rows still name the document's place.
    const QStringList waiting = ExportFilesStillThere(c, {r.workFolder}, r.esercizio, r.numero);
    // Declared outside the transaction body because the work after the commit still needs these
    // values once the header row is gone.
    long long headerId = 0;
    QString audit;
    QString counterpart;
    long long numDocShown = r.numDoc;
    bool done = false;
    try {
        // A DeleteRefused thrown in the body reaches the catch below; any other unsuccessful end
        // leaves `done` false.
        done = db::RunOperation(c, DeleteTitle, [&] {
            const db::Recordset header = c.query(
                QStringLiteral("SELECT ID, TipoDoc, SerieDoc, NumDoc, TipoControparte, Contropartita, Totale, "
                               "Link_Esercizio, Link_Numero FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
                {Value(r.esercizio), Value(r.numero)});
            if (header.isEmpty())
                throw DeleteRefused{{{QStringLiteral("Il documento non esiste più."), DeleteTitle, PromptIcon::Warning}}};
            // The question named the document by its type, series and number: another one is never deleted in its place.
            if (!isNamedDocument(header, r))
                throw DeleteRefused{{{QStringLiteral("Il documento registrato non è quello indicato (%1): impossibile "
                                                     "eliminarlo.")
                                          .arg(numberText(r)),
                                      DeleteTitle, PromptIcon::Warning}}};
            // Its e-invoice rows stay its own: the number given back never brings them to the next document.
            headerId = header.integer(QStringLiteral("ID"));
            // Comes before the refusals below; if one of them is thrown, this change is rolled
            // back with the rest.
            KeepExportsWithDeletedDocument(c, r.esercizio, r.numero, headerId);
            // Both directions are checked: first rows of other documents that refer to this one,
            // then the document this one generated. The first found is named in the refusal.
            QString linked = ReferringDocument(c, r.esercizio, r.numero);
            if (linked.isEmpty()) linked = linkedDocument(c, header);
            if (!linked.isEmpty())
                throw DeleteRefused{{{QStringLiteral("Eliminare prima il documento collegato ") + linked, DeleteTitle,
                                      PromptIcon::Warning}}};
            // 0 and NoExtensionAnswered let the deletion go on. Any other answer is a veto, thrown
            // without messages. It is asked before stock, rows and counters are touched.
            const int answer = host::Host().RaiseHook({QStringLiteral("DocDelete"), r.esercizio, r.numero});
            if (answer != 0 && answer != host::NoExtensionAnswered) throw DeleteRefused{};
            // Sources and stock are settled while the document's rows still exist. The second step
            // runs only if the first answered 0, so `stock` keeps the first failure. The -1 takes
            // the movements back, the opposite of the 1 with which a save applies them.
            int stock = GiveBackSourceTakings(context, r.esercizio, r.numero, header.integer(QStringLiteral("ID")));
            if (stock == 0) stock = DocAggiornaMagazzino(context, r.esercizio, r.numero, -1, false);
            if (stock == StockClosed)
                throw DeleteRefused{{{QStringLiteral("Impossibile aggiornare! Esercizio chiuso!"), DeleteTitle,
                                      PromptIcon::Warning}}};
            if (stock != 0)
                throw DeleteRefused{{{QStringLiteral("Errore %1 durante l'aggiornamento dei movimenti.").arg(stock),
                                      DeleteTitle, PromptIcon::Warning}}};
            // The order of the two values matters: year, then registration number. The same pair
            // also serves the due dates, where NumRegMag holds the registration number, and the
            // services.
            const std::vector<Value> key{Value(r.esercizio), Value(r.numero)};
            c.execute(QStringLiteral("DELETE FROM MovimentiMagazzino WHERE Esercizio = ? AND Numero = ?"), key);
            c.execute(QStringLiteral("DELETE FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"), key);
            // These rows hang on the header's ID, not on the registration key. With no filter on
            // Tipo, both the VAT rows and the attachments go.
            c.execute(QStringLiteral("DELETE FROM MovMagExt WHERE IDRec = ?"), {header.value(QStringLiteral("ID"))});
            // The detail rows must go first: the subquery finds them through Scadenze, and would
            // find none once those rows were deleted.
            c.execute(QStringLiteral("DELETE FROM ScadRighe WHERE Esercizio = ? AND Numero IN (SELECT Numero FROM "
                                     "Scadenze WHERE Esercizio = ? AND NumRegMag = ?)"),
                      {Value(r.esercizio), Value(r.esercizio), Value(r.numero)});
            c.execute(QStringLiteral("DELETE FROM Scadenze WHERE Esercizio = ? AND NumRegMag = ?"), key);
            // The answer is the next number the counter will give. If 120 is given back and the
            // answer is 120, the next document takes it and would inherit services still pointing
            // at 120; if the answer is 125, the check below lets them stay.
            const long long nextRegistration = RecuperoNuovoNumeroRegistrazione(
                context, CounterMode::GiveBack, r.esercizio, CounterRegistration, r.numero);
            // Services left billed point at the registration number: it may not go to another document.
            if (!r.restoreServices && nextRegistration == r.numero && ServicesBilledBy(c, r.esercizio, r.numero) > 0)
                throw DeleteRefused{{{QStringLiteral("I servizi resterebbero collegati a un numero che verrà "
                                                     "riassegnato: rispondere Sì per ripristinarli."),
                                      DeleteTitle, PromptIcon::Warning}}};
            // A type may share the numbering of another one. The save chooses the counter by the
            // same rule, and the two must agree or the number would go back to the wrong counter.
            const QString numbering = r.type.TipoDocNum.isEmpty() ? r.type.Codice : r.type.TipoDocNum;
            numDocShown =
                RecuperoNuovoNumeroDocumento(context, CounterMode::GiveBack, r.esercizio, numbering, r.serieDoc, r.numDoc);
            counterpart = header.text(QStringLiteral("Contropartita"));
            audit = QStringLiteral("Eliminazione documento %1 N° %2%3 del %4 - cod.%5:%6 Totale:%7")
                        .arg(r.type.Codice, r.serieDoc)
                        .arg(r.numDoc)
                        .arg(dateText(r.dataDoc), header.text(QStringLiteral("TipoControparte")), counterpart,
                             FormatAsText(header.value(QStringLiteral("Totale")), QStringLiteral("#,0.00")));
            // Clearing the references along with the state makes the services free to be billed
            // again and no longer counted by ServicesBilledBy. The 0 is the open state that the
            // save checks for.
            if (r.restoreServices) {
                c.execute(QStringLiteral("UPDATE Servizi SET Stato = 0, RifEsercizio = NULL, RifNumero = NULL, "
                                         "RifNumRiga = NULL WHERE RifEsercizio = ? AND RifNumero = ?"),
                          key);
                audit += QStringLiteral(" - Servizi ripristinati");
            }
        });
    } catch (const DeleteRefused& refused) {
        out.messages = refused.messages;
        return out;
    }
    // The operation ended without a commit and without a refusal, so no message is added here.
    if (!done) return out;
    AuditEntry entry;
    entry.tipo = QStringLiteral("DOC");
    entry.operazione = QStringLiteral("Eliminazione documento");
    entry.log = audit;
    entry.rifN1 = r.esercizio;
    entry.rifN2 = r.numero;
    entry.rifX2 = counterpart;
    try {
        WriteAuditLog(context, entry);
    } catch (const std::exception& e) {
        // The document is gone: the missing audit row is only reported.
        MngError(e, DeleteTitle);
    }
    // Moving files cannot be rolled back, so it waits for the commit. The list was read earlier,
    // and one message is added for each file moved.
    for (const QString& moved : SetWaitingExportsAside(context, waiting, r.esercizio, r.numero, headerId,
                                                        QStringLiteral("eliminato"), DeleteTitle))
        tell(QStringLiteral("Il file XML %1 del documento eliminato non dovrà essere inviato: è stato spostato nella "
                            "cartella %2.")
                 .arg(QFileInfo(moved).fileName(), QDir::toNativeSeparators(QFileInfo(moved).absolutePath())),
             PromptIcon::Information);
    out.deleted = true;
    out.numDocShown = numDocShown;
    return out;
}

}  // namespace velmarp::documents
