/*
 * Finds the fee notes a document touches, by the rows that name them or through the documents it
 * credits, and restores those whose states may no longer hold. FollowBilledNotes takes a ready set
 * of notes, while FollowNotesCreditedBy finds the set and follows it in one call. `leaving` is
 * carried into each check, so the work can be done while the document to be deleted still has its
 * rows.
 */
#include "records/BilledNotes.h"

#include "db/TypedValue.h"
#include "records/ProformaCollections.h"

namespace velmarp::documents {

std::set<DocumentKeyPair> FeeNotesNamedBy(db::Connection& c, int esercizio, long long numero) {
    std::set<DocumentKeyPair> notes;
    // RifNumero 0 names no document, and a row that names its own document is not counted as
    // billing it.
    c.forEachRow(QStringLiteral("SELECT DISTINCT h.Esercizio, h.Numero FROM MovimentiMagazzino m JOIN MovMagTestata h ON "
                                "h.Esercizio = m.RifEsercizio AND h.Numero = m.RifNumero WHERE m.Esercizio = ? AND "
                                "m.Numero = ? AND m.RifNumero <> 0 AND NOT (h.Esercizio = m.Esercizio AND h.Numero = "
                                "m.Numero) AND ") +
                     FeeNoteHeader(),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
                     notes.emplace(int(db::IntegerOf(v.value(0))), db::IntegerOf(v.value(1)));
                     return true;
                 });
    for (const DocumentKeyPair& credited : FeeNotesCreditedBy(c, esercizio, numero)) notes.insert(credited);
    return notes;
}

void FollowBilledNotes(const DocumentContext& context, const std::set<DocumentKeyPair>& notes,
                       const std::optional<DocumentKeyPair>& leaving) {
    for (const auto& [esercizio, numero] : notes) {
        const Money collected = CollectedForDocument(context, esercizio, numero);
        // Only a note with nothing collected and every processed amount in step is skipped; the
        // rows are not compared at all once some money has come in.
        if (collected.isZero() && BilledOfRowsRecorded(context.connection, esercizio, numero, leaving)) continue;
        RestoreFeeNote(context, esercizio, numero, collected, leaving);
    }
}

void FollowNotesCreditedBy(const DocumentContext& context, int esercizio, long long numero, bool leaving) {
    const std::vector<DocumentKeyPair> credited = FeeNotesCreditedBy(context.connection, esercizio, numero);
    FollowBilledNotes(context, {credited.begin(), credited.end()},
                      leaving ? std::optional(DocumentKeyPair{esercizio, numero}) : std::nullopt);
}

}  // namespace velmarp::documents
