/*
 * Recomputes one stored row by loading the document into a temporary EditorEngine, recalculating
 * that row there and writing it back with a single UPDATE. The header record supplies the
 * currency, exchange rate and VAT-inclusive flag, while the sibling rows are loaded as context and
 * never written. Control runs strictly in that order, because the engine's results depend on its
 * settings and on its row order.
 */
#include "editor/StoredRowRecalc.h"

#include "calc/AmountMath.h"
#include "calc/Currencies.h"
#include "db/Connection.h"
#include "editor/StoredDocument.h"
#include "engine/EditorEngine.h"
#include "lookups/WithholdingCodes.h"

namespace velmarp::documents {

bool RecalcStoredRow(const DocumentContext& context, int esercizio, long long numero, long long numRiga,
                     std::optional<Decimal8> contributionPercent) {
    db::Connection& c = context.connection;
    const std::vector<Value> key{Value(esercizio), Value(numero)};
    const db::Recordset header =
        c.query(QStringLiteral("SELECT CodVal, Cambio, flgIVAIncl FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
                key);
    if (header.isEmpty()) return false;
    EditorSettings settings;
    settings.currency = header.text(QStringLiteral("CodVal"));
    settings.decimals = ReadCurrencyFormat(context, settings.currency).decimals;
    settings.vatInclusive = header.boolean(QStringLiteral("flgIVAIncl"));
    // Without a contribution this is a zero percentage; the engine's callback then answers with
    // the same figure whatever article it is asked about.
    const Decimal8 percent = contributionPercent.value_or(Decimal8());
    EditorEngine engine(settings, {}, [percent](const QString&) { return percent; });
    std::optional<size_t> at;
    // Engine positions follow OrdRiga, with NumRiga settling ties, so a row's index differs from
    // its number: row 7 standing third in the order is found at index 2.
    c.forEachRow(QStringLiteral("SELECT * FROM MovimentiMagazzino WHERE Esercizio = ? AND Numero = ? ORDER BY OrdRiga, NumRiga"),
                 key, [&](const db::RowView& r) {
                     // The size is read before push_back, which makes it the index the row is
                     // about to take.
                     if (r.value(QStringLiteral("NumRiga")).toInt() == numRiga) at = engine.rows().size();
                     engine.rows().push_back(StoredEditorRow(r));
                     return true;
                 });
    if (!at) return false;
    // The reference is taken only once loading has ended, since push_back may move the elements.
    EditorRow& row = engine.rows()[*at];
    // Quantity and price are replaced before RecalcRow because the amounts are worked out from
    // them; for other rows the stored values stand.
    if (contributionPercent) {
        row.qta = Decimal8::fromInt(1);
        row.prezzo = engine.ContributionPrice(*at, engine.CalcCPA(true, *at));
    }
    engine.RecalcRow(*at, false);
    const Decimal8 cambio = header.decimal(QStringLiteral("Cambio"));
    const Money convertedTaxable = Converted(row.imponibile, cambio);
    WithholdingCodes withholding(c);
    c.execute(QStringLiteral("UPDATE MovimentiMagazzino SET Quantita = ?, Costounitario = ?, PrzNetto = ?, TotImp = ?, "
                             "TotIVA = ?, TotRiga = ?, Totale = ?, c_Prz = ?, c_TotImp = ?, c_TotIva = ?, c_TotRiga = ?, "
                             "c_TotRit = ? WHERE Esercizio = ? AND Numero = ? AND NumRiga = ?"),
              {Value(row.qta), Value(row.prezzo), Value(row.przNetto), Value(row.imponibile), Value(row.imposta),
               Value(row.totale), Value(row.totale), Value(ConvertedPrice(row.prezzo, cambio)), Value(convertedTaxable),
               Value(Converted(row.imposta, cambio)), Value(Converted(row.totale, cambio)),
               Value(withholding.rowWithholding(row.codRit, convertedTaxable, row.aliqRit)), Value(esercizio),
               Value(numero), Value(numRiga)});
    return true;
}

}  // namespace velmarp::documents
