/*
 * Carries out a login without drawing anything: it supplies the accounts and companies to offer,
 * proposes a choice, checks the confirmed one and records it. The form reads from the base
 * database connection of the application object, which must be open before the form is built. A
 * successful confirm fills the session and the application object, from which the company is then
 * opened, and saves the user and company as defaults for the next start. After that,
 * mustSetPassword tells the caller whether setPassword has to succeed before going on.
 */
#include "session/LoginForm.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <optional>

#include "app/cApplication.h"
#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "companies/CompanyPaths.h"
#include "core/Prompt.h"
#include "db/Connection.h"
#include "session/PasswordHash.h"
#include "session/SettingsStore.h"

namespace velmarp {

// The arguments are joined with blanks and the name ends at the first blank, so "/USER:ANNA /X"
// gives "ANNA". A name holding a blank is cut there even when it was quoted, and a blank right
// after the colon gives an empty name. The 6 is the length of "/USER:".
QString UserFromCommandLine(const QStringList& arguments) {
    const QString line = arguments.join(QLatin1Char(' '));
    const int at = line.indexOf(QStringLiteral("/USER:"), 0, Qt::CaseInsensitive);
    if (at < 0) return QString();
    const QString rest = line.mid(at + 6);
    const int blank = rest.indexOf(QLatin1Char(' '));
    return blank < 0 ? rest : rest.left(blank);
}

LoginForm::LoginForm(cApplication& app, QString fixedUser) : app_(app), fixedUser_(std::move(fixedUser)) {
    users_ = AccountCodes(*app_.cnnb);
}

// With a fixed user the account's own spelling is returned, not the one typed on the command line.
QString LoginForm::initialUser() const {
    if (!fixedUser_.isEmpty()) {
        for (const QString& u : users_)
            if (u.compare(fixedUser_, Qt::CaseInsensitive) == 0) return u;
        return QString();
    }
    const QString last = app_.session().UserName;
    return last.isEmpty() ? QStringLiteral("Administrator") : last;
}

std::vector<UserCompany> LoginForm::companiesFor(const QString& user) const {
    if (user.isEmpty()) return {};
    return UserCompanies(*app_.cnnb, user);
}

// With a fixed user the first company is proposed, whatever company was used last. Otherwise
// NextLoginCompany, when set, wins over IDAzienda.
int LoginForm::proposedCompany(const std::vector<UserCompany>& companies) const {
    if (companies.empty()) return -1;
    if (userLocked()) return 0;
    const AppSession& s = app_.session();
    const QString wanted = s.NextLoginCompany.isEmpty() ? s.IDAzienda : s.NextLoginCompany;
    for (size_t i = 0; i < companies.size(); ++i)
        if (companies[i].code.compare(wanted, Qt::CaseInsensitive) == 0) return int(i);
    return 0;
}

// The session fields are assigned here only once every check has passed, so a refusal leaves the
// earlier values in place.
LoginForm::Outcome LoginForm::confirm(const QString& user, const QString& password, const QString& companyCode,
                                      bool maintenance) {
    if (companyCode.isEmpty()) {
        ShowMessage(QStringLiteral("E' necessario selezionare un'azienda di lavoro."));
        return Outcome::Stay;
    }
    AppSession& s = app_.session();
    std::optional<QString> companyName;
    // Looked up before the password check but judged after it, so a user with wrong credentials
    // gets the credentials message and learns nothing about the company.
    for (const UserCompany& c : companiesFor(user))
        if (c.code.compare(companyCode, Qt::CaseInsensitive) == 0) companyName = c.name;

    switch (app_.usrGetUser(user, password)) {
    case kUserOk: break;
    case kUserSuspended:
        ShowMessage(QStringLiteral("Utente sospeso! Utilizzare un account utente valido."), QString(), PromptIcon::Warning);
        return Outcome::FocusUser;
    case kUserUnknownOrWrongPassword:
        ShowMessage(QStringLiteral("Utente non esistente o password non valida! Verificare i dati di accesso."), QString(),
                    PromptIcon::Warning);
        return Outcome::FocusPassword;
    default:
        ShowMessage(QStringLiteral("Errore in gestione utenti"), QString(), PromptIcon::None);
        return Outcome::Stay;
    }
    // Only a company the user is enabled for, whatever the list offered.
    if (!companyName) {
        ShowMessage(QStringLiteral("L'utente non è abilitato ad accedere all'azienda %1.").arg(companyCode), QString(),
                    PromptIcon::Warning);
        return Outcome::Stay;
    }
    CompanyPaths paths;
    GetAziendaPaths(*app_.cnnb, companyCode, paths, app_.programFolder());
    s.IDAzienda = companyCode;
    s.DesAzienda = *companyName;
    app_.DBAzienda = paths.archive;
    s.ReportsPath = paths.reports;
    s.UserName = user;
    QString profile, profileDes;
    // When the profile cannot be read it is left empty, and the user then does not count as an
    // administrator below.
    s.UserProfile = app_.usrGetProfile(user, profile, profileDes) == 0 ? profile : QString();
    s.MaintenanceMode = maintenance;
    // The request for a particular company serves one login; left set, it would keep winning over
    // the last company in proposedCompany.
    s.NextLoginCompany.clear();
    // Reached only after usrGetUser accepted the credentials, so an empty password here is one the
    // account really has.
    mustSetPassword_ = password.isEmpty() && s.UserProfile.compare(kAdministratorsProfile, Qt::CaseInsensitive) == 0;

    // Session::LoadLoginDefaults reads the user and company back from these same keys at the next
    // start.
    auto store = OpenUserSettingsStore(s.AppName);
    store->setValue(QStringLiteral("Login/Utente"), s.UserName);
    store->setValue(QStringLiteral("Login/Azienda"), s.IDAzienda);
    store->setValue(QStringLiteral("Login/LastLogin"), StoredDateTimeText(Now()));
    store->setValue(QStringLiteral("Settings/Application path"), app_.programFolder());
    store->setValue(QStringLiteral("Settings/Version"), QCoreApplication::applicationVersion());
    return Outcome::Accepted;
}

// Works on the user name confirm put in the session, so it must follow an accepted login. The flag
// is cleared after the update, so a failed statement leaves the demand for a password standing.
bool LoginForm::setPassword(const QString& password) {
    if (password.isEmpty()) {
        ShowMessage(QStringLiteral("La password non può essere vuota."), kNewPasswordTitle, PromptIcon::Warning);
        return false;
    }
    app_.cnnb->execute(QStringLiteral("UPDATE Accounts SET Pwd = ? WHERE Codice = ?"),
                       {Value(HashPassword(password)), Value(app_.session().UserName)});
    mustSetPassword_ = false;
    return true;
}

}  // namespace velmarp
