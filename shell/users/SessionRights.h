#pragma once
// The session profile's rights on a command key as the program enforces them
// (the dispatcher and every operation, through the program host): the
// profile's row when it has one; without one, a key the menu catalogue lists
// reads as NONE, as the users editor shows it, for every profile but
// "Administrators"; any other key reads as allowed.

#include <QStringList>

namespace velmarp {

class cApplication;

// Level (upper case), locked and hidden.
QStringList SessionKeyRights(cApplication& app, const QString& key);

}  // namespace velmarp
