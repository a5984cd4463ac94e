#pragma once
// Due dates of a document another engine has just saved inside its own
// transaction (the billing run, the code replacements): what to tell the
// user after the commit, or the refusal that stops the engine.

#include <QString>

#include "records/DocumentContext.h"

namespace velmarp::collections {

// Creates the due dates of the document (credit notes with the sign turned);
// answers the notice for the user, empty when they were made without remarks.
// Database errors and a counter that cannot hand out a number are thrown to
// the caller's operation, which rolls back.
QString DueDatesForSavedDocument(const documents::DocumentContext& context, int esercizio, long long numero);

// Creates again the due dates of a stored document whose amounts the caller
// changed, as the editor's save does; a type that keeps no due dates is left
// alone, so is an invoice billed through a note's instalments
// (documents::DueDatesAskedElsewhere), and so is a document whose payment terms are missing or unknown
// while it holds no due dates (the editor's save makes none for it either).
// Due dates held that cannot be made again (unknown terms, a payment plan
// that no longer adds up) throw (AppError, naming the document), as do
// database errors: the caller's operation rolls back.
void DueDatesForChangedDocument(const documents::DocumentContext& context, int esercizio, long long numero);

}  // namespace velmarp::collections
