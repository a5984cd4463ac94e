#pragma once
// The payment terms of a document the documents run makes from fee notes
// whose money has come in. The money a note collected and no invoice billed
// is not owed again: the invoice that bills it takes the terms of a paid
// document (Ditta.CodPagEff), as the invoices made at a collection do, and
// the note's own open instalments keep asking what its money does not cover.
// Without money collected the invoice keeps the note's terms.

#include <QString>
#include <functional>
#include <vector>

#include "core/FixedDecimal.h"
#include "db/Connection.h"

namespace velmarp::services {

// The money of a fee note, in company currency: what its instalments hold
// as collected (one settled by hand counting in full) and what they still ask.
struct NoteMoney {
    bool withDueDates = false;
    Money collected;
    Money open;
};

// The select-list columns, on the header aliased `h`, that read a note's
// money with its header (no round trip of its own): NoteInstalments,
// NoteCollected, NoteOpen.
QString NoteMoneyColumns(const db::Dialect& dialect);

// The note's money from a header read with those columns.
NoteMoney NoteMoneyOf(const db::Recordset& header);

// Whether a document billing `notes` bills money they collected: it asks
// more than they still ask by their instalments. `asked` answers what the
// document asks (its total less its withholding, in company currency) and is
// called only when the notes' money does not settle it alone. A note without
// due dates leaves the document its terms.
bool BillsCollectedMoney(const std::vector<NoteMoney>& notes, const std::function<Money()>& asked);

// The payment terms of a paid document (Ditta.CodPagEff); empty when none is set.
QString PaidDocumentTerms(db::Connection& connection);

}  // namespace velmarp::services
