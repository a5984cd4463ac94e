#pragma once
// The session's windows in the program: the login window, the
// installed-companies dialog, the main window's status bar and caption, and
// its close request turned into the confirmed quit.

#include <QLabel>
#include <QObject>
#include <QPointer>

#include "app/StatusSink.h"
#include "session/SessionHost.h"

namespace velmarp {

class frmMain;
class Session;

class ShellHost : public QObject, public SessionHost, public StatusSink {
    Q_OBJECT
public:
    explicit ShellHost(frmMain& window);
    void attach(Session& session);

    bool runLogin(LoginForm& form, bool& maintenance) override;
    bool runArchivesDialog(int mode, QString& baseLocation) override;
    bool closeChildWindows() override;
    bool runFirstCompany() override;

    void setStatusPanel(int panel, const QString& text) override;
    void setCaption(const QString& caption) override;
    void setHint(const QString& text) override;

    // Log-off or change of company from the menu: ends the program when the new login is cancelled.
    void restart();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    frmMain& window_;
    Session* session_ = nullptr;
    QLabel* panels_[3];
};

}  // namespace velmarp
