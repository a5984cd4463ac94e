/*
 * Answers whether someone can still administer users after a change, by joining the active
 * accounts of the base database with each profile's level on the users key. Both "another" checks
 * share one query and differ only in the column they exclude. The answers come from stored rows,
 * so a caller must ask before it writes.
 */
#include "users/UsersAdministrators.h"

#include <QStringList>

#include "KeyRights.h"
#include "app/cApplication.h"
#include "users/SessionRights.h"
#include "users/UserAdmin.h"

namespace velmarp {

bool ProfileAdministersUsers(cApplication& app, const QString& profile) {
    return host::LevelMayAdminister(ProfileKeyLevel(app, profile, kUsersAdminKey).value(0));
}

namespace {

// Some profile held by an active account meeting the condition (one "?" for `value`) allows administering users.
bool activeAccountsAdministerUsers(cApplication& app, const QString& condition, const QString& value) {
    QStringList held;
    app.cnnb->forEachRow(
        QStringLiteral("SELECT DISTINCT Profilo FROM Accounts WHERE Stato = 0 AND %1 ORDER BY Profilo").arg(condition),
        {Value(value)}, [&](const db::RowView& row) {
            held << row.value(0).toText();
            return true;
        });
    // Levels are looked up after the query has been read to its end, not inside its callback. With
    // no matching account the list is empty and the answer is false.
    for (const QString& profile : held)
        if (ProfileAdministersUsers(app, profile)) return true;
    return false;
}

}  // namespace

bool AnotherProfileAdministersUsers(cApplication& app, const QString& profile) {
    return activeAccountsAdministerUsers(app, QStringLiteral("Profilo <> ?"), profile);
}

bool AnotherAccountAdministersUsers(cApplication& app, const QString& account) {
    return activeAccountsAdministerUsers(app, QStringLiteral("Codice <> ?"), account);
}

bool LastUsersAdministrator(cApplication& app, const QString& account) {
    const std::optional<AccountData> stored = ReadAccount(*app.cnnb, account);
    // A missing, suspended or non-administering account gives false before the other accounts are
    // searched.
    return stored && stored->state == 0 && ProfileAdministersUsers(app, stored->profile) &&
           !AnotherAccountAdministersUsers(app, account);
}

QString LastUsersAdministratorMessage(const QString& account) {
    return QStringLiteral("L'utente '%1' è l'ultimo utente attivo che può amministrare utenti e profili: deve restare "
                          "attivo, con un profilo che lo consenta.")
        .arg(account);
}

}  // namespace velmarp
