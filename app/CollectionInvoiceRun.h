#pragma once
// The invoice made at collection through the documents run: the collect
// run's requests in the documents run's own terms.

#include <optional>
#include <vector>

#include "CollectionInvoice.h"
#include "records/DocumentContext.h"

namespace velmarp {

std::vector<host::CollectionSource> SelectCollectionSourcesByDocumentsRun(const documents::DocumentContext& context,
                                                                          const QString& procedure,
                                                                          const std::vector<long long>& ids,
                                                                          const QDateTime& date, QString* refusal);

// Inside the caller's transaction; throws AppError when nothing was made.
host::CollectionInvoice GenerateCollectionInvoiceByDocumentsRun(const documents::DocumentContext& context,
                                                                const host::CollectionInvoiceRequest& request);

}  // namespace velmarp
