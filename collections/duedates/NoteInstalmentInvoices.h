#pragma once
// An invoice billed through a note's instalments: every fee note its rows
// bill asks its money by instalments of its own (collected or still open),
// as the invoices made at a collection and the documents run's invoices of
// such notes do. Its money is owed once, by the notes: it makes no due dates
// of its own, neither when saved again nor when its terms change; the terms
// it prints are only what it shows.

#include "db/Connection.h"

namespace velmarp::collections {

// Whether document (esercizio, numero), not a credit note, bills fee notes
// and each of them has instalments.
bool InvoiceBilledThroughNoteInstalments(db::Connection& connection, int esercizio, long long numero);

}  // namespace velmarp::collections
