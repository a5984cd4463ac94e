#pragma once
// The lines of the invoice made at collection: the collected amount, which
// is gross (fees plus contribution plus VAT, less withholding), turned back
// into taxable amounts row by row of the collected document. The rows are
// those left to bill: what each has been billed is what the standing
// documents made from the note bill of it (BilledOfRows). Whole mode copies
// every row of a note nothing billed yet. Advance mode spreads what the note
// will have collected as the note's state spreads it (CoverCollected) and
// bills of each row what this collection's money covers beyond what was
// billed of it and beyond what the money collected before covered (money
// recorded without an invoice stays for the balance or a documents run): an
// advance share for the row covered in part, the row whole less what was
// billed of it for a row paid off. Balance mode bills every row's rest that
// way. A negative row (a discount) is covered and billed with the row it
// reduces; one billed ahead of the money (a documents run billed it whole)
// is not given again: the row it reduces bills the less by what the
// discount's part of the money is worth at its own VAT and withholding. A
// contribution row is never billed as an ordinary row: its line bills what
// the money of the fees above it covers of it the same way, never on the
// other side of nothing than the row (a contribution worked on fees a
// discount took below nothing is negative, and billed so with its fees), so
// that the contribution billed in all is the row's own amount. An invoice taking an advance, alone or grouped with other notes,
// asks the money it collects within a cent where its rows allow it, and with
// it what the note's earlier invoices, each billing the note alone, asked
// short of the money their collections brought: where its VAT and
// withholding, worked out over all its lines, take it further, whole cents
// of taxable move on its lines of the rows its money reaches and leaves
// open (a row is left its last cent unless the aim needs it to come within
// a cent; a line left billing nothing dropped; a row the money does not
// reach gets no line), and the next invoice bills from what was billed. Of
// the splits asking its piece as near, an advance billing one note alone
// takes, where its lines allow one, a split leaving rows whose invoice
// paying them off asks exactly what the note's invoices then still owe, so
// that they ask together what the note asks. So the invoices made from a
// note bill each of its rows exactly once it is collected whole, and
// nothing else. The lines of a note whose
// prices include VAT also carry a gross amount, which gives each invoice,
// for each VAT code, the cents the note's rows reach with it, so that its
// invoices add up to its taxable by code.

#include <QString>
#include <optional>
#include <vector>

#include "CollectionInvoice.h"
#include "collect/CollectionAllocation.h"
#include "core/FixedDecimal.h"
#include "db/Connection.h"
#include "lookups/ArticleCodes.h"

namespace velmarp::collections {

// A row whose taxable costs the client nothing or less (its withholding
// beyond its VAT): the run stops, naming the row.
struct CollectionLineError {
    int esercizio = 0;
    long long numero = 0;
    long long numRiga = 0;
    QString message() const;
};

// What one invoice bills of a document collected with it: the document's
// sources, what it collects of it and how.
struct CollectionInvoicePart {
    std::vector<host::CollectionSource> sources;
    Money amount;
    CollectionInvoiceMode mode = CollectionInvoiceMode::Whole;
};

// Appends the lines of one invoice to `lines`: for each part, in order, the
// lines of its sources (in order), spreading its amount by its mode; amounts
// are rounded to `decimals`; `contribution` is the company's contribution
// service (ReadContributionService). An invoice taking an advance asks what
// its parts collect within a cent, over all its lines. Throws
// CollectionLineError for a row whose factor is not positive, DbError on
// database errors.
void BuildCollectionInvoiceLines(db::Connection& connection, const std::vector<CollectionInvoicePart>& parts,
                                 int decimals, const std::optional<documents::ContributionService>& contribution,
                                 std::vector<host::CollectionInvoiceLine>& lines);

}  // namespace velmarp::collections
