#pragma once
// A profile's rights on a command key as the program enforces them (the
// dispatcher and every operation, through the program host, and the
// application object's members that components ask): the profile's row when
// it has one; without one, a key the menu catalogue lists reads as NONE, as
// the users editor shows it, for every profile but "Administrators"; any
// other key reads as allowed. The catalogue is asked wherever the rights are
// held, so a company holding rights tables of its own, even empty ones,
// closes the keys it has no row for.

#include <QStringList>

namespace velmarp {

class cApplication;

// One form of a key: level (upper case), locked and hidden.
QStringList ProfileKeyRights(cApplication& app, const QString& profile, const QString& key);
// The same for the session profile: the program host's KeyRights.
QStringList SessionKeyRights(cApplication& app, const QString& key);

// The level the dispatcher holds the key to for the profile (every form read,
// whatever the spelling: cApplication::LevelByRule), upper case, and the
// key's own locked and hidden flags.
QStringList ProfileKeyLevel(cApplication& app, const QString& profile, const QString& key);

}  // namespace velmarp
