/*
 * Removes the due-date registration behind a stored document, header and instalments together,
 * once the user agrees. The document's keys are first turned into a registration number, and the
 * later queries work on that number. The test for settled instalments runs twice, before the
 * question and again inside the operation that deletes, so the decision rests on the rows as they
 * stand at that moment.
 */
#include "duedates/DueDateDeletion.h"

#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "db/Recordset.h"
#include "records/DocumentRights.h"

namespace velmarp::collections {

namespace {
const QString kTitle = QStringLiteral("Eliminazione scadenze documento");
}

bool DeleteScadenze(const documents::DocumentContext& context, int esercizio, long long numRegMag) {
    db::Connection& c = context.connection;
    if (!documents::CheckMayWriteDocument(c, esercizio, numRegMag, kTitle)) return false;
    // Should a document have several registrations, the one with the lowest Numero is taken.
    const db::Recordset header = c.query(c.dialect().limit(QStringLiteral("SELECT Numero FROM Scadenze WHERE Esercizio = ? "
                                                                          "AND NumRegMag = ? ORDER BY Numero"),
                                                           1),
                                         {Value(esercizio), Value(numRegMag)});
    if (header.isEmpty()) {
        ShowMessage(QStringLiteral("Nessuna scadenza collegata al documento."), kTitle, PromptIcon::Information);
        return false;
    }
    const long long numero = header.integer(QStringLiteral("Numero"));
    // Queries the table afresh at each call, so the second call sees what changed since the first.
    // In SQL a NULL flg1 does not satisfy the <> comparison, so such an instalment counts as not
    // settled.
    auto settled = [&] {
        return !c.query(c.dialect().limit(QStringLiteral("SELECT Numero FROM ScadRighe WHERE Esercizio = ? AND "
                                                         "Numero = ? AND flg1 <> ? ORDER BY Numero"),
                                          1),
                        {Value(esercizio), Value(numero), Value(false)})
                    .isEmpty();
    };
    const QString refusal = QStringLiteral("Impossibile eliminare la scadenza del documento corrente.\n"
                                           "Una o più rate della scadenza risultano incassate.");
    if (settled()) {
        ShowMessage(refusal, kTitle, PromptIcon::Warning);
        return false;
    }
    if (!AskYesNo(QStringLiteral("Procedere con l'eliminazione della scadenza del documento?\nAttenzione: Dopo aver "
                                 "eliminato la scadenza assicurarsi di risalvare il documento per rigenerare "
                                 "correttamente la nuova scadenza collegata."),
                  kTitle))
        return false;
    // An instalment may have been settled while the question was open.
    bool refused = false;
    // `refused` carries the outcome out of the body, so the message box opens only after the
    // operation has ended and does not hold it open.
    const bool done = db::RunOperation(c, kTitle, [&] {
        refused = settled();
        if (refused) return;
        c.execute(QStringLiteral("DELETE FROM ScadRighe WHERE Esercizio = ? AND Numero = ?"),
                  {Value(esercizio), Value(numero)});
        c.execute(QStringLiteral("DELETE FROM Scadenze WHERE Esercizio = ? AND Numero = ?"),
                  {Value(esercizio), Value(numero)});
    });
    if (refused) ShowMessage(refusal, kTitle, PromptIcon::Warning);
    return done && !refused;
}

}  // namespace velmarp::collections
