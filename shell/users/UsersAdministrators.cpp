#include "users/UsersAdministrators.h"

#include <QStringList>

#include "KeyRights.h"
#include "db/Connection.h"
#include "session/InitialArchives.h"

namespace velmarp {

bool ProfileAdministersUsers(db::Connection& rightsDb, const QString& profile) {
    const db::Dialect& d = rightsDb.dialect();
    db::Recordset row = rightsDb.query(
        d.limit(QStringLiteral("SELECT Abilitazione FROM Rights WHERE Profilo = ? AND Chiave = ? ORDER BY Abilitazione"), 1),
        {Value(profile), Value(kUsersAdminKey)});
    if (!row.isEmpty()) return host::LevelMayAdminister(row.value(0).toText());
    if (profile.compare(kAdministratorsProfile, Qt::CaseInsensitive) == 0) return true;
    // A key the menu catalogue does not list is allowed to every profile.
    return rightsDb.query(d.limit(QStringLiteral("SELECT ID FROM Features WHERE Chiave = ? ORDER BY ID"), 1),
                          {Value(kUsersAdminKey)})
        .isEmpty();
}

namespace {

// Some profile held by an active account meeting the condition (one "?" for `value`) allows administering users.
bool activeAccountsAdministerUsers(db::Connection& base, db::Connection& rightsDb, const QString& condition,
                                   const QString& value) {
    QStringList held;
    base.forEachRow(QStringLiteral("SELECT DISTINCT Profilo FROM Accounts WHERE Stato = 0 AND %1 ORDER BY Profilo").arg(condition),
                    {Value(value)}, [&](const db::RowView& row) {
                        held << row.value(0).toText();
                        return true;
                    });
    for (const QString& profile : held)
        if (ProfileAdministersUsers(rightsDb, profile)) return true;
    return false;
}

}  // namespace

bool AnotherProfileAdministersUsers(db::Connection& base, db::Connection& rightsDb, const QString& profile) {
    return activeAccountsAdministerUsers(base, rightsDb, QStringLiteral("Profilo <> ?"), profile);
}

bool AnotherAccountAdministersUsers(db::Connection& base, db::Connection& rightsDb, const QString& account) {
    return activeAccountsAdministerUsers(base, rightsDb, QStringLiteral("Codice <> ?"), account);
}

}  // namespace velmarp
