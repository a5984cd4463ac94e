#pragma once
// The document context of the open company as the administration windows
// reach it through the program host.

#include "records/DocumentContext.h"

namespace velmarp::documents {

// DbError when no company is open.
DocumentContext OpenCompanyContext();

}  // namespace velmarp::documents
