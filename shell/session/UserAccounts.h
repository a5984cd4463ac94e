#pragma once
// Accounts, profiles and the companies a user may open, all in the base database.

#include <QString>
#include <QStringList>
#include <vector>

namespace velmarp::db {
class Connection;
}

namespace velmarp {

inline constexpr int kUserOk = 0;
inline constexpr int kUserSuspended = -8;
inline constexpr int kUserUnknownOrWrongPassword = -9;

// 0 valid, -8 suspended, -9 no such account or wrong password. A stored
// password that is not a hash (older archives; empty means an empty password)
// is compared as text without regard to case and, when it matches, replaced
// at once by the hash of the password as typed.
int usrGetUser(db::Connection& base, const QString& accountName, const QString& password);

// The profile code and its description of an account: 0, or -9 when the
// account or its profile does not exist.
int usrGetProfile(db::Connection& base, const QString& accountName, QString& profile, QString& profileDes);

// Every account code, in code order.
QStringList AccountCodes(db::Connection& base);

struct UserCompany {
    QString code;
    QString name;
};
// The companies the user may open, ordered by name.
std::vector<UserCompany> UserCompanies(db::Connection& base, const QString& userCode);

}  // namespace velmarp
