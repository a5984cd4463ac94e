#pragma once
// The entries the collections side adds to the context menus of the services
// register (the account grid: collect, the payment's instalment, delete or
// link a collection, open the invoice or the document, fully collected,
// restore the state, the client's schedule; the services grid: move the
// service to another client), and carrying them out on the session's open
// company.

#include <vector>

#include "ProgramHost.h"

namespace velmarp::collections {

std::vector<PopupEntry> CollectionsGridEntries(const host::RegisterGridContext& context);

host::RegisterGridOutcome RunCollectionsGridAction(const QString& key, const host::RegisterGridContext& context);

}  // namespace velmarp::collections
