/*
 * Runs the program's session from start to exit: it finds or creates the base database, logs the
 * user in, opens the company and later closes or restarts everything. Main must come first, since
 * it creates the application object the other steps use; OpenArchives then opens the connections
 * and goes through login and company opening. RestartSession and AppQuit undo this in the same
 * order, with the closing steps run while the connections are still open. Windows and dialogs are
 * reached through the host. State is shared through the session fields and the application object,
 * which holds both connections and both locations.
 */
#include "session/Session.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "Catalogues.h"
#include "KeyRights.h"
#include "db/schema/DatabaseCreation.h"
#include "companies/CompanyRegistry.h"
#include "companies/ReportPackage.h"
#include "companies/SessionServices.h"
#include "core/Prompt.h"
#include "db/LookupConnection.h"
#include "db/schema/SchemaVersion.h"
#include "dialogs/SessionServices.h"
#include "errors/ErrorReporter.h"
#include "files/IniAccess.h"
#include "files/Workstation.h"
#include "lists/Lista.h"
#include "mainwindow/MenuImages.h"
#include "ProgramHost.h"
#include "session/BaseLocationRights.h"
#include "session/CompanySteps.h"
#include "session/DatabaseLocation.h"
#include "session/InitialArchives.h"
#include "session/LoginForm.h"
#include "session/SessionHost.h"
#include "session/SettingsStore.h"
#include "users/NewFeatureNotice.h"
#include "users/RightsDatabase.h"

