#pragma once
// The money of a document asked by the due dates of the documents it bills.
// An invoice whose rows bill fee notes that all keep due dates asks its
// money through the notes' instalments: it keeps none of its own, so that
// the client is asked the money once, and its print and its e-invoice state
// the notes' instalments still open that it is owed. A credit note of a
// document without instalments makes none either: it would ask back money
// nothing asks.
//
// The notes' money pays the documents billing them in the order they were
// made. What a document is still owed is what it asks, and what the
// documents billing its notes before it ask (less what their credit notes
// credit), less what the notes' instalments no longer ask (collected, or
// settled), kept within nothing and what it asks, and never beyond what the
// instalments leave open: after a run that bills the rest of a note, all
// the note leaves open. It is stated on the open instalments falling due
// first, each for no more than it leaves open.

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "core/FixedDecimal.h"
#include "records/DocumentContext.h"

namespace velmarp::documents {

// Whether (esercizio, numero) makes no due dates of its own: its rows name
// documents, every one of them holding due dates (an invoice of fee notes),
// or, for a credit note, none of them holding any.
bool DueDatesAskedElsewhere(db::Connection& connection, int esercizio, long long numero, bool creditNote);

// An open instalment of a note, with what the document states of it.
struct OwedInstalment {
    long long idRata = 0;  // the note's instalment (ScadRighe.IDRec)
    QDateTime dataScad;
    QString tipo;          // its payment type
    Money amount;          // stated, in the document's currency
};

// What the document (esercizio, numero) states as still owed, in due-date
// order; empty when its money is all in. None when its money is not asked
// through notes' instalments: a credit note, a document holding due dates
// of its own, or one billing no fee note, or a note without due dates.
std::optional<std::vector<OwedInstalment>> InstalmentsOwedThroughNotes(const DocumentContext& context, int esercizio,
                                                                       long long numero);

}  // namespace velmarp::documents
