#pragma once
// The accounting movement of a collection, written into the tables of the
// accounting program that shares the company database: one header, and for
// every collected document one line per account row ("CA" credit, "CD"
// debit) of the guided causal, each with its account detail. The movement
// belongs to the current fiscal year and takes its number from the 'MVCO'
// counter; it must balance before it is kept.

#include <QDate>
#include <QString>
#include <vector>

#include "core/FixedDecimal.h"
#include "records/DocumentContext.h"

namespace velmarp::collections {

struct PostingEntry {
    int esercizio = 0;        // the collected document
    long long numero = 0;
    Money applied;            // what the collection applied to it
};

// The company's accounts the lines name by party.
struct PostingAccounts {
    QString contoClienti, contoFornitori;
    QString codValuta;        // of the current fiscal year
};

struct PostedMovement {
    int esercizio = 0;
    long long numero = 0;
};

// Writes the movement inside the caller's transaction (or one of its own)
// and answers its number. The invoice (0, 0 when none) joins each line's
// description. Throws DbError on database errors and AppError when the
// movement does not balance (the causal's credit and debit rows differ).
PostedMovement PostCollectionMovement(const documents::DocumentContext& context, const PostingAccounts& accounts,
                                      const QDate& date, const QString& causal, const QString& party,
                                      const std::vector<PostingEntry>& entries, int invoiceEsercizio,
                                      long long invoiceNumero);

// The guided rows of a causal that move accounts: how many credit ("CA")
// and debit ("CD") rows it has.
struct GuidedRowCount {
    int credit = 0, debit = 0;
    bool balances() const { return credit > 0 && credit == debit; }
};
GuidedRowCount CountGuidedRows(db::Connection& connection, const QString& causal);

}  // namespace velmarp::collections
