#pragma once
// The FatturaPA data sets of one stored document: the company, the document
// header with its type, causal and client, its lines, its VAT summary and its
// instalments, read from the company database. Every amount is in the
// document's currency, the one written as Divisa.

#include <optional>

#include "FtelDataSets.h"
#include "records/DocumentContext.h"

namespace velmarp {

// The six sets of document (esercizio, numero); nothing when there is no such
// header with a type, a causal and a client. Throws DbError.
std::optional<FtelDataSets> ReadDocExportData(const documents::DocumentContext& context, int esercizio,
                                              long long numero);

}  // namespace velmarp
