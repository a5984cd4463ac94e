#pragma once
// The money that pays each fee document (invoices and fee documents the
// clients withhold on), dated, for the self-certifications:
// - a document's own instalments paid, those a grouped bank receipt settled
//   paid by that receipt's payments, an invoice made at a collection paid by
//   the payments naming it (qry_CertificazioniIncassi);
// - an invoice the documents run made of fee notes by the notes' payments
//   (RunInvoicePayments);
// - a document with no instalments of its own, billed through no note's
//   instalments, paid whole on its date;
// - a credit note naming invoices takes back, on its date, only money paid
//   of them: the part of its amount that, with the invoice's earlier credit
//   notes, exceeds what was still unpaid of the invoice that day, never more
//   than was paid of it. Crediting money never paid takes nothing back. A
//   credit note naming several invoices is shared among them by the fees of
//   its rows naming each.

#include <QDate>
#include <map>
#include <set>
#include <utility>

#include "withholding/PaidShare.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::collections {

using Registration = std::pair<int, long long>;  // Esercizio, Numero

struct FeeDocumentMoney {
    std::map<Registration, DatedPayments> documents;  // up to the last day asked
    std::set<Registration> creditNotesOfInvoices;     // whose amount went to the invoices they name
};

// Everything dated up to `last`, that day included.
FeeDocumentMoney ReadFeeDocumentMoney(db::Connection& c, const QDate& last);

}  // namespace velmarp::collections
