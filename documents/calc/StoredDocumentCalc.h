#pragma once
// Calculations on documents already stored: one row's amounts, the header
// totals with the VAT summary rows, and the lighter header-only recalculation.

#include <functional>
#include <utility>
#include <vector>

#include <QString>

#include "core/FixedDecimal.h"
#include "core/Value.h"
#include "records/DocumentContext.h"

namespace velmarp::db {
class Recordset;
}

namespace velmarp::documents {

class WithholdingCodes;

// What one row's amounts are calculated from, and what they come to.
struct RowAmountInputs {
    Decimal8 quantity, price, sc1, sc2, scInc1, scInc2, vatRate;
    bool withholding = false;  // the row has a withholding code
    Decimal8 withholdingRate;
    Decimal8 withholdingNotSubject;  // the code's "% non soggetta"
};

struct RowAmounts {
    Money totImp, totIva, totRiga;      // in the document currency
    Decimal8 cPrz;                      // converted with the document's rate
    Money cTotImp, cTotIva, cTotRiga, cTotRit;
    Decimal8 aliqRit;                   // 0 without a withholding code
};

RowAmounts CalcDocRiga(const RowAmountInputs& row, Decimal8 cambio, int decimals);

// A row's inputs read by field name ("Quantita", "Costounitario", "sc1", ...,
// "AliqRit"), with its withholding code's share left out taken from `codes`.
RowAmountInputs ReadRowAmountInputs(const std::function<Value(const char*)>& field, const QString& withholdingCode,
                                    WithholdingCodes& codes);
// The amount fields a calculated row gets, by name; a row without a
// withholding code also gets its rate cleared.
std::vector<std::pair<const char*, Value>> RowAmountFields(const RowAmountInputs& in, const RowAmounts& a);

// Sets the amount fields of the current row of an editable MovimentiMagazzino
// recordset from its quantity, price, discounts sc1, sc2, scInc1, scInc2 and
// rates; the caller stamps and updates the row. A row without a withholding
// code gets no withholding rate; with one, the withholding spares the code's
// share left out.
void RecalcDocRiga(db::Recordset& row, Decimal8 cambio, int decimals, WithholdingCodes& codes);

// Rebuilds the header totals, withholding totals and VAT summary rows (always
// replaced, an empty set when nothing is taxable) from the stored rows. Rows
// with a zero taxable are skipped; rows without a VAT code add to the taxable
// only; VAT-inclusive documents take the taxable of each VAT code back out of
// its rows' totals. Documents registered before 21 January 2002 have their
// rate re-read.
// 0 on success with `totDocCalc` = taxable + VAT (and `asks`, when given,
// that total less the withholding); else the number of the error that ended
// it (rolled back and shown; inside a caller's transaction the error is
// thrown on to the caller's operation).
int RecalcDocTotals(const DocumentContext& context, int esercizio, long long numero, Money& totDocCalc,
                    Money* asks = nullptr);

// Rewrites the header's totals, withholding totals and total quantity from
// the stored rows with the stored rate (VAT-inclusive documents take the
// taxable back out of the row totals); no row and no VAT summary is written.
// True when done (nothing is written for a header that does not exist).
bool DocRecalc(const DocumentContext& context, int esercizio, long long numero);

// The day from which the stored rate of a document is kept as it is.
QDate EuroRateCutover();

}  // namespace velmarp::documents
