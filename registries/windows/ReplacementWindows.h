#pragma once
// What the VAT and C.P.A. code replacement windows share: the run under the
// progress window (no other command starts meanwhile) and, after it
// committed, the log written, the closing message and the log opened.

#include <QString>
#include <QStringList>
#include <functional>

namespace velmarp::registries {

void RunUnderProgress(const QString& caption, const std::function<void()>& body);
// Writes the lines to the log named from `prefix` in the log folder, tells
// the user and opens the log for reading; a log that cannot be written is
// reported under `title` (the changes stay committed).
void FinishReplacement(const QString& prefix, const QStringList& log, const QString& title);

}  // namespace velmarp::registries
