#pragma once
// What the login window does, apart from the window: the accounts and each
// account's companies, the proposed choices, and the confirmation.

#include <QString>
#include <QStringList>
#include <vector>

#include "session/UserAccounts.h"

namespace velmarp {

class cApplication;

inline const QString kNewPasswordTitle = QStringLiteral("Nuova password");

// The user name fixed by "/USER:<name>" (any letter case) on the command line; empty when none.
QString UserFromCommandLine(const QStringList& arguments);

class LoginForm {
public:
    LoginForm(cApplication& app, QString fixedUser);

    const QStringList& users() const { return users_; }
    // The user box's first text: the fixed user's account (empty when none
    // matches) or the last user, "Administrator" when none.
    QString initialUser() const;
    bool userLocked() const { return !fixedUser_.isEmpty(); }
    // The companies the user may open, ordered by name.
    std::vector<UserCompany> companiesFor(const QString& user) const;
    // The company proposed in the list: the next-login company or the last
    // one (letter case ignored), else the first; -1 for an empty list.
    int proposedCompany(const std::vector<UserCompany>& companies) const;

    enum class Outcome { Accepted, FocusUser, FocusPassword, Stay };
    // Checks the choice; on success the session holds the user, profile and
    // company, the application object the company's location, and the login
    // defaults are saved. Refusals show their message.
    Outcome confirm(const QString& user, const QString& password, const QString& companyCode, bool maintenance);
    // After an accepted login: the user is an administrator whose password is
    // still empty, and must set one before the program opens.
    bool mustSetPassword() const { return mustSetPassword_; }
    // Stores the logged-in user's new password; an empty one is refused with a message.
    bool setPassword(const QString& password);

private:
    cApplication& app_;
    QString fixedUser_;
    QStringList users_;
    bool mustSetPassword_ = false;
};

}  // namespace velmarp
