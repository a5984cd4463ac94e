#pragma once
// Log category of the main window, its commands and the extension components.

#include "app/LogCategories.h"

namespace velmarp {

VELMARP_DECLARE_LOG_CATEGORY(lcMainWindow)

}  // namespace velmarp
