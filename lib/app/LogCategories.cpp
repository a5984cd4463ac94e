/*
 * Defines the shared categories once, each macro line producing the function its header declares.
 */
#include "app/LogCategories.h"

namespace velmarp {

VELMARP_LOG_CATEGORY(lcLib, "lib")
VELMARP_LOG_CATEGORY(lcApp, "app")
VELMARP_LOG_CATEGORY(lcDb, "db")
VELMARP_LOG_CATEGORY(lcFiles, "files")
VELMARP_LOG_CATEGORY(lcNet, "net")
VELMARP_LOG_CATEGORY(lcPrint, "print")

}  // namespace velmarp