namespace velmarp {

namespace {

// Drops the folder, the last extension and one leading underscore: "_velmarp.exe" gives "VELMARP".
QString executableBaseName(const QString& executableName) {
    QString name = QFileInfo(executableName).completeBaseName().toUpper();
    if (name.startsWith(QLatin1Char('_'))) name.remove(0, 1);
    return name;
}

}  // namespace

Session::Session(StartupEnvironment env, SessionHost& host) : env_(std::move(env)), host_(host) {}

Session::~Session() = default;

QString Session::iniValue(const QString& section, const QString& key) const {
    return IniRead(section, key, session_.IniFile);
}

// The order matters: the ini path must be set before iniValue is used, and the login defaults are
// loaded before the application object is built on the session. False means the user gave up
// choosing a base archive.
bool Session::Main() {
    // Every window and dialog of the program carries its icon, not the toolkit's.
    QApplication::setWindowIcon(ProgramIcon());
    session_.ExeName = executableBaseName(env_.executableName);
    session_.IniFile = env_.folders.iniFilePath();
    session_.AppTitle = QStringLiteral("VELMARP ") + env_.version;

    // One lock per user and installation: the user's configuration folder of the program.
    instanceLock_ = std::make_unique<QLockFile>(QDir(env_.folders.configFolder()).filePath(QStringLiteral("velmarp.lock")));
    // Zero turns off expiry by age. With the library's default of 30 seconds, a second copy could
    // take over the lock of one that is still running.
    instanceLock_->setStaleLockTime(0);
    // Does not wait, and a failure only warns: the second copy goes on working. The lock is a
    // member so that it stays held as long as the session object.
    if (!instanceLock_->tryLock(0)) {
        QApplication::beep();
        ShowMessage(QStringLiteral("Attenzione: una copia di %1 è già in esecuzione!\nVerrà avviata una nuova sessione di lavoro.")
                        .arg(session_.AppTitle));
    }

    LoadLoginDefaults();
    app_ = std::make_unique<cApplication>(session_, env_.folders.programFolder(), &BaseDbPasswordSetting);
    if (!LocateBaseArchive(0)) return false;

    // A missing, zero or non-numeric entry reads as 0 and is replaced by 119.
    const int listKey = iniValue(QStringLiteral("GENERALE"), QStringLiteral("LISTA")).toInt();
    session_.ListKey = listKey == 0 ? 119 : listKey;
    return true;
}

void Session::LoadLoginDefaults() {
    auto store = OpenUserSettingsStore(session_.AppName);
    session_.UserName = store->value(QStringLiteral("Login/Utente")).toString();
    session_.IDAzienda = store->value(QStringLiteral("Login/Azienda")).toString();

    // The ini entry wins over the workstation's name, and "PC1" stands in when neither gives
    // anything. Both are limited to WorkstationIdLength characters.
    session_.IDPC = WorkstationNameWithin(WorkstationIdLength).trimmed();
    const QString iniIdpc = iniValue(QStringLiteral("GENERALE"), QStringLiteral("IDPC")).left(WorkstationIdLength);
    if (!iniIdpc.isEmpty()) {
        session_.IDPC = iniIdpc;
        ShowMessage(QStringLiteral("DEBUG!  --> IDPC = ") + iniIdpc);
    }
    if (session_.IDPC.isEmpty()) session_.IDPC = QStringLiteral("PC1");

    // Defaults come first and are replaced only by a non-empty name and a size above 0. These
    // values serve until a company is opened, when OpenArchives sets the font again.
    session_.FontName = QStringLiteral("Arial");
    session_.FontSize = 8;
    const QString font = store->value(QStringLiteral("Settings/FontName")).toString();
    if (!font.isEmpty()) session_.FontName = font;
    const double size = store->value(QStringLiteral("Settings/FontSize")).toDouble();
    if (size > 0) session_.FontSize = size;
}

// Finds the base archive and, if need be, lets the user choose one. With mode 0 an existing
// archive is accepted without asking; with mode 1 the dialog is shown in any case. False means the
// dialog was abandoned. True does not promise that the archive can be opened, so OpenArchives
// tries and comes back here if it cannot.
bool Session::LocateBaseArchive(int mode) {
    cApplication& app = *app_;
    app.DbBase = iniValue(QStringLiteral("Percorsi"), QStringLiteral("Archivio_BASE"));
    if (app.DbBase.isEmpty()) {
        const QString dataFolder = env_.folders.dataFolder();
        // The program folder is searched before the data folder and the first file found wins. A
        // new archive, however, is made in the data folder.
        for (const QString& folder : {env_.folders.programFolder(), dataFolder}) {
            const QString candidate = QDir(folder).filePath(kBaseArchiveFile);
            if (QFileInfo::exists(candidate)) {
                app.DbBase = candidate;
                break;
            }
        }
        if (app.DbBase.isEmpty()) {
            // A fresh installation: the base database, listing the demonstration companies
            // (each one's database is made at its first login).
            if (QFileInfo::exists(QDir(env_.folders.programFolder()).filePath(QStringLiteral("dbdibase.mdb"))))
                ShowMessage(QStringLiteral("Nella cartella del programma si trova un archivio di base della versione "
                                           "precedente (dbdibase.mdb). Potrà essere importato con la procedura di "
                                           "importazione aziende; viene ora creato un nuovo archivio di base."));
            app.DbBase = QDir(dataFolder).filePath(kBaseArchiveFile);
            try {
                CreateBaseArchive(app.DbBase, LocationSettings(app.DbBase), dataFolder,
                                  QDir(dataFolder).filePath(QStringLiteral("Reports")));
            } catch (const std::exception& e) {
                MngError(e, QStringLiteral("Creazione archivio di base"));
                // An empty location keeps the failed archive out of the ini file and leads on to
                // the dialog below.
                app.DbBase.clear();
            }
        }
        // Stored so that the next start takes the location from the ini file and skips the search.
        if (!app.DbBase.isEmpty())
            IniWrite(QStringLiteral("Percorsi"), QStringLiteral("Archivio_BASE"), app.DbBase, session_.IniFile);
    }

    bool exists = false;
    if (IsAccessArchive(app.DbBase)) {
        ShowMessage(QStringLiteral("L'archivio %1 è un archivio della versione precedente: non può essere aperto "
                                   "direttamente, ma solo importato con la procedura di importazione aziende.")
                        .arg(app.DbBase),
                    QString(), PromptIcon::Warning);
    } else if (!app.DbBase.isEmpty()) {
        try {
            const db::ConnectionSettings settings = app.serverPasswords().settingsFor(app.DbBase);
            exists = DatabaseExists(settings);
            // A missing database on a server is created at once, while a missing file is not: it
            // leaves exists false, and the user is asked for the location.
            if (!exists && IsServerLocation(app.DbBase)) {
                const QString dataFolder = env_.folders.dataFolder();
                CreateBaseArchive(app.DbBase, settings, dataFolder, QDir(dataFolder).filePath(QStringLiteral("Reports")));
                exists = true;
            }
        } catch (const std::exception& e) {
            MngError(e, QStringLiteral("Apertura archivio di base"));
        }
    }
    // Mode 1 must not stop here: OpenArchives uses it after a failed opening, and returning the
    // same location unasked would make it retry for ever.
    if (exists && mode != 1) return true;

    // The dialog starts from the current location. If saving a new one is refused, the old
    // location stays and the result is still true, so the caller carries on with what it had.
    ArchivesChoice choice{app.DbBase, std::nullopt};
    if (!host_.runArchivesDialog(mode, choice)) return false;
    if (choice.location != app.DbBase && !saveBaseLocation(choice)) return true;
    app.DbBase = choice.location;
    return true;
}

// On a refusal neither the ini file nor DbBase changes. The caller assigns DbBase only after this
// returns, because the password check below needs the old location to know which server the held
// password was stored for.
bool Session::saveBaseLocation(const ArchivesChoice& choice) {
    cApplication& app = *app_;
    if (!MayChangeBaseLocation(&app)) {
        ShowMessage(host::OperationDeniedText(kArchivesKey, QStringLiteral("edit")), kArchivesTitle,
                    PromptIcon::Warning);
        return false;
    }
    // The held password goes with the location it was stored for: the one
    // asked for a new server, or for weaker TLS settings, replaces it.
    if (IsServerLocation(choice.location) && !HeldPasswordServes(choice.location, BaseDbPasswordLocation(app.DbBase)) &&
        !SaveBaseDbPassword(choice.serverPassword.value_or(QString()), choice.location)) {
        ShowMessage(QStringLiteral("La password del server non può essere conservata: il percorso dell'archivio di "
                                   "base non viene modificato."),
                    kArchivesTitle, PromptIcon::Warning);
        return false;
    }
    // Written after the password has been stored, so a failure there cannot leave the ini file
    // pointing to a server whose password was not kept.
    IniWrite(QStringLiteral("Percorsi"), QStringLiteral("Archivio_BASE"), choice.location, session_.IniFile);
    return true;
}

// An exception while reading the accounts or checking the login is reported and counts as a failed
// login.
bool Session::DoLogin() {
    try {
        LoginForm form(*app_, UserFromCommandLine(env_.arguments));
        bool maintenance = false;
        bool ok = host_.runLogin(form, maintenance);
        session_.MaintenanceMode = maintenance;
        // An administrator without a password sets one before anything opens.
        while (ok && form.mustSetPassword()) {
            // An empty password is refused by setPassword and the flag stays on, so the question
            // comes again. Cancelling ends the login, even though confirm had already accepted it.
            const std::optional<QString> password = host_.askNewPassword(session_.UserName);
            if (!password) ok = false;
            else form.setPassword(*password);
        }
        return ok;
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Login utente"));
        return false;
    }
}

// True only when the company's connection is open and its schema version is the one this program
// expects.
bool Session::openCompany() {
    cApplication& app = *app_;
    try {
        const db::ConnectionSettings settings = app.serverPasswords().settingsFor(app.DBAzienda);
        // Only a demonstration company's database is created when missing; any other goes on to
        // cnnOpen as it is. The code is put in capitals because the seeding compares it exactly:
        // "demo" would otherwise get the wrong name.
        if (IsDemoCompany(session_.IDAzienda) && !DatabaseExists(settings))
            CreateDemoCompanyArchive(settings, session_.IDAzienda.toUpper());
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Apertura archivio azienda"));
        return false;
    }
    if (!app.cnnOpen()) return false;
    // An archive of another schema version is never worked on: the updater
    // brings it to this program's, and a newer one needs a newer program.
    const int version = db::ReadSchemaVersion(*app.cnn);
    const int expected = schema::CompanyCatalogue().version;
    if (version == expected) return true;
    // Closed before the message, so that a refused archive is not left open. If 12 were expected,
    // an archive at 11 would call for the updater and one at 13 for a newer program.
    app.cnnClose();
    ShowMessage(version < expected
                    ? QStringLiteral("L'archivio dell'azienda %1 deve essere aggiornato: eseguire il programma di "
                                     "aggiornamento.").arg(session_.IDAzienda)
                    : QStringLiteral("L'archivio dell'azienda %1 è stato aggiornato da una versione più recente del "
                                     "programma: installare la nuova versione.").arg(session_.IDAzienda),
                QStringLiteral("Apertura archivio azienda"), PromptIcon::Warning);
    return false;
}

// True means a session is ready, with a company open or in maintenance. False means a dialog or
// the login was given up.
bool Session::OpenArchives() {
    cApplication& app = *app_;
    session_.DebugMode = iniValue(QStringLiteral("GENERALE"), QStringLiteral("DEBUG")).toInt() != 0;
    if (session_.DebugMode) ShowMessage(QStringLiteral("MODALITA' DI DEBUG!"));

    // Repeats until the base archive opens or the user abandons the dialog; the login needs this
    // connection to read the accounts.
    while (!app.cnnbOpen()) {
        if (!LocateBaseArchive(1)) return false;
    }
    app.cnnb->setCatalogue(&schema::BaseCatalogue());

    for (;;) {
        if (!DoLogin()) {
            app.cnnbClose();
            return false;
        }
        // Reset at each login, since it is set again only once a company is open. A maintenance
        // session, or a company whose opening failed, must not keep the value of the previous one.
        session_.RightsFromCompany = false;
        // Maintenance works without a company, so its connection is not opened and the setup below
        // is skipped.
        if (session_.MaintenanceMode) {
            app.ShowSessionInfo();
            break;
        }
        app.AppMsg(QStringLiteral("Apertura archivi in corso..."));
        if (openCompany()) break;
        if (!LocateBaseArchive(1)) return false;
    }

    if (!session_.MaintenanceMode) {
        app.cnn->setCatalogue(&schema::CompanyCatalogue());
        // The prints' and runs' work tables: on SQLite they live in this session's own work database.
        db::CreateSessionWorkTables(*app.cnn, schema::CompanyCatalogue());
        session_.RightsFromCompany = CompanyHoldsRights(*app.cnn);
        app.CaricaContesto();
        InstallReports(session_.ReportsPath);
        app.ShowSessionInfo();
        // This and the services below hold plain pointers to the company connection, which app
        // still owns. CloseConnections must withdraw them before that connection goes.
        db::SetLookupConnection(app.cnn.get());
        SetSessionServices({app.cnn.get(), session_.DesAzienda, session_.UserName,
                            [&app](const QString& key, const QString& item) { return app.GetSetting(key, item); },
                            [&app](const QString& key, const QString& item, const QString& value) {
                                app.SaveSetting(key, item, value);
                            },
                            [&app](const QString& text) { app.AppMsg(text); },
                            [&app](const QString& key) { app.Exec(key); },
                            [&app](const QString& text) { app.Hint(text); }});
        InstallLookupWindows();
        // The host is told once the lookup connection and services are in place, so its windows
        // can use them, but before the company's opening steps run.
        host_.companyOpened();

        LoadSessionPrinter(session_);
        // Starts again from the defaults, so a font chosen for the previous company does not carry
        // over when the new one has none.
        session_.FontName = QStringLiteral("Arial");
        session_.FontSize = 8;
        const QString font = app.GetSetting(QStringLiteral("Settings"), QStringLiteral("FontName"));
        if (!font.isEmpty()) session_.FontName = font;
        const double size = app.GetSetting(QStringLiteral("Settings"), QStringLiteral("FontSize")).toDouble();
        if (size > 0) session_.FontSize = size;
        app.AppMsg(QStringLiteral("Attendere..."));
        // Lets the waiting text be drawn before the opening steps keep the event loop busy.
        QApplication::processEvents();
        companySteps_.runOpen(app);
    } else {
        host_.maintenanceOpened();
    }
    TellNewFeatures(*app.cnnb, session_.UserProfile);
    app.AppMsg(QString());
    app.PrtMsg();
    // When a first company has been made, the session restarts and this function is entered again
    // through RestartSession, so the user can log in to it.
    if (!session_.MaintenanceMode && offerFirstCompany()) return RestartSession();
    return true;
}

bool Session::offerFirstCompany() {
    // Offered to a user who may create companies, once a session: a wizard left
    // without a company is not offered again at the next log-on or company change.
    if (firstCompanyDeclined_ || !host::MayAdminister(kArchivesKey)) return false;
    // If the list cannot be read, the error is reported and no offer is made. The declined flag is
    // not touched, so the offer can still come at the next log-on.
    try {
        if (!OnlyDemoCompanies(*app_->cnnb)) return false;
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Apertura archivi"));
        return false;
    }
    const bool made = host_.runFirstCompany();
    firstCompanyDeclined_ = !made;
    return made;
}

// The lookup connection and the services are withdrawn first, because they point to the company
// connection closed right after.
void Session::CloseConnections() {
    db::SetLookupConnection(nullptr);
    SetSessionServices({});
    app_->cnnClose();
    app_->cnnbClose();
}

// If a window refuses to close, nothing is torn down and the result is true: the present session
// simply goes on. After that point the old session is gone, and false means no new one was opened.
bool Session::RestartSession() {
    if (!host_.closeChildWindows()) return true;
    companySteps_.runClose(*app_);
    host_.sessionClosed();
    CloseConnections();
    return OpenArchives();
}

// True means the program may end. With ask false the question is skipped, but an open window can
// still refuse.
bool Session::AppQuit(bool ask) {
    if (session_.Quitting) return true;
    if (ask && !AskYesNo(QStringLiteral("Si desidera uscire dal programma?"), QStringLiteral("Conferma uscita")))
        return false;
    // Set before the windows close, so that a second call arriving meanwhile returns at once
    // instead of asking and closing again. It is taken back if a window refuses, or later attempts
    // to quit would skip the closing steps.
    session_.Quitting = true;
    if (!host_.closeChildWindows()) {
        session_.Quitting = false;
        return false;
    }
    companySteps_.runClose(*app_);
    host_.sessionClosed();
    CloseConnections();
    return true;
}

}  // namespace velmarp
