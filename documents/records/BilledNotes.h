#pragma once
// The fee notes a document bills, followed where the document is written:
// once it is saved, each note its rows name records what its rows have been
// billed (RecordBilledOfRows), and a note whose money has come in takes its
// state back from its money and that billing, so that a row an invoice no
// longer bills whole is left to bill again.

#include <set>

#include "records/BilledRows.h"
#include "records/DocumentContext.h"

namespace velmarp::documents {

// The fee notes whose rows the rows of (esercizio, numero) name.
std::set<DocumentKeyPair> FeeNotesNamedBy(db::Connection& connection, int esercizio, long long numero);

// Follows what is billed of `notes` now. Inside the caller's transaction;
// throws on database errors.
void FollowBilledNotes(const DocumentContext& context, const std::set<DocumentKeyPair>& notes);

}  // namespace velmarp::documents
