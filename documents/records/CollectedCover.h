#pragma once
// What the money collected on a proforma document covers of its rows: the
// rows other than the contribution rows are walked by NumRiga, each row's
// taxable amount scaled by its factor (1 + VAT + contribution × (1 + the
// contribution row's VAT) − withholding, contribution and withholding only on
// fee rows of types that keep them); a row covered within 0.01 is covered
// whole, the row where the money runs out in part (the taxable covered,
// rounded to cents, with the cents left after the last row), the rest not at
// all. The contribution
// collected is the contribution of the taxable covered. The state of a note
// and the invoices made at its collections both follow this one spread, so
// that what the invoices bill of a row is what the note records as collected.

#include <map>
#include <optional>

#include "core/FixedDecimal.h"
#include "db/Connection.h"
#include "lookups/ArticleCodes.h"

namespace velmarp::documents {

// Amounts within this of each other count as equal: a row or a document
// collected to the cent is collected whole.
inline const Money kCoverTolerance = Money::fromUnits(100);  // 0.01

struct RowCover {
    bool contribution = false;  // a row of the contribution service: it follows `contribution` below
    Decimal8 factor;            // what one unit of the row's taxable costs the client
    int state = 0;              // RowStateOpen, RowStatePartial or RowStateDone
    Money covered;              // the taxable covered (the whole taxable when done)
};

struct CollectedCover {
    bool stored = false;                  // the header exists
    bool vatInclusive = false;            // the header's prices include VAT
    std::map<long long, RowCover> rows;   // by NumRiga, every row of the document
    Money due;                            // what the rows cost the client, contribution included
    Money contribution;                   // the contribution collected, in cents
};

// The spread of `collected` over the rows of (esercizio, numero); `service`
// is the company's contribution service (ReadContributionService).
CollectedCover CoverCollected(db::Connection& connection, int esercizio, long long numero, Money collected,
                              const std::optional<ContributionService>& service);

}  // namespace velmarp::documents
