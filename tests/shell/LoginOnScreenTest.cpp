// The login window: each company listed by its code and name; and on a real
// X display (the test command runs the "OnScreen" case under Xvfb, elsewhere
// it is skipped) it opens with the focus on the password of the proposed
// user, is drawn, and a confirmation with the Administrator's empty password
// is accepted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>
#include <memory>

#include "files/IniAccess.h"
#include "forms/KeyString.h"
#include "session/LoginForm.h"
#include "session/Session.h"
#include "session/SessionHost.h"
#include "session/frmLogin.h"
#include "support/EventWait.h"
#include "support/ScriptedPrompter.h"

namespace velmarp {
namespace {

class NoWindowsHost : public SessionHost {
public:
    bool runLogin(LoginForm&, bool&) override { return false; }
    bool runArchivesDialog(int, ArchivesChoice&) override { return false; }
    bool closeChildWindows() override { return true; }
};

// A click of the left button in the middle of the button.
void Click(QWidget* button) {
    const QPointF at = button->rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &event);
    }
}

// A first start's session on a temporary installation, its base archive open.
class LoginWindow : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("config"));
        QDir().mkpath(dir.filePath("program"));
        IniWrite("GENERALE", "IDPC", "PCTEST", dir.filePath("program/VELMARP.INI"));
        prompter.answer(PromptAnswer::Ok);  // the workstation box of a first start
        session = std::make_unique<Session>(
            StartupEnvironment{ProgramFolders(dir.filePath("program"), "_velmarp", dir.filePath("config"),
                                              dir.filePath("data"), true),
                               "_velmarp", {}},
            host);
        ASSERT_TRUE(session->Main());
        ASSERT_TRUE(session->app().cnnbOpen());
    }
    void TearDown() override {
        if (session) session->app().cnnbClose();
    }

    QTemporaryDir dir;
    test::ScriptedPrompter prompter;
    NoWindowsHost host;
    std::unique_ptr<Session> session;
};

// What the README says a first start creates: the INI file and the base
// database listing both demonstration companies, whose databases come at
// their first login.
TEST_F(LoginWindow, FirstStartListsEachCompanyByItsCodeAndName) {
    const QDir program(dir.filePath("program"));
    EXPECT_TRUE(program.exists("VELMARP.INI"));
    EXPECT_TRUE(program.exists("dbdibase.db"));
    EXPECT_FALSE(program.exists("DEMO.db"));
    EXPECT_FALSE(program.exists("DEMO_P.db"));

    LoginForm form(session->app(), QString());
    frmLogin login(form);
    auto* companies = login.findChild<QComboBox*>("cboDitte");
    ASSERT_NE(companies, nullptr);
    QStringList codes;
    for (int i = 0; i < companies->count(); ++i) {
        codes << companies->itemData(i).toString();
        EXPECT_TRUE(companies->itemText(i).startsWith(codes.back() + " - ")) << companies->itemText(i).toStdString();
    }
    codes.sort();
    EXPECT_EQ(codes, (QStringList{"DEMO", "DEMO_P"}));
}

TEST_F(LoginWindow, FocusDrawingAndConfirmationOnScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    LoginForm form(session->app(), QString());
    frmLogin login(form);
    login.show();
    login.activateWindow();
    ASSERT_TRUE(test::WaitUntil([&] { return login.windowHandle() && login.windowHandle()->isExposed(); }));
    ASSERT_TRUE(test::WaitUntil([&] { return QApplication::focusWidget() != nullptr; }));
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

    // A wrong password, confirmed with the mouse: after the message it is
    // selected, so what the user types next replaces it.
    auto* password = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(password, nullptr);
    forms::SendKeyString("sbagliata");
    prompter.answer(PromptAnswer::Ok);
    Click(ok);
    EXPECT_EQ(prompter.asked().back().text,
              "Utente non esistente o password non valida! Verificare i dati di accesso.");
    ASSERT_TRUE(test::WaitUntil([&] { return QApplication::focusWidget() == password; }));
    EXPECT_EQ(password->selectedText(), "sbagliata");
    forms::SendKeyString("x");
    EXPECT_EQ(password->text(), "x");
    forms::SendKeyString("{BACKSPACE}");

    Click(ok);
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(session->session().UserName, "Administrator");
}

}  // namespace
}  // namespace velmarp
