/*
 * Reads chosen services back from the database and turns each one into the texts of a document
 * row. ChosenServices runs the shared select once per ID and hands each row found to read, which
 * settles the VAT code and rate. ServiceRowCells then formats the result as key and text pairs,
 * adding VAT to the price when the document's prices include it.
 */
#include "editor/ServicesImport.h"

#include "calc/AmountMath.h"
#include "core/Value.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "editor/DocGridColumns.h"
#include "text/ValueFormat.h"

namespace velmarp::documents {

namespace {

const QString kQtyFormat = QStringLiteral("0.00;-0.00;#");

// Left joins keep a service whose article or VAT code has no matching row. The parentheses around
// the Sospeso test matter because ChosenServices appends another AND: without them the OR would
// let suspended or billed services through. A null Stato fails the comparison, so such a service
// is left out.
const QString kSelect = QStringLiteral(
    "SELECT s.ID, s.Data, s.CodArt, s.Des, s.UM, s.Qta, s.Prz, s.CodIVA, s.Aliquota, s.TipoZaru, a.CodIVAVen, "
    "v.Aliquota AS AliquotaVen FROM (Servizi s LEFT JOIN Articoli a ON a.CodArt = s.CodArt) "
    "LEFT JOIN TabIVA v ON v.Codice_IVA = a.CodIVAVen "
    "WHERE s.Tipo = ? AND s.Codice = ? AND s.Stato < 10 AND (s.Sospeso IS NULL OR s.Sospeso = ?)");

BillableService read(const db::Recordset& r) {
    BillableService s;
    s.id = r.integer(QStringLiteral("ID"));
    s.data = r.dateTime(QStringLiteral("Data")).date();
    s.codArt = r.text(QStringLiteral("CodArt")).trimmed();
    s.des = r.text(QStringLiteral("Des"));
    s.um = r.text(QStringLiteral("UM"));
    // Trimmed before the emptiness test below, so a code made only of spaces also falls back to
    // the article's.
    s.codIva = r.text(QStringLiteral("CodIVA")).trimmed();
    s.aliquota = r.decimal(QStringLiteral("Aliquota"));
    // The article's code comes with its own rate.
    if (s.codIva.isEmpty()) {
        s.codIva = r.text(QStringLiteral("CodIVAVen")).trimmed();
        s.aliquota = r.decimal(QStringLiteral("AliquotaVen"));
    }
    s.qta = r.decimal(QStringLiteral("Qta"));
    s.prezzo = r.decimal(QStringLiteral("Prz"));
    s.tipoZaru = int(r.integer(QStringLiteral("TipoZaru")));
    return s;
}

}  // namespace

std::vector<BillableService> ChosenServices(db::Connection& c, const QString& partyType, const QString& partyCode,
                                            const std::vector<long long>& ids) {
    std::vector<BillableService> out;
    for (long long id : ids) {
        // One query per ID keeps the caller's order, and an ID given twice yields two entries. The
        // values follow the placeholders: type, code, Sospeso, then the appended ID. IDs that no
        // longer qualify are skipped silently, so the result can be shorter than ids and must not
        // be matched to it by position.
        db::Recordset r = c.query(kSelect + QStringLiteral(" AND s.ID = ?"),
                                  {Value(partyType.toUpper()), Value(partyCode), Value(false), Value(id)});
        if (!r.isEmpty()) out.push_back(read(r));
    }
    return out;
}

std::vector<std::pair<QString, QString>> ServiceRowCells(const BillableService& s, const ImportedPrices& prices) {
    // A price with VAT keeps the places of the price cell, so that quantity
    // times it gives back the service's own amount as the row's taxable.
    const Decimal8 price = prices.vatInclusive ? PriceWithVat(s.prezzo, s.aliquota, PriceCellPlaces) : s.prezzo;
    // With VAT-inclusive prices, a net 100 at 22% goes out as 122; otherwise it stays 100. A zero
    // rate and an invalid date give empty cells, while IDServizio and TipoZaru are written even
    // when 0.
    return {{QStringLiteral("articolo"), s.codArt},
            {QStringLiteral("descrizione"), s.des},
            {QStringLiteral("UM"), s.um},
            {QStringLiteral("Qta"), FormatAsText(Value(s.qta), kQtyFormat)},
            {QStringLiteral("prezzo"), FormatAsText(Value(price), PriceCellFormat())},
            {QStringLiteral("codiva"), s.codIva},
            {QStringLiteral("%iva"), s.aliquota.isZero() ? QString() : s.aliquota.toItalian(2, false)},
            {QStringLiteral("datarif"), s.data.isValid() ? s.data.toString(QStringLiteral("dd/MM/yyyy")) : QString()},
            {QStringLiteral("IDServizio"), QString::number(s.id)},
            {QStringLiteral("TipoZaru"), QString::number(s.tipoZaru)}};
}

}  // namespace velmarp::documents
