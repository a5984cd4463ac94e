#pragma once
// The run of the program: start-up, the open-archives sequence (base
// database, login, company, context), log-off and change of company, quit.

#include <QLockFile>
#include <QString>
#include <QStringList>
#include <memory>

#include "app/cApplication.h"
#include "files/ProgramFolders.h"
#include "secrets/BaseDbPassword.h"
#include "session/AppSession.h"
#include "session/CompanySteps.h"

namespace velmarp {

class SessionHost;
struct ArchivesChoice;

struct StartupEnvironment {
    ProgramFolders folders;
    QString executableName;   // file name of the executable
    QStringList arguments;    // command line after the program
    QString version = QStringLiteral("2.6.0");
};

// The default base database's file name.
inline const QString kBaseArchiveFile = QStringLiteral("dbdibase.db");

class Session {
public:
    Session(StartupEnvironment env, SessionHost& host);
    ~Session();

    // Start-up up to the main window: names, defaults, the application object,
    // the base database located. False: the program ends.
    bool Main();
    // Base database, login, company and context. False: the program ends.
    bool OpenArchives();
    // Log-off and change of company: false when the program must end; a
    // child window refusing to close keeps the session as it was (true).
    bool RestartSession();
    // True when the program ends.
    bool AppQuit(bool ask);

    // Mode 0 asks only when the base database is missing, mode 1 always.
    bool LocateBaseArchive(int mode);

    cApplication& app() { return *app_; }
    // What the higher subsystems do at company open and close (registered by the program).
    CompanySteps& companySteps() { return companySteps_; }
    AppSession& session() { return session_; }
    const StartupEnvironment& environment() const { return env_; }

private:
    QString iniValue(const QString& section, const QString& key) const;
    void LoadLoginDefaults();
    bool DoLogin();
    bool openCompany();
    // A new base location confirmed in the dialog written to the INI, with
    // its server's password when it moves to another server; false, after
    // telling the user, when it may not be changed.
    bool saveBaseLocation(const ArchivesChoice& choice);
    // While only the demonstration companies exist, to a user who may create
    // companies: true once a company was created or imported.
    bool offerFirstCompany();
    void CloseConnections();

    StartupEnvironment env_;
    SessionHost& host_;
    CompanySteps companySteps_;
    AppSession session_;
    std::unique_ptr<cApplication> app_;
    std::unique_ptr<QLockFile> instanceLock_;
    bool firstCompanyDeclined_ = false;  // the wizard was left without a company
};

}  // namespace velmarp
