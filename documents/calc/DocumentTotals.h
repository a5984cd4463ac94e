#pragma once
// The totals of a document from its rows' amounts: the VAT summary (one
// entry per VAT code, taxed once per code), the withholding summary and the
// document totals. Both the stored-document calculations and the editor's
// engine add up a document here; they differ only in the rules they pass.

#include <QString>
#include <vector>

#include "calc/AmountMath.h"

namespace velmarp::documents {

struct TotalsRow {
    QString vatCode;
    Decimal8 vatRate;
    Money taxable;  // the row's taxable amount (rounded to the currency's decimals by the caller)
    Money gross;    // the row's total, used by VAT-inclusive documents
    QString withholdingCode;
    Decimal8 withholdingRate;
    Decimal8 withholdingNotSubject;  // percent of the taxable the code leaves out of the withholding
    Decimal8 quantity;
};

struct TotalsRules {
    int decimals = 2;
    AmountRounding vatRounding = AmountRounding::HalfUp;
    bool vatInclusive = false;         // the taxable of a code is taken back out of its gross sum
    bool skipZeroTaxable = false;      // rows with a zero taxable count nowhere
    bool emptyVatCodeIsEntry = true;   // else such rows add to the taxable total only
};

// An entry of a summary: codes match without regard to case; the last row of
// a code decides its spelling and rate; entries keep the order in which their
// codes first appear.
struct SummaryEntry {
    QString code;
    Decimal8 rate;
    Money taxable;
    Money gross;
    Money amount;  // the VAT of the code, or the withholding
    Decimal8 notSubject;  // withholding entries: the code's share left out, in percent
};

struct DocumentTotals {
    std::vector<SummaryEntry> vat;
    std::vector<SummaryEntry> withholding;
    Money taxable, tax, total;  // total = taxable + tax; the withholding is not subtracted
    // The part of the withholding entries' taxable subject to withholding,
    // and the withholding on it.
    Money withholdingTaxable, withholdingAmount;
    Decimal8 quantity;          // rounded to 2 places
    bool anyRow = false;        // at least one row counted
};

DocumentTotals SumDocument(const std::vector<TotalsRow>& rows, const TotalsRules& rules);

}  // namespace velmarp::documents
