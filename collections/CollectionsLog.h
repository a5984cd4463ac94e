#pragma once
// The collections subsystem's log category.

#include "app/LogCategories.h"

namespace velmarp::collections {

VELMARP_DECLARE_LOG_CATEGORY(lcCollections)

}  // namespace velmarp::collections
