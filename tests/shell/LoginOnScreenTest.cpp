// The login window on a real X display (the test command runs this group
// under Xvfb): it opens with the focus on the password of the proposed user,
// is drawn, and a confirmation with the Administrator's empty password is
// accepted. Elsewhere the group is skipped.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>

#include "files/IniAccess.h"
#include "session/LoginForm.h"
#include "session/Session.h"
#include "session/SessionHost.h"
#include "session/frmLogin.h"
#include "support/ScriptedPrompter.h"

namespace velmarp {
namespace {

class NoWindowsHost : public SessionHost {
public:
    bool runLogin(LoginForm&, bool&) override { return false; }
    bool runArchivesDialog(int, QString&) override { return false; }
    bool closeChildWindows() override { return true; }
};

bool waitUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    return condition();
}

TEST(LoginOnScreen, FocusDrawingAndConfirmation) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("config"));
    QDir().mkpath(dir.filePath("program"));
    IniWrite("GENERALE", "IDPC", "PCTEST", dir.filePath("program/VELMARP.INI"));
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);  // the workstation box of a first start
    NoWindowsHost host;
    Session session(StartupEnvironment{ProgramFolders(dir.filePath("program"), "_velmarp", dir.filePath("config"),
                                                      dir.filePath("data"), true),
                                       "_velmarp", {}},
                    host);
    ASSERT_TRUE(session.Main());
    ASSERT_TRUE(session.app().cnnbOpen());

    LoginForm form(session.app(), QString());
    frmLogin login(form);
    login.show();
    login.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return login.windowHandle() && login.windowHandle()->isExposed(); }));
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "txtPassword");

    // Drawn: a picture of the window with text on it, kept beside the test results.
    const QImage shot = login.grab().toImage();
    QDir().mkpath(QDir::current().filePath("screenshots"));
    shot.save(QDir::current().filePath("screenshots/login.png"));
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3) colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 10);

    QPushButton* ok = nullptr;
    for (QPushButton* b : login.findChildren<QPushButton*>())
        if (b->text() == "OK") ok = b;
    ASSERT_NE(ok, nullptr);
    ok->click();
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(session.session().UserName, "Administrator");
    session.app().cnnbClose();
}

}  // namespace
}  // namespace velmarp
