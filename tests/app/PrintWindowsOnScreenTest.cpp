// On a real X display (the test command runs the "OnScreen" cases under
// Xvfb, elsewhere they are skipped): in the document print window Enter moves
// to the next field, and a refused code keeps the focus after its message;
// Enter moves on in the withholding window and the collect dialog too.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "prints/frmPrtDoc.h"
#include "windows/frmServiziPag.h"
#include "withholding/frmMngF24.h"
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

// The withholding window and the collect dialog: Enter in a field moves to
// the next one; in the collect dialog the keypad's decimal key types ",".
TEST_P(PrintWindowsOnScreen, EnterMovesOnInTheWithholdingAndCollectWindows) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    window_.show();
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("contab\\modf24")));
    QApplication::processEvents();
    auto* f24 = qobject_cast<collections::frmMngF24*>(window_.mdiArea()->subWindowList().last()->widget());
    ASSERT_TRUE(f24);
    window_.activateWindow();
    QWidget* from = f24->control(QStringLiteral("txt(0)"));
    from->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(focused(from));
    press(from, Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([from] { return QApplication::focusWidget() != from; })) << "Enter moved on";

    const ConfigContabile& year = app().context();
    const documents::DocumentContext context{*app().cnn, QStringLiteral("Administrator"), QString(),
                                             QStringLiteral("EUR"), year.Esercizio};
    collections::frmServiziPag dialog(context, year, {QStringLiteral("000002"), QStringLiteral("PF"), QDate(2026, 6, 30),
                                                     Money::fromUnits(1000000)});
    dialog.show();
    dialog.activateWindow();
    auto* amount = qobject_cast<QLineEdit*>(dialog.control(QStringLiteral("txt(1)")));
    amount->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(focused(amount));
    amount->setText(QStringLiteral("12"));
    QKeyEvent keypad(QEvent::KeyPress, Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
    QApplication::sendEvent(amount, &keypad);
    EXPECT_EQ(amount->text(), QStringLiteral("12,"));
    amount->insert(QStringLiteral("5"));
    press(amount, Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([amount] { return QApplication::focusWidget() != amount; })) << "Enter moved on";
    EXPECT_EQ(amount->text(), QStringLiteral("12,50"));
    dialog.reject();
}

INSTANTIATE_TEST_SUITE_P(SQLite, PrintWindowsOnScreen, ::testing::Values(db::Engine::SQLite), EngineTestName);

}  // namespace
}  // namespace velmarp::test
