#pragma once
// Deleting the due dates of a document, so that its next save creates them
// again: refused while an instalment is settled, confirmed by the user, then
// the instalments and their header in one transaction.

#include "records/DocumentContext.h"

namespace velmarp::collections {

// True when the due dates of document (esercizio, numRegMag) were deleted.
// Tells "Nessuna scadenza collegata al documento." when there are none and
// refuses while an instalment is settled; asks before deleting.
bool DeleteScadenze(const documents::DocumentContext& context, int esercizio, long long numRegMag);

}  // namespace velmarp::collections
