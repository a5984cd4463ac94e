#include "records/CollectedCover.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

#include "calc/AmountMath.h"
#include "calc/OwnCurrency.h"
#include "calc/DocumentTotals.h"
#include "core/Withholding.h"
#include "engine/EditorEngine.h"
#include "records/DocumentStates.h"

namespace velmarp::documents {

namespace {

constexpr int64_t kUnitsPerCent = 100;  // Money keeps four places

struct CoverRow {
    long long numRiga = 0;
    bool contribution = false;
    int kind = RowKindFee;
    Money taxable;  // c_TotImp
    Money cost;     // what the row costs the client: taxable with VAT, less the withholding
    Decimal8 quantity, taken;
    std::vector<size_t> fees;             // a contribution row: the fee rows above it, by index
    std::vector<int64_t> feePortions;     // ... and its share spread over them, in cents
};

int64_t floorDiv(__int128 numerator, __int128 divisor) {
    if (divisor < 0) {
        numerator = -numerator;
        divisor = -divisor;
    }
    return fixed_detail::divideRounded(numerator, divisor, Rounding::Down);
}

// `total` cents spread over `weights` in proportion, each its quota rounded
// down and the cents left going to the largest remainders (the first on a
// tie): the parts add up to `total` exactly. Without weight the last takes all.
std::vector<int64_t> spreadCents(int64_t total, const std::vector<int64_t>& weights) {
    std::vector<int64_t> parts(weights.size());
    if (weights.empty()) return parts;
    __int128 sum = 0;
    for (int64_t w : weights) sum += w;
    if (sum == 0) {
        parts.back() = total;
        return parts;
    }
    std::vector<__int128> remainders(weights.size());
    int64_t given = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        const __int128 product = __int128(total) * weights[i];
        parts[i] = floorDiv(product, sum);
        remainders[i] = (sum > 0 ? product : -product) - __int128(parts[i]) * (sum > 0 ? sum : -sum);
        given += parts[i];
    }
    std::vector<size_t> order(weights.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return remainders[a] > remainders[b]; });
    for (size_t k = 0; given < total; ++k, ++given) ++parts[order[k % order.size()]];
    return parts;
}

// `whole` × numerator ÷ denominator in cents, rounded half up, never beyond
// the cents `whole` holds: the part of a row covered while it is not paid
// off (of a negative row, a negative part). A negative contribution's share
// gives a fraction of two negative figures.
Money partOf(Money whole, __int128 numerator, __int128 denominator) {
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    if (denominator == 0 || numerator <= 0) return Money();
    const bool negative = whole.isNegative();
    const __int128 size = negative ? -__int128(whole.units()) : __int128(whole.units());
    const int64_t cents = fixed_detail::divideRounded(size * numerator, denominator * kUnitsPerCent, Rounding::HalfUp);
    const int64_t ceiling = floorDiv(size, kUnitsPerCent);
    const int64_t part = std::clamp<int64_t>(cents, 0, std::max<int64_t>(ceiling, 0));
    return Money::fromUnits((negative ? -part : part) * kUnitsPerCent);
}

}  // namespace

