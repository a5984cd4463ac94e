#pragma once
// What the payments of fee notes pay of the invoices the documents run made
// of them. Such an invoice has no instalments of its own and no payment
// names it: the notes' instalments ask its money. The notes' payments that
// name no invoice pay it; those of them an invoice made at a later
// collection billed with its own piece (what that invoice asks beyond the
// payments naming it), the earliest first, are that invoice's. Invoices of
// the run sharing notes share their payments in proportion to what each
// asks. A payment closed by a write-off is no payment.

#include <QDate>
#include <map>
#include <utility>

#include "withholding/PaidShare.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::collections {

// By the invoice's registration (Esercizio, Numero): the payments that paid
// it, on their days, and what it and the invoices sharing its notes ask.
std::map<std::pair<int, long long>, DatedPayments> RunInvoicePayments(db::Connection& c);

}  // namespace velmarp::collections
