#pragma once
// The program's log file: warnings and errors of every logging category go,
// one line each, to a rotated file; every message still reaches the handler
// that was there before (the console). Safe to log from any thread.

#include <QString>

namespace velmarp {

struct LogFileSettings {
    QString folder;
    QString fileName;               // e.g. "velmarp.log"
    qint64 maxBytes = 1024 * 1024;  // per file
    int files = 5;                  // kept in all
};

// Starts writing to the file; false (and nothing installed) when the folder
// cannot be created. Installing again replaces the file.
bool InstallLogFile(const LogFileSettings& settings);
// Stops writing to the file and gives the messages back to the previous handler.
void RemoveLogFile();
// The file being written, empty when none.
QString LogFilePath();

}  // namespace velmarp
