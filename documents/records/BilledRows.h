#pragma once
// What each row of a document has been billed: what the standing documents
// made from it bill of it, their rows naming it (RifEsercizio, RifNumero,
// RifNumRiga), the deductions of advances included, less what the credit
// notes made from those documents credit of the rows naming it, in the
// note's currency (the billing rows' own amounts when it is another than the
// company's, their company-currency twins otherwise). It is the
// one figure every road that bills a fee note bills against, kept in each
// row's processed amount (ImpEvaso, in company currency) by every road that bills the note or
// gives back what a document billed or credited.

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/FixedDecimal.h"
#include <QString>

#include "db/Connection.h"

namespace velmarp::documents {

using DocumentKeyPair = std::pair<int, long long>;  // Esercizio, Numero

// By NumRiga, what the rows of (esercizio, numero) have been billed; a row
// nothing bills is not listed. `leaving`: a document about to be deleted,
// whose rows no longer count.
std::map<long long, Money> BilledOfRows(db::Connection& connection, int esercizio, long long numero,
                                        const std::optional<DocumentKeyPair>& leaving = std::nullopt);

// The same for the documents `numeros` of year `esercizio` at once, by
// Numero and NumRiga; one statement.
std::map<std::pair<long long, long long>, Money> BilledOfNotesRows(
    db::Connection& connection, int esercizio, const std::vector<long long>& numeros,
    const std::optional<DocumentKeyPair>& leaving = std::nullopt);

// The fee notes billed by the documents whose rows the credit note
// (esercizio, numero) credits; none when it is not a credit note.
std::vector<DocumentKeyPair> FeeNotesCreditedBy(db::Connection& connection, int esercizio, long long numero);

// Writes that figure, in company currency, into the processed amount of
// every row of the document whose figure differs. Inside the caller's transaction.
void RecordBilledOfRows(db::Connection& connection, int esercizio, long long numero,
                        const std::optional<DocumentKeyPair>& leaving = std::nullopt);

// Whether every row of the document keeps that figure as its processed amount.
bool BilledOfRowsRecorded(db::Connection& connection, int esercizio, long long numero,
                          const std::optional<DocumentKeyPair>& leaving = std::nullopt);

// The condition, on the header aliased `h`, of a fee note.
QString FeeNoteHeader();

// Whether (esercizio, numero) is a fee note (of the pro-forma category): a
// document billed afterwards by the documents made from it.
bool IsFeeNote(db::Connection& connection, int esercizio, long long numero);

// The condition, on the header aliased `h`, of a fee note whose money is in
// (its header completed by its collections, none of its instalments left
// open) while rows of it are left to bill: a documents run takes it, as it
// takes a document not yet completed.
QString CollectedNoteLeftToBill(const db::Dialect& dialect);

}  // namespace velmarp::documents
