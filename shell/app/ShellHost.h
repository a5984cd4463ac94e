#pragma once
// The session's windows in the program: the login window, the
// installed-companies dialog, the main window (menus, toolbar, task panel,
// address-book pane, status bar, caption) and its close request turned into
// the confirmed quit. It owns the command dispatcher, on which the shell
// registers its own commands and app/ those of the other subsystems, and the
// extension components of the open company.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <memory>

#include "app/ExtensionApplicationAdapter.h"
#include "app/StatusSink.h"
#include "dispatch/Dispatcher.h"
#include "extensions/Extensions.h"
#include "session/SessionHost.h"

class QPrinter;

namespace velmarp {

class frmAzienda;
class frmMain;
class frmOptions;
class frmVoid;
class Session;
struct MaintenanceEnvironment;

class ShellHost : public QObject, public SessionHost, public StatusSink {
    Q_OBJECT
public:
    explicit ShellHost(frmMain& window);
    ~ShellHost() override;
    // Binds the session and registers the shell's commands.
    void attach(Session& session);

    bool runLogin(LoginForm& form, bool& maintenance) override;
    std::optional<QString> askNewPassword(const QString& user) override;
    bool runArchivesDialog(int mode, ArchivesChoice& choice) override;
    bool closeChildWindows() override;
    bool runFirstCompany() override;
    void companyOpened() override;
    void maintenanceOpened() override;
    void sessionClosed() override;

    void setStatusPanel(int panel, const QString& text) override;
    void setCaption(const QString& caption) override;
    void setHint(const QString& text) override;

    Dispatcher& dispatcher() { return dispatcher_; }
    Extensions& extensions() { return *extensions_; }
    frmMain& window() { return window_; }

    // Log-off or change of company from the menu: ends the program when the new login is cancelled.
    void restart();
    // Menu bar, toolbar, documents submenu, memo button, search box and task
    // panel for the session's profile: whenever the menus are built from the
    // rights, the task panel is built from the same rights.
    void buildMenus();
    // The address-book search: the pane opens with the parties whose name contains the text.
    void searchContacts(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void registerShellCommands();
    void registerMaintenanceCommands();
    void registerAdministrationCommands();
    void registerWindowCommands();
    // The application object's members carried out by the main window's children.
    void connectDispatcher(cApplication& app);
    void registerWindowMembers();
    // The members that hand an extension component the program's windows.
    void registerExtensionMembers();
    // ShowCommonDialog: {0 and the chosen file, or 32755 when cancelled, and the name given}.
    QVariant showCommonDialog(int type, const QString& title, const QString& fileName, const QString& defaultExt,
                              const QString& initPath);
    // GetPrinter: the printer object set to the session's printer.
    QVariant sessionPrinter();
    // GuestFormLoad: a new frame, shown as a child window, hosting the guest.
    QVariant hostGuestForm(QWidget* guest);
    // MDIChildUnload: the child detached, the frame named by its ParentForm closed.
    QVariant unloadChildForm(QWidget* child);
    // The company window, on its notes (memo) or on a side-list item (>= 0).
    void openCompanyWindow(bool memo, int sideItem);
    // The company parameters on the pages listed (empty: all).
    void openOptionsWindow(const QString& pages);
    // A saved view by its name, or a statement with its title.
    void openViewer(const QString& name, const QString& title, const QString& sql);
    // The task panel with the entries the session's profile may open.
    void buildTaskPanel();
    // The memo button after the company's notes changed.
    void refreshMemoButton();
    MaintenanceEnvironment maintenanceEnvironment();
    QStringList rightsOf(const QString& key);

    frmMain& window_;
    Session* session_ = nullptr;
    Dispatcher dispatcher_;
    ExtensionApplicationAdapter extensionApp_;
    std::unique_ptr<Extensions> extensions_;
    QPointer<frmAzienda> companyWindow_;
    QPointer<frmOptions> optionsWindow_;
    QPointer<QWidget> newYearWindow_;
    QPointer<QWidget> yearChangeWindow_;
    std::unique_ptr<QPrinter> printer_;
    QList<QPointer<frmVoid>> guestFrames_;  // the frames hosting extension windows
};

}  // namespace velmarp
