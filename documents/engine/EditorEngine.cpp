/*
 * Keeps the editor's grid rows and works out their amounts and the document totals. RecalcRow
 * turns a row's quantity, price, discounts and VAT rate into its taxable, tax and total; Recalc
 * then sums those stored amounts into totals_, so totals_ lags behind the rows until Recalc runs.
 * CalcCPA and ScorporaIva write a new price into a row and pass it through RecalcRow. The
 * contribution reads the taxable of the rows above it, so those rows have to be recalculated
 * first.
 */
#include "engine/EditorEngine.h"

#include <map>

#include "engine/ContributionBase.h"
#include "text/RoundValue.h"

namespace velmarp::documents {

// Package unit, package count and withholding fields are left out of the comparison, as are the
// computed amounts.
bool SameAmountValues(const EditorRow& a, const EditorRow& b) {
    return a.qta == b.qta && a.prezzo == b.prezzo && a.sc1 == b.sc1 && a.sc2 == b.sc2 && a.sc3 == b.sc3 &&
           a.scextra == b.scextra && a.scval == b.scval && a.scInc1 == b.scInc1 && a.scInc2 == b.scInc2 &&
           a.codIva == b.codIva && a.aliqIva == b.aliqIva;
}

// Either lookup may be empty: RecalcRow then keeps the quantity as entered and CalcCPA answers
// zero.
EditorEngine::EditorEngine(EditorSettings settings, PackageUnitsLookup packages, ContributionLookup contribution)
    : settings_(std::move(settings)), packages_(std::move(packages)), contribution_(std::move(contribution)) {}

// An index past the last row throws std::out_of_range. With recalcDoc false the totals keep their
// old values, which lets a caller recompute several rows and call Recalc once at the end.
void EditorEngine::RecalcRow(size_t index, bool recalcDoc) {
    EditorRow& row = rows_.at(index);
    const int dec = settings_.decimals;
    if (settings_.flgImballi && !row.umImb.isEmpty() && packages_) {
        const Decimal8 perPackage = packages_(row.articolo, row.umImb, settings_.tipoMov == QStringLiteral("A"));
        // 3 packages of 12 units give a quantity of 36.
        const Decimal8 quantity = RoundValue(multiply<8>(perPackage, row.qtaImb, Rounding::HalfUp), 2, 0);
        // Zero means an article without this packaging or no packages entered; the quantity
        // already in the row then stays.
        if (!quantity.isZero()) row.qta = quantity;
    }
    // A row whose withholding code was cleared must not keep the rate of the former code.
    if (row.codRit.isEmpty()) row.aliqRit = Decimal8();
    row.przNetto = NetPrice(row.prezzo, {row.sc1, row.sc2, row.sc3, row.scextra}, row.scval);
    Money amount = RowAmount(row.qta, row.prezzo, {row.sc1, row.sc2, row.sc3, row.scextra}, row.scval,
                             {row.scInc1, row.scInc2}, dec);
    // Zeroing the amount here, before the VAT split, makes taxable, tax and total all zero, while
    // the price and net price stay in the row.
    if (row.codIva == VatCodeWithoutAmount) amount = Money();
    if (!settings_.vatInclusive) {
        // Prices net of VAT: an amount of 100.00 at 22% gives tax 22.00 and total 122.00.
        row.imponibile = amount;
        row.imposta = PercentOf(amount, row.aliqIva, dec, AmountRounding::HalfUp);
        row.totale = row.imponibile + row.imposta;
    } else {
        // VAT-inclusive prices: the amount is the total, and the tax is what remains after the
        // taxable, so the two add up to it exactly. 122.00 at 22% gives 100.00 and 22.00.
        row.totale = amount;
        row.imponibile = TaxablePartOf(amount, row.aliqIva, Money::places, AmountRounding::HalfUp);
        row.imposta = row.totale - row.imponibile;
    }
    if (recalcDoc) Recalc();
}

// Reads the amounts as the rows hold them, without recomputing any row. The returned reference is
// to totals_, which the next call overwrites.
const DocumentTotals& EditorEngine::Recalc() {
    std::vector<TotalsRow> sums;
    sums.reserve(rows_.size());
    // Each withholding code's share is asked once a recalculation, however many rows carry it.
    std::map<QString, Decimal8> shares;
    for (const EditorRow& row : rows_) {
        TotalsRow t;
        t.vatCode = row.codIva;
        t.vatRate = row.aliqIva;
        // Rows are rounded to the document's decimals before summing, since a VAT-inclusive row
        // keeps its taxable at Money::places.
        t.taxable = RoundAmount(row.imponibile, settings_.decimals, AmountRounding::HalfUp);
        t.gross = RoundAmount(row.totale, settings_.decimals, AmountRounding::HalfUp);
        if (settings_.hasWithholding) {
            t.withholdingCode = row.codRit;
            t.withholdingRate = row.codRit.isEmpty() ? Decimal8() : row.aliqRit;
            if (!row.codRit.isEmpty() && withholdingShare_) {
                auto share = shares.find(row.codRit);
                if (share == shares.end()) share = shares.emplace(row.codRit, withholdingShare_(row.codRit)).first;
                t.withholdingNotSubject = share->second;
            }
        }
        t.quantity = row.qta;
        sums.push_back(t);
    }
    TotalsRules rules;
    rules.decimals = settings_.decimals;
    rules.vatRounding = VatRoundingFor(settings_.currency);
    rules.vatInclusive = settings_.vatInclusive;
    totals_ = SumDocument(sums, rules);
    return totals_;
}

Money EditorEngine::CalcCPA(bool computeOnly, size_t index) {
    EditorRow& row = rows_.at(index);
    if (row.articolo.isEmpty() || !contribution_) return Money();
    const Decimal8 percent = contribution_(row.articolo);
    if (percent.isZero()) return Money();
    // Kept at Money::places; ContributionPrice does the rounding to the document's decimals.
    const Money answer = PercentOf(ContributionBase(index), percent, Money::places, AmountRounding::HalfUp);
    if (!computeOnly) {
        row.qta = Decimal8::fromInt(1);
        row.prezzo = ContributionPrice(index, answer);
        RecalcRow(index, true);
    }
    return answer;
}

Money EditorEngine::ContributionBase(size_t index) const {
    std::vector<BaseRow> rows;
    for (const EditorRow& row : rows_) rows.push_back({row.tipoZaru, row.imponibile, {row.rifEsercizio, row.rifNumero}});
    return ContributionBaseAbove(rows, index);
}

// Deductions with a negative taxable are added back by the subtraction: a computed 25.00 and a
// deduction of -15.00 answer 40.00. The row itself is not changed.
Money EditorEngine::ContributionGrossOfDeductions(size_t index) {
    const EditorRow& row = rows_.at(index);
    Money deducted;
    for (size_t j = index + 1; j < rows_.size(); ++j) {
        const EditorRow& below = rows_[j];
        if (below.tipoZaru == RowKindContribution && below.deduction && below.rifEsercizio == row.rifEsercizio &&
            below.rifNumero == row.rifNumero && below.rifNumRiga == row.rifNumRiga)
            deducted += below.imponibile;
    }
    return CalcCPA(true, index) - deducted;
}

// Rounding comes before the VAT is added: 40.00 at 22% becomes a price of 48.80, which RecalcRow
// splits back into 40.00 and 8.80.
Decimal8 EditorEngine::ContributionPrice(size_t index, Money contribution) const {
    const int dec = settings_.decimals;
    const Decimal8 taxable = RoundAmount(contribution, dec, AmountRounding::HalfUp).to<8>(Rounding::HalfUp);
    return settings_.vatInclusive ? PriceWithVat(taxable, rows_.at(index).aliqIva, dec) : taxable;
}

// A price of 122 at 22% becomes 100. Each call takes the VAT out again, so it must run once per
// VAT-inclusive price.
void EditorEngine::ScorporaIva(size_t index) {
    EditorRow& row = rows_.at(index);
    const Decimal8 divisor = Decimal8::fromInt(100) + row.aliqIva;
    // A rate of -100 would divide by zero; the row is left as it is.
    if (divisor.isZero()) return;
    const Decimal8 net = divide<8>(row.prezzo.timesInt(100), divisor, Rounding::HalfEven);
    row.prezzo = RoundValue(net, settings_.decimals, 0);
    RecalcRow(index, true);
}

}  // namespace velmarp::documents