CollectedCover CoverCollected(db::Connection& c, int esercizio, long long numero, Money collected,
                              const std::optional<ContributionService>& service) {
    CollectedCover cover;
    std::vector<CoverRow> rows;
    std::vector<TotalsRow> totals;
    c.forEachRow(QStringLiteral("SELECT h.flgIVAIncl, m.NumRiga, m.TipoZaru, m.Articolo, m.CodIVA, m.Aliquota, "
                                "m.CodRit, m.AliqRit, m.c_TotImp, m.c_TotRiga, m.Quantita, w.dbl3, h.Cambio, m.TotImp, "
                                "m.TotRiga, m.Qte FROM MovMagTestata h "
                                "LEFT JOIN MovimentiMagazzino m ON m.Esercizio = h.Esercizio AND m.Numero = h.Numero "
                                "LEFT JOIN Tabelle w ON w.Cat = 'RI' AND w.Cod = m.CodRit "
                                "WHERE h.Esercizio = ? AND h.Numero = ? ORDER BY m.NumRiga"),
                 {Value(esercizio), Value(numero)}, [&](const db::RowView& r) {
                     cover.stored = true;
                     cover.vatInclusive = r.value(0).toBool();
                     if (!r.value(12).isNull()) cover.rate = r.value(12).toDecimal();
                     if (r.value(1).isNull()) return true;  // a header without rows
                     // A document in another currency is worked out in its own.
                     const bool own = InOtherCurrency(cover.rate);
                     CoverRow row;
                     row.numRiga = r.value(1).toInt();
                     row.kind = int(r.value(2).toInt());
                     row.contribution = row.kind == RowKindContribution ||
                                        (service && r.value(3).toText().compare(service->code, Qt::CaseInsensitive) == 0);
                     row.taxable = r.value(own ? 13 : 8).toMoney();
                     // The row as the note's totals count it.
                     TotalsRow t;
                     // A code is taxed at each rate its rows carry.
                     t.vatCode = r.value(4).toText() + QLatin1Char('|') + QString::fromStdString(r.value(5).toDecimal().toString());
                     t.vatRate = r.value(5).toDecimal();
                     // The row withholds as the note's totals count it: by its code, a
                     // rate without a code (carried from older archives) withholding nothing.
                     t.withholdingCode = r.value(6).toText();
                     if (!t.withholdingCode.isEmpty() && !r.value(7).isNull()) t.withholdingRate = r.value(7).toDecimal();
                     if (!r.value(11).isNull()) t.withholdingNotSubject = r.value(11).toDecimal();
                     t.taxable = RoundAmount(row.taxable, 2, AmountRounding::HalfUp);
                     const Value gross = r.value(own ? 14 : 9);
                     t.gross = RoundAmount(gross.isNull() ? Money() : gross.toMoney(), 2, AmountRounding::HalfUp);
                     t.quantity = r.value(10).isNull() ? Decimal8() : r.value(10).toDecimal();
                     row.quantity = t.quantity;
                     if (!r.value(15).isNull()) row.taken = r.value(15).toDecimal();
                     const Decimal8 withheld = WithheldPercentOfFee(t.withholdingRate, t.withholdingNotSubject);
                     row.cost = row.taxable + PercentOf(row.taxable, t.vatRate, Money::places, AmountRounding::HalfUp) -
                                PercentOf(row.taxable, withheld, Money::places, AmountRounding::HalfUp);
                     rows.push_back(row);
                     totals.push_back(t);
                     return true;
                 });

    // What the note asks, worked out as its totals are, in whole cents.
    TotalsRules rules;
    rules.skipZeroTaxable = true;
    rules.emptyVatCodeIsEntry = false;
    rules.vatInclusive = cover.vatInclusive;
    const DocumentTotals t = SumDocument(totals, rules);
    const int64_t due = floorDiv(RoundAmount(t.total - t.withholdingAmount, 2, AmountRounding::HalfUp).units(),
                                 kUnitsPerCent);

    // Each row's share of it, then each contribution row's share over the fees above it.
    std::vector<int64_t> weights;
    for (const CoverRow& row : rows) weights.push_back(row.cost.units());
    const std::vector<int64_t> shares = spreadCents(due, weights);
    for (size_t i = 0; i < rows.size(); ++i) {
        CoverRow& row = rows[i];
        RowCover& rc = cover.rows[row.numRiga];
        rc.contribution = row.contribution;
        rc.taxable = row.taxable;
        rc.quantity = row.quantity;
        rc.taken = row.taken;
        rc.costless = row.taxable > Money() && row.cost <= Money();
        rc.share = Money::fromUnits(shares[i] * kUnitsPerCent);
        if (!row.contribution) continue;
        for (size_t f = 0; f < i; ++f)
            if (rows[f].kind == RowKindFee && !rows[f].contribution && !rows[f].taxable.isZero()) row.fees.push_back(f);
    }

    // The blocks the money walks: each row other than a contribution row, with
    // its parts of the contribution; a contribution row standing alone. A
    // negative row (a discount) belongs to the block of the row it reduces,
    // the positive row before it (else the first after it), and is covered
    // with it.
    std::vector<size_t> owner(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) owner[i] = i;
    const auto walked = [&](size_t i) { return !rows[i].contribution || rows[i].fees.empty(); };
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!walked(i) || !rows[i].taxable.isNegative()) continue;
        std::optional<size_t> reduced;
        for (size_t k = i; k-- > 0 && !reduced;)
            if (walked(k) && rows[k].taxable > Money()) reduced = k;
        for (size_t k = i + 1; k < rows.size() && !reduced; ++k)
            if (walked(k) && rows[k].taxable > Money()) reduced = k;
        if (reduced) owner[i] = *reduced;
    }
    std::vector<int64_t> block(rows.size(), 0);
    for (size_t i = 0; i < rows.size(); ++i)
        if (walked(i)) block[owner[i]] += shares[i];
    // Each contribution's share over the fees above it, by their taxable. A
    // contribution asking something leaves out the fees of a block asking
    // less than nothing (a discount beyond the fee it goes with): their part
    // of it would be negative, which no invoice bills of it, so the money
    // covering that block covers none of the contribution.
    for (size_t i = 0; i < rows.size(); ++i) {
        CoverRow& row = rows[i];
        if (row.fees.empty()) continue;
        std::vector<int64_t> all, base;
        for (size_t f : row.fees) {
            all.push_back(rows[f].taxable.units());
            base.push_back(shares[i] > 0 && block[owner[f]] < 0 ? 0 : all.back());
        }
        const bool weighed = std::any_of(base.begin(), base.end(), [](int64_t w) { return w != 0; });
        row.feePortions = spreadCents(shares[i], weighed ? base : all);
    }
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t k = 0; k < rows[i].fees.size(); ++k) block[owner[rows[i].fees[k]]] += rows[i].feePortions[k];
    // Blocks covered whole while the money lasts, the one where it runs out in
    // part. A block asking less than nothing (a discount left beyond the fee
    // it now goes with, its own fee set to 0 or deleted) is covered by the
    // first money, wherever it stands: what it gives back goes to the blocks
    // before it as well, so that the money the note asks covers every block.
    std::vector<int64_t> paid(rows.size(), 0);
    std::vector<bool> reached(rows.size(), false);
    cover.collected = InDocumentCurrency(collected, cover.rate);
    int64_t left = cover.collected > Money() ? floorDiv(cover.collected.units(), kUnitsPerCent) : 0;
    bool runOut = left <= 0;
    for (size_t i = 0; i < rows.size() && !runOut; ++i) {
        if (!walked(i) || owner[i] != i || block[i] >= 0) continue;
        reached[i] = true;
        paid[i] = block[i];
        left -= paid[i];
    }
    for (size_t i = 0; i < rows.size() && !runOut; ++i) {
        if (!walked(i) || owner[i] != i || reached[i]) continue;
        reached[i] = true;
        paid[i] = std::min(left, block[i]);
        left -= paid[i];
        runOut = paid[i] < block[i];
    }
    const auto done = [&](size_t i) { return reached[owner[i]] && paid[owner[i]] == block[owner[i]]; };
    for (size_t i = 0; i < rows.size(); ++i) {
        const CoverRow& row = rows[i];
        RowCover& rc = cover.rows[row.numRiga];
        rc.block = rows[owner[i]].numRiga;
        bool whole = false, some = false;
        __int128 numerator = 0, denominator = 1;
        if (!walked(i)) {
            // The contribution covered with the parts of its fees covered: those
            // of fees paid off whole, and those of the block where the money runs out.
            whole = true;
            __int128 full = 0, partialPortions = 0;
            std::optional<size_t> partial;
            for (size_t k = 0; k < row.fees.size(); ++k) {
                const size_t f = owner[row.fees[k]];
                if (done(f)) {
                    full += row.feePortions[k];
                    some = true;
                } else {
                    whole = false;
                    if (paid[f] > 0) {
                        partial = f;
                        partialPortions += row.feePortions[k];
                        some = true;
                    }
                }
            }
            const int64_t ofBlock = partial ? block[*partial] : 1;
            numerator = full * ofBlock + (partial ? partialPortions * paid[*partial] : 0);
            denominator = __int128(shares[i]) * ofBlock;
        } else {
            whole = done(i);
            some = paid[owner[i]] > 0;
            numerator = paid[owner[i]];
            denominator = block[owner[i]];
        }
        if (whole) {
            rc.state = RowStateDone;
            rc.covered = row.taxable;
        } else if (some) {
            rc.state = RowStatePartial;
            rc.covered = partOf(row.taxable, numerator, denominator);
        }
    }
    cover.due = Money::fromUnits(due * kUnitsPerCent);
    cover.complete = cover.collected > Money() && cover.collected >= cover.due;
    return cover;
}

}  // namespace velmarp::documents
