#pragma once
// The members of the application object that the documents and collections
// engines carry out, registered by name for the extension components. Their
// arguments come in the order the members declare them; out arguments come
// back after the answer in a list; a recordset row travels as a map of its
// fields.

#include "records/DocumentContext.h"

namespace velmarp {

class Session;

// What the documents engines need of the session; only while a company is open.
documents::DocumentContext DocumentsOf(Session& session);

void RegisterDocumentMembers(Session& session);

}  // namespace velmarp
