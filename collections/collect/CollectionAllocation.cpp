#include "collect/CollectionAllocation.h"

#include "payments/PaymentSpreading.h"

namespace velmarp::collections {

CollectionInvoiceMode CollectionEntry::invoiceMode() const {
    if (!PaysOff(residuo, applied)) return CollectionInvoiceMode::Advance;
    return residuo == totale ? CollectionInvoiceMode::Whole : CollectionInvoiceMode::Balance;
}

void AllocateCollection(std::vector<CollectionEntry>& entries, Money confirmed) {
    Money cash = confirmed;  // not yet applied
    Money credit;            // credit notes not yet used (zero or negative)
    for (const CollectionEntry& e : entries)
        if (e.processable && e.residuo < Money()) credit += e.residuo;
    for (CollectionEntry& e : entries) {
        e.reached = false;
        e.applied = Money();
        if (!e.processable || e.residuo.isZero()) continue;
        if (e.residuo < Money()) {
            // A credit note is used in full: what it credits becomes cash for the documents.
            e.applied = e.residuo;
            e.reached = true;
            credit -= e.residuo;
            cash -= e.residuo;
            continue;
        }
        const Money available = cash - credit;
        if (available <= Money()) continue;  // no cash left: the document gets nothing
        e.applied = available < e.residuo ? available : e.residuo;
        e.reached = true;
        cash -= e.applied;
    }
}

Money ResidualTotal(const std::vector<CollectionEntry>& entries) {
    Money total;
    for (const CollectionEntry& e : entries)
        if (e.processable) total += e.residuo;
    return total;
}

}  // namespace velmarp::collections
