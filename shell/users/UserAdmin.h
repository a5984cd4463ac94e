#pragma once
// Accounts and profiles of the base database and the rights of each profile,
// as the users editor reads, writes and deletes them. Writes throw DbError;
// the rights rows live in the rights database (see RightsDatabase.h).

#include <QString>
#include <optional>
#include <vector>

namespace velmarp::db {
class Connection;
}

namespace velmarp {

struct AccountData {
    QString code;
    QString fullName;
    QString profile;
    QString email;
    QString note;
    int state = 0;  // 0 active, -1 suspended
};

struct CompanyChoice {
    bool selected = false;
    QString code;
    QString name;
};

// The account row of the code; none when it does not exist.
std::optional<AccountData> ReadAccount(db::Connection& base, const QString& code);
bool AccountExists(db::Connection& base, const QString& code);
bool ProfileExists(db::Connection& base, const QString& profile);

// Every installed company in code order, selected when the user may open it.
std::vector<CompanyChoice> usrAziendeAbilitate(db::Connection& base, const QString& userCode);

// In one transaction: the account row found by its code (added when missing)
// with the audit stamp of the session user, its password and its companies
// (replaced by the selected ones). An empty password keeps the stored one of
// an existing account; a new account gets the hash of the empty password.
void WriteAccount(db::Connection& base, const AccountData& account, const QString& password,
                  const std::vector<CompanyChoice>& companies, const QString& sessionUser);

struct RightRow {
    long long id = 0;
    QString key;
    QString description;
    QString label;  // the level's label, "nessuna" when the profile has no row
};

std::optional<QString> ReadProfileDescription(db::Connection& base, const QString& profile);
// One row per feature with a key, in ID order, with the profile's level.
std::vector<RightRow> ReadProfileRights(db::Connection& rightsDb, const QString& profile);

// The profile row (base) and every right row of the profile, rewritten as a
// whole (rights database), committed or rolled back together.
void WriteProfile(db::Connection& base, db::Connection& rightsDb, const QString& profile, const QString& description,
                  const std::vector<RightRow>& rights);

// After confirmation; the system account and profile, and a profile that
// accounts use, are refused with a message. True when deleted.
bool DeleteAccount(db::Connection& base, const QString& code);
bool DeleteProfile(db::Connection& base, db::Connection& rightsDb, const QString& profile);

}  // namespace velmarp
