#pragma once
// The questions a data window asks before another record takes the place of
// work the user typed and has not saved, whichever way it comes (a code
// typed, a move button, a list, a caller opening the window on a record).

#include <QString>

namespace velmarp::forms {

// A new record holds typed data and the stored record of `key` would be
// loaded over it: true when the user agrees to load it.
bool AskLoadOverNewRecord(const QString& key, const QString& title);

// The stored record shown holds changes not saved and another record would be
// loaded over them: true when the user agrees to drop them.
bool AskDropRecordChanges(const QString& title);

}  // namespace velmarp::forms
