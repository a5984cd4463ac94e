#pragma once
// What the start-up sequence asks of the windows: the program's main window
// answers in the program, a script in tests.

#include <QString>
#include <optional>

namespace velmarp {

class LoginForm;

// What the installed-companies dialog confirmed: the base database's
// location and, for a server other than the one the held password belongs
// to, the password the user typed for it.
struct ArchivesChoice {
    QString location;
    std::optional<QString> serverPassword;
};

class SessionHost {
public:
    virtual ~SessionHost() = default;
    // Shows the login window until the user confirms a valid login (true) or cancels (false).
    virtual bool runLogin(LoginForm& form, bool& maintenance) = 0;
    // Asks the logged-in user for a new password (an administrator still
    // without one); nothing when the user gives up, which ends the login.
    virtual std::optional<QString> askNewPassword(const QString& user) { return std::nullopt; }
    // The installed-companies dialog, opened on `choice.location`: true with
    // the confirmed choice, false when left.
    virtual bool runArchivesDialog(int mode, ArchivesChoice& choice) = 0;
    // Closes the child windows one by one; false when one refuses.
    virtual bool closeChildWindows() = 0;
    // Seams of the company opening that the main window fills (menus, task
    // panel, extensions, report and e-invoice objects); nothing by default.
    virtual void companyOpened() {}
    // The company wizard (and company window) offered while only the
    // demonstration companies exist: true when a company was created or imported.
    virtual bool runFirstCompany() { return false; }
    // A maintenance session opened only the base database.
    virtual void maintenanceOpened() {}
    virtual void sessionClosed() {}
};

}  // namespace velmarp
