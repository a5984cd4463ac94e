// Every window the menus open, on a real X display of 1366x768 (the test
// command runs it under Xvfb on both engines; elsewhere it is skipped): each
// opened by its menu key on the demonstration company lies within the
// screen, and no column of its grids cuts a value of the first rows.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QTimer>

#include "ProgramSession.h"
#include "mainwindow/frmMain.h"
#include "menus/CommandBar.h"
#include "support/CutCells.h"
#include "support/EventWait.h"

namespace velmarp::test {
namespace {

const QRect kScreen(0, 0, 1366, 768);

// Keys that end the session or only act on the windows already open.
bool OpensAWindow(const QString& key) {
    static const QStringList others = {"app\\quit", "app\\logoff", "tools\\cambia_azienda", "app\\contact",
                                       "app\\contacticon"};
    return !others.contains(key) && !key.startsWith(QLatin1String("window\\"));
}

// Every command key the menus and toolbar offer.
QStringList MenuKeys(CommandBar& bar) {
    QStringList keys;
    for (int b = 0; b < bar.bandCount(); ++b) {
        CommandBand& band = bar.bandAt(b);
        for (int t = 0; t < band.toolCount(); ++t) {
            const CommandTool& tool = band.toolAt(t);
            const QString key = tool.name.toLower();
            if (tool.visible && key.contains(QLatin1Char('\\')) && OpensAWindow(key)) keys << key;
        }
    }
    keys.removeDuplicates();
    return keys;
}

// What the user does not see of the window: the part off the screen, the values its grids cut.
QStringList Unseen(QWidget* window) {
    QStringList unseen;
    const QRect placed(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect frame = window->isWindow() ? window->frameGeometry() : placed;
    if (!kScreen.contains(frame))
        unseen << QStringLiteral("at %1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    for (QTableView* grid : window->findChildren<QTableView*>()) {
        if (!grid->isVisible()) continue;
        const QStringList cut = CutCells(grid, 5);
        if (!cut.isEmpty()) unseen << grid->objectName() + QStringLiteral(" cuts ") + cut.join(QStringLiteral(" | "));
    }
    return unseen;
}

class WindowsFitOnScreen : public ProgramSession {};

TEST_P(WindowsFitOnScreen, EveryMenuWindowLiesWithinTheScreenAndShowsItsValues) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    loginToProfessionalDemo();
    ASSERT_TRUE(ShowActive(window_));
    const QStringList keys = MenuKeys(window_.commandBar());
    ASSERT_GT(keys.size(), 30);
    QStringList faults;
    for (const QString& key : keys) {
        QSet<QWidget*> seen;
        auto look = [&](QWidget* window) {
            if (seen.contains(window)) return;
            seen.insert(window);
            const QStringList unseen = Unseen(window);
            if (!unseen.isEmpty())
                faults << key + QStringLiteral(" \"") + window->windowTitle() + QStringLiteral("\": ") +
                              unseen.join(QStringLiteral("; "));
        };
        // A modal window is looked at once shown, then closed as Esc would.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            look(modal);
            modal->close();
        });
        poll.start(50);
        dispatcher().RunCommand(key);
        Settle();
        poll.stop();
        for (QMdiSubWindow* frame : window_.mdiArea()->subWindowList()) {
            look(frame);
            frame->close();
        }
        Settle();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
}

VELMARP_ON_BOTH_ENGINES(WindowsFitOnScreen);

}  // namespace
}  // namespace velmarp::test
