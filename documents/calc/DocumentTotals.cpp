/*
 * Adds up a document's rows into one entry per VAT code and one per withholding code, then taxes
 * each entry once on its sum. The loop over the rows must finish before the two loops over the
 * entries, because VAT and withholding are worked out from complete sums. The document totals are
 * the sums of the entries, plus the taxable of rows kept outside the VAT summary.
 */
#include "calc/DocumentTotals.h"

#include "core/Withholding.h"
#include "text/RoundValue.h"

namespace velmarp::documents {

namespace {

// The reference holds only until the next join on the same list, as adding an entry may move the
// others.
SummaryEntry& join(std::vector<SummaryEntry>& entries, const QString& code, Decimal8 rate) {
    for (SummaryEntry& e : entries) {
        if (e.code.compare(code, Qt::CaseInsensitive) == 0) {
            e.code = code;
            e.rate = rate;
            return e;
        }
    }
    entries.push_back({code, rate, Money(), Money(), Money(), Decimal8()});
    return entries.back();
}

}  // namespace

DocumentTotals SumDocument(const std::vector<TotalsRow>& rows, const TotalsRules& rules) {
    DocumentTotals t;
    Money outsideSummary;
    for (const TotalsRow& row : rows) {
        if (rules.skipZeroTaxable && row.taxable.isZero()) continue;
        t.anyRow = true;
        if (!row.vatCode.isEmpty() || rules.emptyVatCodeIsEntry) {
            SummaryEntry& e = join(t.vat, row.vatCode, row.vatRate);
            e.taxable += row.taxable;
            e.gross += row.gross;
        } else {
            outsideSummary += row.taxable;
        }
        if (!row.withholdingCode.isEmpty()) {
            SummaryEntry& w = join(t.withholding, row.withholdingCode, row.withholdingRate);
            w.taxable += row.taxable;
            w.notSubject = row.withholdingNotSubject;
        }
        t.quantity += row.quantity;
    }
    t.taxable = outsideSummary;
    for (SummaryEntry& e : t.vat) {
        Money tax;
        if (rules.vatInclusive) {
            // The gross sum replaces the taxable added up from the rows: 122.00 at 22 percent
            // gives 100.00 and leaves 22.00 of VAT.
            e.taxable = TaxablePartOf(e.gross, e.rate, rules.decimals, AmountRounding::HalfUp);
            tax = RoundAmount(e.gross - e.taxable, rules.decimals, rules.vatRounding);
        } else {
            // Three rows of 0.33 at 22 percent are taxed on 0.99, which gives 0.22; taxed row by
            // row they would give 0.21.
            tax = PercentOf(e.taxable, e.rate, rules.decimals, rules.vatRounding);
        }
        e.amount = tax;
        t.taxable += e.taxable;
        t.tax += tax;
    }
    for (SummaryEntry& e : t.withholding) {
        if (e.rate.isZero()) continue;
        const FeeWithholding w = WithholdingOn(e.taxable, e.rate, e.notSubject, rules.decimals);
        t.withholdingTaxable += w.subject;
        e.amount = w.amount;
        t.withholdingAmount += e.amount;
    }
    t.total = t.taxable + t.tax;
    t.quantity = RoundValue(t.quantity, 2, 0);
    return t;
}

}  // namespace velmarp::documents
