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
    return notes;
}

void FollowBilledNotes(const DocumentContext& context, const std::set<DocumentKeyPair>& notes) {
    for (const auto& [esercizio, numero] : notes) {
        RecordBilledOfRows(context.connection, esercizio, numero);
        // A note nothing was collected of keeps the state its billing gave it.
        const Money collected = CollectedForDocument(context, esercizio, numero);
        if (!collected.isZero()) RipristinaStatoDocDaIncassi(context, esercizio, numero, collected);
    }
}

}  // namespace velmarp::documents
