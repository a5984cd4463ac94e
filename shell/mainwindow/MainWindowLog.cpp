/*
 * Defines the lcMainWindow log category under the name "shell.mainwindow".
 */
#include "mainwindow/MainWindowLog.h"

namespace velmarp {

VELMARP_LOG_CATEGORY(lcMainWindow, "shell.mainwindow")

}  // namespace velmarp
