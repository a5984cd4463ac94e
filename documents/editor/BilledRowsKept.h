#pragma once
// What a save in the editor keeps of what other documents bill of a
// document's rows (BilledOfRows, the one figure). The rows other documents
// name (RifEsercizio, RifNumero, RifNumRiga) keep their numbers, a row added
// taking the next free number. A fee note's row that is billed is neither
// deleted nor lowered below what is billed of it: an issued invoice is
// reduced only by a credit note. A document whose rows name a fee note's
// rows bills none of them beyond what the note's row leaves to bill, nor
// less than nothing. Each check answers the refusal to show, empty when the
// save may go on; all are read inside the save's transaction.

#include <QString>
#include <map>
#include <tuple>
#include <vector>

#include "core/FixedDecimal.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::documents {

// The rows of a stored document as its save finds them, before rewriting them.
struct StoredRowsBilled {
    int esercizio = 0;
    long long numero = 0;
    bool feeNote = false;
    std::map<long long, Money> billed;    // by NumRiga: what other documents bill of the rows they name
    std::map<long long, Money> taxable;   // by NumRiga: the row's taxable, in the document's own currency
    std::map<long long, QString> labels;  // by NumRiga: the row's article and description
    long long lastNumber = 0;             // the highest NumRiga stored
};

StoredRowsBilled ReadStoredRowsBilled(db::Connection& connection, int esercizio, long long numero);

// The NumRiga of each row saved, in order: 1, 2, 3 ... when no other
// document names a row of the document (a new one among them); else each
// row loaded keeps its number (`loaded`, in the rows' order: the number it
// was loaded with, 0 for a row added), and each row added takes the next
// number after the highest stored.
std::vector<long long> SavedRowNumbers(const StoredRowsBilled& stored, const std::vector<long long>& loaded);

// A fee note's rows as saved (`written`: by NumRiga, their taxable in the
// note's own currency, as what is billed of them) against
// what is billed of them: the refusal of a row billed that is gone, or
// lowered below what is billed of it (a row already short of it may stay so
// or come nearer), naming the documents that bill it and the amount to credit.
QString BilledRowRefusal(db::Connection& connection, const StoredRowsBilled& stored,
                         const std::map<long long, Money>& written);

// A row of a fee note: Esercizio, Numero, NumRiga.
using NoteRowKey = std::tuple<int, long long, long long>;

// What the rows of (esercizio, numero) bill of each fee note row they name,
// in that note's currency.
std::map<NoteRowKey, Money> NoteRowsBilledBy(db::Connection& connection, int esercizio, long long numero);

// The refusal of document (esercizio, numero), its rows written, billing a
// note row more than before the save (`before`: NoteRowsBilledBy then)
// beyond what the row leaves to bill, or less than before and less than
// nothing (its deductions of what other documents billed of the row beyond
// what it bills: an issued invoice is reduced only by a credit note),
// naming its rows, the note's row and, below nothing, those documents.
QString NoteRowBillingRefusal(db::Connection& connection, int esercizio, long long numero,
                              const std::map<NoteRowKey, Money>& before);

}  // namespace velmarp::documents
