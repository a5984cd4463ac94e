#include "records/CollectedCover.h"

#include <vector>

#include "calc/AmountMath.h"
#include "core/Withholding.h"
#include "engine/EditorEngine.h"
#include "records/DocumentStates.h"

namespace velmarp::documents {

namespace {

struct CoverRow {
    long long numRiga = 0;
    bool contribution = false;
    Decimal8 vatRate, withholdingRate;  // withholding: the share of the whole fee withheld
    int kind = RowKindFee;
    Money taxable;  // c_TotImp
};

// The factor of a row, in percent points squared: 100 (100 + R) + D (100 +
// Rc) − 100 W, the contribution D bearing the VAT Rc of the contribution row;
// (100 + D)(100 + R) − 100 W when both rates are the same.
Decimal8 factorOf(Decimal8 contributionPct, Decimal8 vatPct, Decimal8 contributionVatPct, Decimal8 withholdingPct) {
    const Decimal8 hundred = Decimal8::fromInt(100);
    const Decimal8 k100 = (hundred + vatPct).timesInt(100) +
                          multiply<8>(contributionPct, hundred + contributionVatPct, Rounding::HalfEven) -
                          withholdingPct.timesInt(100);
    return divide<8>(k100, Decimal8::fromInt(10000), Rounding::HalfEven);
}

}  // namespace

CollectedCover CoverCollected(db::Connection& c, int esercizio, long long numero, Money collected,
                              const std::optional<ContributionService>& service) {
    CollectedCover cover;
    // The header with its rows and what its document type keeps (withholding, contribution).
    bool withholdingKept = false, contributionKept = false;
    std::vector<CoverRow> rows;
    c.forEachRow(QStringLiteral("SELECT t.GestioneRit, t.GestioneCPA, m.NumRiga, m.TipoZaru, m.Articolo, m.Aliquota, "
                                "m.AliqRit, m.c_TotImp, w.dbl3, h.flgIVAIncl FROM MovMagTestata h "
                                "LEFT JOIN MovimentiMagazzino m ON m.Esercizio = h.Esercizio AND m.Numero = h.Numero "
                                "LEFT JOIN TipiDoc t ON t.Codice = h.TipoDoc "
                                "LEFT JOIN Tabelle w ON w.Cat = 'RI' AND w.Cod = m.CodRit "
                                "WHERE h.Esercizio = ? AND h.Numero = ? ORDER BY m.NumRiga"),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& r) {
                     cover.stored = true;
                     withholdingKept = !r.value(0).isNull() && r.value(0).toBool();
                     contributionKept = !r.value(1).isNull() && r.value(1).toBool();
                     cover.vatInclusive = r.value(9).toBool();
                     if (r.value(2).isNull()) return true;  // a header without rows
                     CoverRow row;
                     row.numRiga = r.value(2).toInt();
                     row.kind = int(r.value(3).toInt());
                     row.contribution = row.kind == RowKindContribution ||
                                        (service && r.value(4).toText().compare(service->code, Qt::CaseInsensitive) == 0);
                     row.vatRate = r.value(5).toDecimal();
                     row.withholdingRate = WithheldPercentOfFee(
                         r.value(6).toDecimal(), r.value(8).isNull() ? Decimal8() : r.value(8).toDecimal());
                     row.taxable = r.value(7).toMoney();
                     rows.push_back(row);
                     return true;
                 });

    // The VAT the contribution bears: its first row's (the fee's own when the note has none).
    std::optional<Decimal8> contributionVat;
    for (const CoverRow& row : rows)
        if (row.contribution && !contributionVat) contributionVat = row.vatRate;

    // Every row starts open, with nothing covered, and takes its share of the money.
    Money remaining = collected, contributionCollected;
    RowCover* partial = nullptr;
    for (const CoverRow& row : rows) {
        RowCover& rc = cover.rows[row.numRiga];
        rc.contribution = row.contribution;
        if (row.contribution) continue;
        const bool fee = row.kind == RowKindFee;
        const Decimal8 d = (contributionKept && fee && service) ? service->percent : Decimal8();
        const Decimal8 w = (withholdingKept && fee) ? row.withholdingRate : Decimal8();
        const Decimal8 k = factorOf(d, row.vatRate, contributionVat.value_or(row.vatRate), w);
        rc.factor = k;
        cover.due += MultiplyAmount(row.taxable, k, 2, AmountRounding::HalfUp);
        if (remaining <= Money() || k <= Decimal8()) continue;
        Money covered = row.taxable;
        if (row.taxable - DivideAmount(remaining, k, Money::places, AmountRounding::HalfUp) > kCoverTolerance) {
            covered = DivideAmount(remaining, k, 2, AmountRounding::HalfUp);
            rc.state = RowStatePartial;
            partial = &rc;
        } else {
            rc.state = RowStateDone;
        }
        rc.covered = covered;
        remaining = RoundAmount(remaining - MultiplyAmount(covered, k, Money::places, AmountRounding::HalfUp), 2,
                                AmountRounding::HalfUp);
        if (!d.isZero()) contributionCollected += PercentOf(covered, d, Money::places, AmountRounding::HalfUp);
    }
    if (partial && !remaining.isZero()) partial->covered += remaining;
    cover.contribution = RoundAmount(contributionCollected, 2, AmountRounding::HalfUp);
    if (collected > Money()) {
        for (const CoverRow& row : rows) {
            if (!row.contribution) continue;
            RowCover& rc = cover.rows[row.numRiga];
            rc.covered = cover.contribution;
            rc.state = (row.taxable - cover.contribution).abs() > kCoverTolerance ? RowStatePartial : RowStateDone;
        }
    }
    return cover;
}

}  // namespace velmarp::documents
