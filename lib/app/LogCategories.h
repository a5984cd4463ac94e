#pragma once
// Logging categories: one per subsystem, named "velmarp." and the subsystem,
// with warnings and errors on and debug output off unless QT_LOGGING_RULES
// turns it on. Warnings and errors reach the program's log file (LogFile.h).
// Log what failed and where; never personal data or secrets.
//
// A subsystem declares its category in a header and defines it in one source:
//     VELMARP_DECLARE_LOG_CATEGORY(lcDocs)
//     VELMARP_LOG_CATEGORY(lcDocs, "documents")

#include <QLoggingCategory>

#define VELMARP_DECLARE_LOG_CATEGORY(name) Q_DECLARE_LOGGING_CATEGORY(name)
#define VELMARP_LOG_CATEGORY(name, subsystem) Q_LOGGING_CATEGORY(name, "velmarp." subsystem, QtWarningMsg)

namespace velmarp {

VELMARP_DECLARE_LOG_CATEGORY(lcLib)    // general library
VELMARP_DECLARE_LOG_CATEGORY(lcApp)    // program start-up and conventions
VELMARP_DECLARE_LOG_CATEGORY(lcDb)     // data-access layer
VELMARP_DECLARE_LOG_CATEGORY(lcFiles)  // files, folders, INI
VELMARP_DECLARE_LOG_CATEGORY(lcNet)    // mail, FTP, HTTP
VELMARP_DECLARE_LOG_CATEGORY(lcPrint)  // printers

}  // namespace velmarp
