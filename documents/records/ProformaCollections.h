#pragma once
// The collected state of a proforma document: from the total collected for
// the document, how much of each row's taxable amount is covered, with the
// row states and the document state that follow.

#include <optional>

#include "core/FixedDecimal.h"
#include "lookups/ArticleCodes.h"
#include "records/BilledRows.h"
#include "records/DocumentContext.h"

namespace velmarp::documents {

// The total collected for a document: what its instalments were paid, an
// instalment settled by hand counting as collected in full.
Money CollectedForDocument(const DocumentContext& context, int esercizio, long long numero);

// Sets the document and its rows from the money collected as the note's one
// spread covers them (CoverCollected). A fee note's rows also follow what the
// documents made from it bill of each row (BilledOfRows), which each keeps as
// processed (ImpEvaso): a row covered whole and billed whole is completed
// (10), a row covered or billed in part partly (7), the rest open. Another
// document's rows follow the money alone: covered whole, completed (10,
// nothing processed; a contribution row its amount), the row where the money
// runs out partly (7, the taxable covered processed), the rest open. The
// header is 10 when the money collected reaches what the note asks, 7 when
// some was collected, else 0. All in one transaction.
// Returns the header state set, or -1 when the operation failed (rolled back
// and shown).
int RipristinaStatoDocDaIncassi(const DocumentContext& context, int esercizio, long long numero);
int RipristinaStatoDocDaIncassi(const DocumentContext& context, int esercizio, long long numero, Money collected);
// The same with the collected total known and the company's contribution
// service already read, for a collection run over many documents that has
// locked their headers in its transaction, settled them, and reads the
// service once.
int RipristinaStatoDocDaIncassi(const DocumentContext& context, int esercizio, long long numero, Money collected,
                                const std::optional<ContributionService>& service);

// The same for a fee note, `collected` known, inside the caller's
// transaction (a failure thrown to it): `leaving`, a document about to be
// deleted, no longer bills or credits anything.
void RestoreFeeNote(const DocumentContext& context, int esercizio, long long numero, Money collected,
                    const std::optional<DocumentKeyPair>& leaving);

}  // namespace velmarp::documents
