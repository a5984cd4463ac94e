#pragma once
// The session's global values, one instance for the whole run.

#include <QDate>
#include <QString>

namespace velmarp {

// The profile of the system's administrators, who hold every right.
inline const QString kAdministratorsProfile = QStringLiteral("Administrators");

struct AppSession {
    QString AppName = QStringLiteral("VELMARP");  // application name of the per-user settings store
    QString ExeName;     // executable name without extension, upper-cased, one leading "_" removed
    QString AppTitle;    // program title, a blank and the version
    QString UserName;    // account code; before the login the last user saved
    QString UserProfile; // empty when the account's profile is not found
    QString IDPC;        // workstation identifier
    QString IniFile;     // full path of the INI file
    QString IDAzienda;   // code of the open company; before the login the last one saved
    QString DesAzienda;  // name of the open company
    QString ReportsPath;
    QString FontName = QStringLiteral("Arial");
    double FontSize = 8;
    bool MaintenanceMode = false;
    QString TempDir;
    QString CodCustom;
    QDate WorkDate;
    QString PrinterDeviceName;
    int PrinterCopies = 1;
    bool RightsFromCompany = false;
    // The chart-of-accounts list of the session (leaf accounts and the two
    // control accounts), built at every loading of the company context.
    QString AccountBrowseSql;

    // Module values kept beside the record.
    int ListKey = 119;  // F8
    bool DebugMode = false;
    bool Quitting = false;
    QString NextLoginCompany;
};

}  // namespace velmarp
