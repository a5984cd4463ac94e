#include "records/BilledNotes.h"

#include "db/TypedValue.h"
#include "records/ProformaCollections.h"

namespace velmarp::documents {

std::set<DocumentKeyPair> FeeNotesNamedBy(db::Connection& c, int esercizio, long long numero) {
    std::set<DocumentKeyPair> notes;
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

void FollowBilledNotes(const DocumentContext& context, const std::set<DocumentKeyPair>& notes) {
    for (const auto& [esercizio, numero] : notes) {
        // The restore records what the rows have been billed with their
        // states; a note nothing was collected of keeps the state its billing
        // gave it, and records only that.
        const Money collected = CollectedForDocument(context, esercizio, numero);
        if (collected.isZero()) RecordBilledOfRows(context.connection, esercizio, numero);
        else RipristinaStatoDocDaIncassi(context, esercizio, numero, collected);
    }
}

}  // namespace velmarp::documents
