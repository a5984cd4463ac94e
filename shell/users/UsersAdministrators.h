#pragma once
// Who may administer users and profiles: a profile whose level on the users
// key allows administering, as the program enforces it (a profile without a
// row for a key the menu catalogue lists has none, but "Administrators"). A
// profile's or an account's save never leaves no active account able to do so.

#include <QString>

namespace velmarp::db {
class Connection;
}

namespace velmarp {

// The key under which users and profiles are administered, however the editor was reached.
inline const QString kUsersAdminKey = QStringLiteral("tools\\usrmgr");

// The profile's stored rights (rights database) allow administering users.
bool ProfileAdministersUsers(db::Connection& rightsDb, const QString& profile);

// Some profile other than `profile`, held by an active account (base
// database), allows administering users.
bool AnotherProfileAdministersUsers(db::Connection& base, db::Connection& rightsDb, const QString& profile);
// Some active account other than `account` has a profile that allows administering users.
bool AnotherAccountAdministersUsers(db::Connection& base, db::Connection& rightsDb, const QString& account);

}  // namespace velmarp
