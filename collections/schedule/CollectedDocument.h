#pragma once
// The client's document whose state follows the collections recorded on its
// instalments, found from its due dates and locked as every change of its
// collections locks it.

#include <optional>
#include <utility>

namespace velmarp::db {
class Connection;
}

namespace velmarp::collections {

// The document (fiscal year and registration number) of the due dates
// `scadenza` of fiscal year `esercizio` (the Scadenze key) when its state
// follows its collections: a client's document of the category the company
// records collections on (the proforma notes, unless the company chose
// invoices). Its header is locked in the caller's transaction. Any other
// document (a supplier's invoice, an invoice printed or locked by hand where
// collections are recorded on notes) keeps the state it has: none answered.
std::optional<std::pair<int, long long>> LockCollectedDocument(db::Connection& c, int esercizio, long long scadenza);

}  // namespace velmarp::collections
