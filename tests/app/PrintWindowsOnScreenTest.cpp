// On a real X display (the test command runs the "OnScreen" cases under
// Xvfb, elsewhere they are skipped): in the document print window Enter moves
// to the next field, and a refused code keeps the focus after its message.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "ProgramSession.h"
#include "prints/frmPrtDoc.h"
#include "support/EventWait.h"

namespace velmarp::test {
namespace {

class PrintWindowsOnScreen : public ProgramSession {
protected:
    // Waits until the widget holds the focus (or a few seconds passed).
    bool focused(QWidget* widget) {
        return WaitUntil([widget] { return QApplication::focusWidget() == widget; });
    }
    void press(QWidget* widget, Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        QApplication::processEvents();
    }
};

TEST_P(PrintWindowsOnScreen, EnterMovesOnAndARefusedTypeKeepsTheFocus) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    window_.show();
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("vendite\\docprt")));
    QApplication::processEvents();
    auto* w = qobject_cast<reports::frmPrtDoc*>(window_.mdiArea()->subWindowList().last()->widget());
    ASSERT_TRUE(w);
    window_.activateWindow();
    QWidget* type = w->control(QStringLiteral("txt(0)"));
    type->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(focused(type));

    qobject_cast<QLineEdit*>(type)->setText(QStringLiteral("nope"));
    const qsizetype shown = prompter_.shown.size();
    press(type, Qt::Key_Return);
    EXPECT_EQ(prompter_.since(shown).size(), 1) << "the code is not in the archive";
    EXPECT_TRUE(focused(type));

    qobject_cast<QLineEdit*>(type)->setText(QStringLiteral("nota"));
    press(type, Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([type] { return QApplication::focusWidget() != type; })) << "Enter moved on";
    EXPECT_EQ(w->text(QStringLiteral("txt(0)")), QStringLiteral("NOTA"));
    EXPECT_EQ(w->text(QStringLiteral("pnl(0)")), QStringLiteral("Notula"));
    EXPECT_EQ(prompter_.since(shown).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(SQLite, PrintWindowsOnScreen, ::testing::Values(db::Engine::SQLite), EngineTestName);

}  // namespace
}  // namespace velmarp::test
