#pragma once
// Due dates of a document another engine has just saved inside its own
// transaction (the billing run): what to tell the user after the commit.

#include <QString>

#include "records/DocumentContext.h"

namespace velmarp::collections {

// Creates the due dates of the document (credit notes with the sign turned);
// answers the notice for the user, empty when they were made without remarks.
// Database errors and a counter that cannot hand out a number are thrown to
// the caller's operation, which rolls back.
QString DueDatesForSavedDocument(const documents::DocumentContext& context, int esercizio, long long numero);

}  // namespace velmarp::collections
