#pragma once
// The rights of the session's profile checked where a registry window writes:
// a level of VIEW or PRINT (or NONE) may look but not save; deleting needs
// DELETE or FULL. A key without a rights row (empty level) is allowed, as the
// menus allow it.

#include <QString>

namespace velmarp::registries {

bool LevelMaySave(const QString& level);
bool LevelMayDelete(const QString& level);

// The level of the command key for the session (through the program host);
// false, after telling the user under `title`, when it does not allow the operation.
bool CheckSaveRight(const QString& commandKey, const QString& title);
bool CheckDeleteRight(const QString& commandKey, const QString& title);

}  // namespace velmarp::registries
