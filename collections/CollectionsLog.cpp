/*
 * Defines the log category declared in the header, under the name "collections".
 */
#include "CollectionsLog.h"

namespace velmarp::collections {

VELMARP_LOG_CATEGORY(lcCollections, "collections")

}  // namespace velmarp::collections
