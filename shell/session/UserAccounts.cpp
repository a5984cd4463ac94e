/*
 * Checks a typed account and password against the base database, and reads an account's profile
 * and the companies linked to it. No state is kept between calls; everything goes through the
 * connection the caller passes in. usrGetUser can also write, when it turns a matching text
 * password into a hash, while the other functions only read.
 */
#include "session/UserAccounts.h"

#include "db/Connection.h"
#include "session/PasswordHash.h"

namespace velmarp {

int usrGetUser(db::Connection& base, const QString& accountName, const QString& password) {
    db::Recordset rs = base.query(QStringLiteral("SELECT Codice, Pwd, Stato FROM Accounts WHERE Codice = ?"),
                                  {Value(accountName)});
    if (rs.isEmpty()) return kUserUnknownOrWrongPassword;
    // The code as the row holds it, so the update below addresses the row that was found and not
    // the typed text.
    const QString code = rs.text(QStringLiteral("Codice"));
    const QString stored = rs.text(QStringLiteral("Pwd"));
    const Value state = rs.value(QStringLiteral("Stato"));

    bool matches = false;
    if (IsPasswordHash(stored)) {
        matches = VerifyPasswordHash(stored, password);
    } else if (stored.compare(password, Qt::CaseInsensitive) == 0) {
        matches = true;
        base.execute(QStringLiteral("UPDATE Accounts SET Pwd = ? WHERE Codice = ?"),
                     {Value(HashPassword(password)), Value(code)});
    }
    if (!matches) return kUserUnknownOrWrongPassword;
    // Reached only once the password has matched, so a wrong password on a suspended account gives
    // -9, not -8. A blank or zero Stato is valid; a Stato of 1 gives -8.
    return state.isBlank() || state.toInt() == 0 ? kUserOk : kUserSuspended;
}

// The inner join yields no row when the account names a missing profile; both output strings then
// keep what the caller put in them.
int usrGetProfile(db::Connection& base, const QString& accountName, QString& profile, QString& profileDes) {
    db::Recordset rs = base.query(
        QStringLiteral("SELECT p.Profilo, p.Descrizione FROM Accounts a INNER JOIN Profiles p ON a.Profilo = p.Profilo "
                       "WHERE a.Codice = ?"),
        {Value(accountName)});
    if (rs.isEmpty()) return kUserUnknownOrWrongPassword;
    profile = rs.text(QStringLiteral("Profilo"));
    profileDes = rs.text(QStringLiteral("Descrizione"));
    return kUserOk;
}

QStringList AccountCodes(db::Connection& base) {
    QStringList codes;
    base.forEachRow(QStringLiteral("SELECT Codice FROM Accounts ORDER BY Codice"), {}, [&](const db::RowView& row) {
        codes << row.value(0).toText();
        return true;
    });
    return codes;
}

// The names come from the user's own link rows, and the code settles the order of companies with
// equal names.
std::vector<UserCompany> UserCompanies(db::Connection& base, const QString& userCode) {
    std::vector<UserCompany> companies;
    base.forEachRow(QStringLiteral("SELECT Codice_Ditta_UT2, Denominazione_UT2 FROM TbUtenti2 "
                                   "WHERE Codice_Utente_UT2 = ? ORDER BY Denominazione_UT2, Codice_Ditta_UT2"),
                    {Value(userCode)}, [&](const db::RowView& row) {
                        companies.push_back({row.value(0).toText(), row.value(1).toText()});
                        return true;
                    });
    return companies;
}

}  // namespace velmarp
