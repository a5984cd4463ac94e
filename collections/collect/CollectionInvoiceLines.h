#pragma once
// The lines of the invoice made at collection: the collected amount, which
// is gross (fees plus contribution plus VAT, less withholding), turned back
// into taxable amounts row by row of the collected document. Whole mode
// copies every open row; balance and advance modes take rows while the
// amount lasts, with an advance share for the row it covers in part, the
// advances already paid deducted, the contribution line and, in balance
// mode, a rounding line for the cents left.

#include <QString>
#include <optional>
#include <vector>

#include "CollectionInvoice.h"
#include "collect/CollectionAllocation.h"
#include "core/FixedDecimal.h"
#include "db/Connection.h"
#include "lookups/ArticleCodes.h"

namespace velmarp::collections {

// A row's factor from gross to taxable ≤ 0: the run stops, naming the row.
struct CollectionLineError {
    int esercizio = 0;
    long long numero = 0;
    long long numRiga = 0;
    QString message() const;
};

// Appends the lines for `sources` (in order) to `lines`, spreading `amount`
// by `mode`; amounts are rounded to `decimals`; `contribution` is the
// company's contribution service (ReadContributionService). Throws
// CollectionLineError for a row whose factor is not positive, DbError on
// database errors.
void BuildCollectionInvoiceLines(db::Connection& connection, const std::vector<host::CollectionSource>& sources,
                                 Money amount, CollectionInvoiceMode mode, int decimals,
                                 const std::optional<documents::ContributionService>& contribution,
                                 std::vector<host::CollectionInvoiceLine>& lines);

}  // namespace velmarp::collections
