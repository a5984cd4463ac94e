#include "records/BilledRows.h"

#include "db/TypedValue.h"

namespace velmarp::documents {

std::map<long long, Money> BilledOfRows(db::Connection& c, int esercizio, long long numero,
                                        const std::optional<DocumentKeyPair>& leaving) {
    std::map<long long, Money> billed;
    // A leaving document is named twice: the document itself when none leaves.
    const DocumentKeyPair left = leaving.value_or(DocumentKeyPair{esercizio, numero});
    c.forEachRow(QStringLiteral("SELECT RifNumRiga, c_TotImp FROM MovimentiMagazzino WHERE RifEsercizio = ? AND "
                                "RifNumero = ? AND RifNumRiga <> 0 AND NOT (Esercizio = ? AND Numero = ?) "
                                "AND NOT (Esercizio = ? AND Numero = ?)"),
                 {Value(esercizio), Value(numero), Value(esercizio), Value(numero), Value(left.first),
                  Value(left.second)},
                 [&](const db::RowView& v) {
                     billed[v.value(0).toInt()] += db::MoneyOf(v.value(1));
                     return true;
                 });
    return billed;
}

void RecordBilledOfRows(db::Connection& c, int esercizio, long long numero,
                        const std::optional<DocumentKeyPair>& leaving) {
    const std::map<long long, Money> billed = BilledOfRows(c, esercizio, numero, leaving);
    std::map<long long, Money> changed;
    c.forEachRow(QStringLiteral("SELECT NumRiga, ImpEvaso FROM MovimentiMagazzino WHERE Esercizio = ? AND Numero = ?"),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& v) {
                     const long long numRiga = v.value(0).toInt();
                     const auto found = billed.find(numRiga);
                     const Money figure = found == billed.end() ? Money() : found->second;
                     if (db::MoneyOf(v.value(1)) != figure) changed[numRiga] = figure;
                     return true;
                 });
    for (const auto& [numRiga, figure] : changed)
        c.executeDeferred(QStringLiteral("UPDATE MovimentiMagazzino SET ImpEvaso = ? WHERE Esercizio = ? AND "
                                         "Numero = ? AND NumRiga = ?"),
                          {Value(figure), Value(esercizio), Value(numero), Value(numRiga)});
}

QString FeeNoteHeader() {
    return QStringLiteral("EXISTS (SELECT 1 FROM TipiDoc k WHERE k.Codice = h.TipoDoc AND k.Categoria = 'PF')");
}

bool IsFeeNote(db::Connection& c, int esercizio, long long numero) {
    return !c.query(QStringLiteral("SELECT h.ID FROM MovMagTestata h WHERE h.Esercizio = ? AND h.Numero = ? AND ") +
                        FeeNoteHeader(),
                    {Value(esercizio), Value(numero)})
                .isEmpty();
}

QString CollectedNoteLeftToBill(const db::Dialect& d) {
    return QStringLiteral(
               "(h.Stato = 10 AND %2 "
               "AND EXISTS (SELECT 1 FROM MovimentiMagazzino m WHERE m.Esercizio = h.Esercizio AND m.Numero = "
               "h.Numero AND m.Stato < 8 AND m.ImpEvaso <> m.c_TotImp) "
               "AND EXISTS (SELECT 1 FROM Scadenze s WHERE s.Esercizio = h.Esercizio AND s.NumRegMag = h.Numero) "
               "AND NOT EXISTS (SELECT 1 FROM Scadenze s JOIN ScadRighe r ON r.Esercizio = s.Esercizio AND "
               "r.Numero = s.Numero WHERE s.Esercizio = h.Esercizio AND s.NumRegMag = h.Numero AND r.flg1 = %1 "
               "AND r.c_Pagato < r.c_Importo))")
        .arg(d.boolLiteral(false), FeeNoteHeader());
}

}  // namespace velmarp::documents
