#pragma once
// A company database of stored invoices for the e-invoice and mailing
// benchmarks: the company's fiscal data, one Italian client with an e-mail
// address, the shipped document types, and invoices of three rows each whose
// totals and VAT summary the documents core computed.

#include "records/DocumentContext.h"

namespace velmarp::bench {

// Invoices (type FATT) numbered 1 to `count` in fiscal year 1 (2026).
void FillStoredInvoices(const documents::DocumentContext& context, int count);

}  // namespace velmarp::bench
