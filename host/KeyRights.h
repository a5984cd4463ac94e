#pragma once
// The one rule for what the session profile may do with a command key, asked
// by every operation that writes when it runs, however it was reached (menu,
// typed key, popup entry, task-panel alias, action menu, component).
//
// Levels, from the most open: "" (the profile has no row: allowed, as the
// menus allow it), "full", "delete", "edit", "print", "view", "none". Writing
// needs "edit" or more, deleting "delete" or more, administering (users,
// profiles, companies) "full". Any other stored value allows nothing.

#include <QString>

namespace velmarp::host {

// The key whose row stands for `key` when the profile has none of its own:
// "documenti\0" for a document type's "documenti\<type>" (the one row the
// menus carry for every type), else empty.
QString FallbackRightsKey(const QString& key);

// The session profile's level on a key, lower case. A document type's key
// ("documenti\<type>") without a row of its own takes the level of
// "documenti\0", the one row the menus carry for every type. Rights that
// cannot be read answer "none".
QString KeyLevel(const QString& key);

bool LevelMayWrite(const QString& level);
bool LevelMayDelete(const QString& level);
bool LevelMayAdminister(const QString& level);

// Of two levels, the one that allows less.
QString StricterLevel(const QString& a, const QString& b);

bool MayWrite(const QString& key);
bool MayDelete(const QString& key);
bool MayAdminister(const QString& key);

// The same, telling the user kKeyDenied under `title` when refused.
bool CheckMayWrite(const QString& key, const QString& title = QString());
bool CheckMayDelete(const QString& key, const QString& title = QString());
bool CheckMayAdminister(const QString& key, const QString& title = QString());

}  // namespace velmarp::host
