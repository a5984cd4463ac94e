#pragma once
// How a collected amount spreads over the documents of a collection, in
// their order: credit notes are used in full, a document takes the smaller
// of its residual and the cash not yet applied plus the credit notes not yet
// used, so the applied amounts add up to the amount collected (less the
// excess over all residuals, which is recorded nowhere).

#include <QString>
#include <vector>

#include "core/FixedDecimal.h"

namespace velmarp::collections {

// The invoice a collected document calls for.
enum class CollectionInvoiceMode { Whole = 0, Balance = 1, Advance = 2 };

struct CollectionEntry {
    int esercizio = 0;
    long long numero = 0;
    long long id = 0;          // MovMagTestata.ID
    QString descrizione;       // the document as the account names it
    Money residuo;             // signed: credit notes are negative
    Money totale;              // the document's total due (Dare)
    bool vatInclusive = false; // the document's prices include VAT (flgIVAIncl)
    bool processable = true;   // false: the chosen procedure cannot take it; it takes nothing
    // Filled by the allocation.
    bool reached = false;      // the document is collected
    Money applied;

    // Whole when the residual is covered (PaysOff) and nothing was collected
    // before, balance when covered after earlier collections, else advance.
    CollectionInvoiceMode invoiceMode() const;
};

// Fills `reached` and `applied` of every entry for the amount confirmed.
void AllocateCollection(std::vector<CollectionEntry>& entries, Money confirmed);

// The sum of the residuals of the processable documents (the amount proposed).
Money ResidualTotal(const std::vector<CollectionEntry>& entries);

}  // namespace velmarp::collections
