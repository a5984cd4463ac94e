#pragma once
// The payment terms of a document the documents run makes from fee notes.
// A note whose due dates were made asks its money by its own instalments,
// collected or still open: the invoice that bills it asks none of it again
// and makes no due dates of its own. It keeps the note's terms, stating
// the instalments still open (records/NoteInstalmentsOwed.h); one whose
// money is all in takes the terms of a paid document (Ditta.CodPagEff), as
// the invoices made at a collection do. Notes without due dates leave the
// invoice its terms and its due dates.

#include <QString>
#include <vector>

#include "db/Connection.h"

namespace velmarp::services {

// The select-list column, on the header aliased `h`, that reads with a fee
// note (no round trip of its own) whether it has due dates: NoteInstalments.
QString NoteInstalmentsColumn();

// Whether the note read with that column has due dates.
bool HasDueDates(const db::Recordset& header);

// Whether a document billing notes, each with due dates or not, leaves its
// money to their instalments: it bills notes, every one with due dates.
bool NotesAskTheirMoney(const std::vector<bool>& notesWithDueDates);

// The payment terms of a paid document (Ditta.CodPagEff); empty when none is set.
QString PaidDocumentTerms(db::Connection& connection);

// Gives the document (esercizio, numero) the paid terms `code`, with their description.
void GivePaidTerms(db::Connection& connection, int esercizio, long long numero, const QString& code);

}  // namespace velmarp::services
