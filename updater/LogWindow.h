#pragma once
// The run's log shown read-only in a window of its own, modal over the wizard.

#include <QDialog>
#include <QString>

namespace velmarp::updater {

// The window over the log file's text; a missing file shows empty.
QDialog* NewLogWindow(const QString& logPath, QWidget* parent);

}  // namespace velmarp::updater
