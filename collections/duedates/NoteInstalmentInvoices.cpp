/*
 * Answers whether a document's money is already asked by the instalments of the fee notes it
 * bills. One query lists each distinct note behind the document's rows with its number of
 * instalments, and the row callback folds those counts into a single yes or no.
 */
#include "duedates/NoteInstalmentInvoices.h"

#include "db/Recordset.h"
#include "db/TypedValue.h"
#include "records/BilledRows.h"

namespace velmarp::collections {

bool InvoiceBilledThroughNoteInstalments(db::Connection& c, int esercizio, long long numero) {
    // Both flags are needed: with no note found everyNoteAsks stays true, and only billsNotes
    // keeps the answer false.
    bool billsNotes = false, everyNoteAsks = true;
    c.forEachRow(
        QStringLiteral("SELECT DISTINCT h.Esercizio, h.Numero, (SELECT COUNT(*) FROM Scadenze s JOIN ScadRighe r ON "
                       "r.Esercizio = s.Esercizio AND r.Numero = s.Numero WHERE s.Esercizio = h.Esercizio AND "
                       "s.NumRegMag = h.Numero) AS Instalments FROM MovimentiMagazzino m JOIN MovMagTestata d ON "
                       "d.Esercizio = m.Esercizio AND d.Numero = m.Numero JOIN TipiDoc t ON t.Codice = d.TipoDoc "
                       "JOIN MovMagTestata h ON h.Esercizio = m.RifEsercizio AND h.Numero = m.RifNumero WHERE "
                       "m.Esercizio = ? AND m.Numero = ? AND m.RifNumero <> 0 AND COALESCE(t.Categoria, '') <> 'NC' "
                       "AND NOT (h.Esercizio = m.Esercizio AND h.Numero = m.Numero) AND ") +
            documents::FeeNoteHeader(),
        {Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
            billsNotes = true;
            everyNoteAsks = everyNoteAsks && db::IntegerOf(v.value(2)) > 0;
            // One note without instalments settles the answer: counts 3, 0, 2 give false at the
            // second.
            return everyNoteAsks;
        });
    return billsNotes && everyNoteAsks;
}

}  // namespace velmarp::collections
