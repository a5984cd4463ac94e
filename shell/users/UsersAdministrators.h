#pragma once
// Who may administer users and profiles: a profile whose level on the users
// key allows administering, read by the rule the program enforces. A
// profile's or an account's save never leaves no active account able to do so.

#include <QString>

namespace velmarp {

class cApplication;

// The key under which users and profiles are administered, however the editor was reached.
inline const QString kUsersAdminKey = QStringLiteral("tools\\usrmgr");

// The profile's rights allow administering users.
bool ProfileAdministersUsers(cApplication& app, const QString& profile);

// Some profile other than `profile`, held by an active account, allows administering users.
bool AnotherProfileAdministersUsers(cApplication& app, const QString& profile);
// Some active account other than `account` has a profile that allows administering users.
bool AnotherAccountAdministersUsers(cApplication& app, const QString& account);

// The stored account is the only active one whose profile allows
// administering users: it may be neither suspended, moved to a profile that
// does not allow it, nor deleted.
bool LastUsersAdministrator(cApplication& app, const QString& account);
// What the users editor tells when it refuses to lose that account.
QString LastUsersAdministratorMessage(const QString& account);

}  // namespace velmarp
