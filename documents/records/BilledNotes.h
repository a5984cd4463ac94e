#pragma once
// The fee notes a document bills or credits, followed where the document is
// written, saved or deleted: a note whose money has come in, or whose rows
// are no longer billed what they record, takes its rows' processed amounts
// and states and its header's state back from its money and what is billed
// of it (RestoreFeeNote), so that a row an invoice no longer bills whole is
// left to bill again; a note nothing was collected of whose billing stands
// keeps the states that billing gave it.

#include <optional>
#include <set>

#include "records/BilledRows.h"
#include "records/DocumentContext.h"

namespace velmarp::documents {

// The fee notes whose rows the rows of (esercizio, numero) name, and, for a
// credit note, those billed by the documents it credits (FeeNotesCreditedBy).
std::set<DocumentKeyPair> FeeNotesNamedBy(db::Connection& connection, int esercizio, long long numero);

// Follows what is billed of `notes` now; `leaving`, a document about to be
// deleted, no longer bills or credits anything. Inside the caller's
// transaction; throws on database errors.
void FollowBilledNotes(const DocumentContext& context, const std::set<DocumentKeyPair>& notes,
                       const std::optional<DocumentKeyPair>& leaving = std::nullopt);

// A credit note made from invoices that bill fee notes gives back what it
// credits: those notes are followed as above. `leaving`: the credit note is
// about to be deleted and credits nothing. Nothing happens for a document
// that is not a credit note.
void FollowNotesCreditedBy(const DocumentContext& context, int esercizio, long long numero, bool leaving);

}  // namespace velmarp::documents
