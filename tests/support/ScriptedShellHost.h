#pragma once
// The folders of a whole session, the program's shell host with the logins
// answered from a script, and the users and rights of the base database, for
// the tests of a whole session (test programs that link the shell).

#include <QDir>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <deque>
#include <optional>
#include <gtest/gtest.h>

#include "app/ShellHost.h"
#include "db/Connection.h"
#include "db/RowView.h"
#include "files/IniAccess.h"
#include "session/LoginForm.h"
#include "session/Session.h"

namespace velmarp::test {

// The folders of a whole session inside a temporary folder: the program
// folder (with its plugin folder and the INI naming the workstation
// "PCTEST"), the configuration folder (also of the per-user settings) and
// the data folder.
class SessionFolders : public QTemporaryDir {
public:
    SessionFolders() {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, filePath("config"));
        QDir().mkpath(filePath("program/plugins"));
        QDir().mkpath(filePath("data"));
        IniWrite("GENERALE", "IDPC", "PCTEST", filePath("program/VELMARP.INI"));
    }
    StartupEnvironment environment() const {
        return {ProgramFolders(filePath("program"), "velmarp", filePath("config"), filePath("data"), true), "velmarp",
                {}};
    }
};

struct Login {
    QString user;
    QString company = QStringLiteral("DEMO");
    bool maintenance = false;
};

class ScriptedShellHost : public ShellHost {
public:
    using ShellHost::ShellHost;
    std::deque<Login> logins;
    bool runLogin(LoginForm& form, bool& maintenance) override {
        if (logins.empty()) {
            ADD_FAILURE() << "login not scripted";
            return false;
        }
        const Login l = logins.front();
        logins.pop_front();
        maintenance = l.maintenance;
        return form.confirm(l.user, passwords.value(l.user.toLower()), l.company, l.maintenance) ==
               LoginForm::Outcome::Accepted;
    }
    // An administrator still without a password is asked for one: answered
    // from `newPasswords`, then with a fixed one, and typed at that user's
    // later logins.
    std::deque<std::optional<QString>> newPasswords;
    QMap<QString, QString> passwords;  // by user, lower case
    int passwordRequests = 0;
    std::optional<QString> askNewPassword(const QString& user) override {
        ++passwordRequests;
        std::optional<QString> answer = QStringLiteral("Segreta-2026");
        if (!newPasswords.empty()) {
            answer = newPasswords.front();
            newPasswords.pop_front();
        }
        if (answer && !answer->isEmpty()) passwords[user.toLower()] = *answer;
        return answer;
    }
    // Only the demonstration companies exist: the wizard offered is left, the
    // office keeps working on them. Counted.
    int firstCompanyOffers = 0;
    bool runFirstCompany() override {
        ++firstCompanyOffers;
        return false;
    }
};

// A user of the demonstration company with a profile of its own, in the base database.
inline void AddUser(db::Connection& base, const QString& user, const QString& profile) {
    base.execute("INSERT INTO Profiles (Profilo, Descrizione) VALUES (?, ?)", {Value(profile), Value(profile)});
    base.execute("INSERT INTO Accounts (Codice, Nominativo, Profilo, Pwd, Stato) VALUES (?, ?, ?, '', 0)",
                 {Value(user), Value(user), Value(profile)});
    base.execute("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2, Denominazione_UT2) "
                 "VALUES (?, 'DEMO', 'Demo')",
                 {Value(user)});
}

inline void Grant(db::Connection& base, const QString& profile, const QString& key, const QString& level) {
    base.execute("INSERT INTO Rights (Profilo, Chiave, Abilitazione) VALUES (?, ?, ?)",
                 {Value(profile), Value(key), Value(level)});
}

// The profile's rights replaced by one row at `level` for every key of the
// menu catalogue, so that no key is left without a row.
inline void GrantEveryKey(db::Connection& base, const QString& profile, const QString& level) {
    base.execute("DELETE FROM Rights WHERE Profilo = ?", {Value(profile)});
    QStringList keys;
    base.forEachRow("SELECT Chiave FROM Features WHERE Chiave IS NOT NULL AND Chiave <> '' ORDER BY ID", {},
                    [&](const db::RowView& row) {
                        const QString key = row.value(0).toText().trimmed();
                        if (!keys.contains(key, Qt::CaseInsensitive)) keys << key;
                        return true;
                    });
    for (const QString& key : keys) Grant(base, profile, key, level);
}

}  // namespace velmarp::test
