/*
 * Reads, writes and deletes accounts and profiles, together with the companies linked to an
 * account and the rights of a profile. Accounts, Profiles and the TbUtenti2 links are reached
 * through the base connection, Features and Rights through rightsDb, which may be the same
 * connection or another. The writers replace links and rights as a whole, so a caller reads the
 * full list, changes it and passes all of it back. The deletions ask the user first and report
 * their own errors; the reads and writes let exceptions reach the caller.
 */
#include "users/UserAdmin.h"

#include <QHash>

#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/RecordPrimitives.h"
#include "errors/ErrorReporter.h"
#include "session/InitialArchives.h"
#include "session/PasswordHash.h"
#include "RightLevels.h"

namespace velmarp {

namespace {

const QString kDeleteTitle = QStringLiteral("Eliminazione");

// Asks for one row at most, since only its presence matters. The statement must have a single
// parameter, which is bound to the value.
bool exists(db::Connection& c, const QString& sql, const QString& value) {
    return !c.query(c.dialect().limit(sql, 1), {Value(value)}).isEmpty();
}

}  // namespace

// Pwd is left out of the query, so the result carries no password; WriteAccount takes a new one as
// a separate argument.
std::optional<AccountData> ReadAccount(db::Connection& base, const QString& code) {
    db::Recordset rs = base.query(
        QStringLiteral("SELECT Codice, Nominativo, Profilo, Email, Note, Stato FROM Accounts WHERE Codice = ?"),
        {Value(code)});
    if (rs.isEmpty()) return std::nullopt;
    AccountData a;
    a.code = rs.text(QStringLiteral("Codice"));
    a.fullName = rs.text(QStringLiteral("Nominativo"));
    a.profile = rs.text(QStringLiteral("Profilo"));
    a.email = rs.text(QStringLiteral("Email"));
    a.note = rs.text(QStringLiteral("Note"));
    a.state = int(rs.integer(QStringLiteral("Stato")));
    return a;
}

bool AccountExists(db::Connection& base, const QString& code) {
    return exists(base, QStringLiteral("SELECT Codice FROM Accounts WHERE Codice = ? ORDER BY Codice"), code);
}

bool ProfileExists(db::Connection& base, const QString& profile) {
    return exists(base, QStringLiteral("SELECT Profilo FROM Profiles WHERE Profilo = ? ORDER BY Profilo"), profile);
}

// The user is tested in the join and not in a WHERE, so companies without a link stay in the
// result with a blank third column. With companies 1, 2 and 3 and a link to 2 only, three rows
// come back and only 2 is selected.
std::vector<CompanyChoice> usrAziendeAbilitate(db::Connection& base, const QString& userCode) {
    std::vector<CompanyChoice> rows;
    base.forEachRow(QStringLiteral("SELECT d.Codice_Ditta, d.Denominazione, u.Codice_Ditta_UT2 FROM TabDitte d "
                                   "LEFT JOIN TbUtenti2 u ON u.Codice_Ditta_UT2 = d.Codice_Ditta "
                                   "AND u.Codice_Utente_UT2 = ? ORDER BY d.Codice_Ditta"),
                    {Value(userCode)}, [&](const db::RowView& row) {
                        rows.push_back({!row.value(2).isBlank(), row.value(0).toText(), row.value(1).toText()});
                        return true;
                    });
    return rows;
}

// The company list must be complete: the old links are deleted and only the selected entries are
// inserted again, so a company left out of the list loses its link just like one not selected.
void WriteAccount(db::Connection& base, const AccountData& account, const QString& password,
                  const std::vector<CompanyChoice>& companies, const QString& sessionUser) {
    // One transaction spans the account row and its links, so that they are committed together.
    db::Transaction tx = base.transaction();
    db::Recordset rs = base.openForEdit(QStringLiteral("Accounts"), QStringLiteral("Codice = ?"), {Value(account.code)});
    const bool adding = rs.isEmpty();
    if (adding) {
        rs.addNew();
        rs.setValue(QStringLiteral("Codice"), Value(account.code));
    } else {
        rs.edit();
    }
    rs.setValue(QStringLiteral("Nominativo"), Value(account.fullName));
    rs.setValue(QStringLiteral("Profilo"), Value(account.profile));
    rs.setValue(QStringLiteral("Email"), Value(account.email));
    rs.setValue(QStringLiteral("Note"), Value(account.note));
    rs.setValue(QStringLiteral("Stato"), Value(account.state));
    db::StampRecord(rs, sessionUser);
    // For an existing account an empty password means "leave it as it is". A new account gets its
    // Pwd in either case, an empty password being stored as the hash of the empty text.
    if (adding || !password.isEmpty()) rs.setValue(QStringLiteral("Pwd"), Value(HashPassword(password)));
    rs.update();

    base.execute(QStringLiteral("DELETE FROM TbUtenti2 WHERE Codice_Utente_UT2 = ?"), {Value(account.code)});
    for (const CompanyChoice& c : companies) {
        if (!c.selected) continue;
        // The company name is copied into the link row, where UserCompanies reads it without a
        // join to TabDitte.
        base.execute(QStringLiteral("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2, Denominazione_UT2) "
                                    "VALUES (?, ?, ?)"),
                     {Value(account.code), Value(c.code), Value(c.name)});
    }
    tx.commit();
}

// Nothing means that there is no such profile, which the caller can tell apart from a profile with
// an empty description.
std::optional<QString> ReadProfileDescription(db::Connection& base, const QString& profile) {
    db::Recordset rs = base.query(QStringLiteral("SELECT Descrizione FROM Profiles WHERE Profilo = ?"), {Value(profile)});
    if (rs.isEmpty()) return std::nullopt;
    return rs.text(QStringLiteral("Descrizione"));
}

// Reads the profile's stored levels into a table first, then walks the catalogue and looks each
// key up there. The catalogue decides which rows appear: a right whose key is not in Features is
// left out of the result.
std::vector<RightRow> ReadProfileRights(db::Connection& rightsDb, const QString& profile) {
    QHash<QString, QString> levels;
    rightsDb.forEachRow(QStringLiteral("SELECT Chiave, Abilitazione FROM Rights WHERE Profilo = ?"), {Value(profile)},
                        [&](const db::RowView& row) {
                            // Keys are lowered here and in the look-up below, so a right stored as
                            // "ABC" is found for a catalogue key "Abc". If two rows differ only in
                            // case, the one read last counts.
                            levels.insert(row.value(0).toText().toLower(), row.value(1).toText());
                            return true;
                        });
    std::vector<RightRow> rows;
    rightsDb.forEachRow(QStringLiteral("SELECT ID, Chiave, Descrizione FROM Features ORDER BY ID"), {},
                        [&](const db::RowView& row) {
                            const QString key = row.value(1).toText();
                            if (key.isEmpty()) return true;
                            const auto found = levels.constFind(key.toLower());
                            // A catalogue key without a stored right is still listed, at the level
                            // of "none", so the list shows the whole menu and not just the rights
                            // already given.
                            rows.push_back({row.value(0).toInt(), key, row.value(2).toText(),
                                            found == levels.constEnd() ? MapRightLevel(QStringLiteral("none"))
                                                                       : StoredLevelLabel(*found)});
                            return true;
                        });
    return rows;
}

// Creates the profile or updates its description, then replaces its rights with the rows given; a
// right missing from the list is gone afterwards.
void WriteProfile(db::Connection& base, db::Connection& rightsDb, const QString& profile, const QString& description,
                  const std::vector<RightRow>& rights) {
    db::Transaction baseTx = base.transaction();
    db::Recordset rs = base.openForEdit(QStringLiteral("Profiles"), QStringLiteral("Profilo = ?"), {Value(profile)});
    if (rs.isEmpty()) {
        rs.addNew();
        rs.setValue(QStringLiteral("Profilo"), Value(profile));
    } else {
        rs.edit();
    }
    rs.setValue(QStringLiteral("Descrizione"), Value(description));
    rs.update();

    std::optional<db::Transaction> rightsTx;
    // A second transaction is opened only when the rights are on another connection. The test
    // compares addresses, so the caller must pass the base object itself as rightsDb when the base
    // holds the rights.
    if (&rightsDb != &base) rightsTx.emplace(rightsDb.transaction());
    rightsDb.execute(QStringLiteral("DELETE FROM Rights WHERE Profilo = ?"), {Value(profile)});
    for (const RightRow& r : rights) {
        if (r.key.isEmpty()) continue;
        // The row carries the label shown to the user, and MapRightLevel turns it into the level
        // that is stored.
        rightsDb.execute(QStringLiteral("INSERT INTO Rights (Profilo, Chiave, Abilitazione) VALUES (?, ?, ?)"),
                         {Value(profile), Value(r.key), Value(MapRightLevel(r.label))});
    }
    baseTx.commit();
    if (rightsTx) rightsTx->commit();
}

// True only when the deletion was committed; a refusal for the system account, a "no" from the
// user and a reported error all give false. The system account is recognised in any letter case.
bool DeleteAccount(db::Connection& base, const QString& code) {
    if (code.compare(kAdministratorAccount, Qt::CaseInsensitive) == 0) {
        ShowMessage(QStringLiteral("Impossibile eliminare l'account di sistema Administrator!"), kDeleteTitle);
        return false;
    }
    if (!AskYesNo(QStringLiteral("Eliminare l'account utente '%1' ?").arg(code), kDeleteTitle)) return false;
    try {
        db::Transaction tx = base.transaction();
        base.execute(QStringLiteral("DELETE FROM Accounts WHERE Codice = ?"), {Value(code)});
        base.execute(QStringLiteral("DELETE FROM TbUtenti2 WHERE Codice_Utente_UT2 = ?"), {Value(code)});
        tx.commit();
    } catch (const std::exception& e) {
        MngError(e, kDeleteTitle);
        return false;
    }
    return true;
}

// Follows the same course as DeleteAccount, with one more condition: the profile must have no
// accounts left.
bool DeleteProfile(db::Connection& base, db::Connection& rightsDb, const QString& profile) {
    if (profile.compare(kAdministratorsProfile, Qt::CaseInsensitive) == 0) {
        ShowMessage(QStringLiteral("Impossibile eliminare il profilo di sistema Administrators!"), kDeleteTitle);
        return false;
    }
    if (!AskYesNo(QStringLiteral("Eliminare il profilo '%1' ?").arg(profile), kDeleteTitle)) return false;
    try {
        // Counted inside the try, so a failing query is reported like a failed deletion. With 3
        // accounts on the profile the message says 3 and nothing is deleted; without this check
        // those accounts would name a missing profile and usrGetProfile would give -9 for them.
        const long long users =
            base.query(QStringLiteral("SELECT COUNT(*) FROM Accounts WHERE Profilo = ?"), {Value(profile)})
                .value(0)
                .toInt();
        if (users > 0) {
            ShowMessage(QStringLiteral("Il profilo '%1' è associato a %2 utente/i.\nPer eliminare il profilo è necessario "
                                       "che nessun utente appartenga al gruppo '%1'.")
                            .arg(profile)
                            .arg(users),
                        kDeleteTitle, PromptIcon::Warning);
            return false;
        }
        db::Transaction baseTx = base.transaction();
        std::optional<db::Transaction> rightsTx;
        // As in WriteProfile, a separate transaction is needed only when the rights are not on the
        // base connection.
        if (&rightsDb != &base) rightsTx.emplace(rightsDb.transaction());
        base.execute(QStringLiteral("DELETE FROM Profiles WHERE Profilo = ?"), {Value(profile)});
        rightsDb.execute(QStringLiteral("DELETE FROM Rights WHERE Profilo = ?"), {Value(profile)});
        baseTx.commit();
        if (rightsTx) rightsTx->commit();
    } catch (const std::exception& e) {
        MngError(e, kDeleteTitle);
        return false;
    }
    return true;
}

}  // namespace velmarp
