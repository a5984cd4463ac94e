#pragma once
// What the money collected on a proforma document covers of its rows. The
// money the note asks (its total less its withholding, as its totals work it
// out) is spread once over its rows in whole cents, each row's share
// following what the row costs the client (its taxable with VAT, less the
// withholding), the largest remainders taking the cents left, so that the
// shares add up exactly to what the note asks. A contribution row's share is
// spread in turn over the fee rows above it, the fees it was worked on, and
// travels with them; a contribution row with no fee above it stands alone.
// The money covers the rows by NumRiga: each row (with its part of the
// contribution) covered whole while the money lasts, the row where it runs
// out in proportion, the rest not at all; a contribution row is covered in
// the proportion of its share its fees' money covers. What a row covers
// never falls as the money grows. The note is complete exactly when
// its money is in. The state of a note and the invoices made at its
// collections both follow this one spread, so that what the invoices bill of
// a row is what the note records as collected. A note in another currency is
// spread in its own currency: its rows' own amounts, and the money collected
// (kept in company currency) converted once at the note's rate.

#include <map>
#include <optional>

#include "core/FixedDecimal.h"
#include "db/Connection.h"
#include "lookups/ArticleCodes.h"

namespace velmarp::documents {

struct RowCover {
    bool contribution = false;  // a row of the contribution service: it follows the fees above it
    bool costless = false;      // a positive taxable that costs the client nothing or less (withholding beyond VAT)
    int state = 0;              // RowStateOpen, RowStatePartial or RowStateDone
    Money taxable;              // the row's taxable in the note's currency (c_TotImp, or TotImp in another)
    Money share;                // what the row asks of the note's money, in cents
    Money covered;              // the taxable covered: whole when done, in cents below it otherwise
    long long block = 0;        // the NumRiga of the row whose block of money it is covered with (its own, or
                                // of the row a negative row reduces; a contribution row with fees: its own)
    Decimal8 quantity;          // the row's quantity (Quantita)
    Decimal8 taken;             // the quantity the documents made from it took (Qte)
};

struct CollectedCover {
    bool stored = false;                  // the header exists
    bool vatInclusive = false;            // the header's prices include VAT
    Decimal8 rate = Decimal8::fromInt(1); // the header's exchange rate (company units per note unit)
    std::map<long long, RowCover> rows;   // by NumRiga, every row of the document
    Money due;                            // what the note asks: its shares added up
    Money collected;                      // the money collected, in the note's currency
    bool complete = false;                // the money collected reaches what the note asks
};

// The spread of `collected` (company currency) over the rows of (esercizio, numero); `service`
// is the company's contribution service (ReadContributionService).
CollectedCover CoverCollected(db::Connection& connection, int esercizio, long long numero, Money collected,
                              const std::optional<ContributionService>& service);

}  // namespace velmarp::documents
