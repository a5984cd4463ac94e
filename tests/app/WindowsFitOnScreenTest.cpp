// Every window the menus open, on a real X display of 1366x768 (the test
// command runs it under Xvfb on both engines; elsewhere it is skipped): each
// opened by its menu key on the demonstration company lies within the
// screen, no column of its grids cuts a value of the first rows, and its
// lists neither scroll while the window could grow nor sit in a window
// smaller than the standard one.

#include <QApplication>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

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

// The standard size of a data window that shows lists.
const QSize kListWindow(796, 482);

// What the user does not see of the window: the part off the screen, the
// values its grids cut, and, while the window had `room` to grow, the columns
// left to the side and the rows left below. A data window of lists opens at
// least at the standard size.
QStringList Unseen(QWidget* window, const QSize& room) {
    QStringList unseen;
    const QRect placed(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QRect frame = window->isWindow() ? window->frameGeometry() : placed;
    const auto size = [](const QSize& s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); };
    if (!kScreen.contains(frame)) unseen << QStringLiteral("at %1,%2 ").arg(frame.x()).arg(frame.y()) + size(frame.size());
    const bool narrower = room.width() - frame.width() > 40, shorter = room.height() - frame.height() > 40;
    bool lists = false;
    for (QAbstractItemView* list : window->findChildren<QAbstractItemView*>())
        lists = lists || ((qobject_cast<QTableView*>(list) || qobject_cast<QTreeView*>(list)) && list->isVisible());
    const QSize least = kListWindow.boundedTo(room);
    if (lists && !window->isWindow() && (frame.width() < least.width() || frame.height() < least.height()))
        unseen << QStringLiteral("a window of lists at ") + size(frame.size()) + QStringLiteral(" in ") + size(room);
    for (QTableView* grid : window->findChildren<QTableView*>()) {
        if (!grid->isVisible()) continue;
        const QStringList cut = CutCells(grid, 5);
        if (!cut.isEmpty()) unseen << grid->objectName() + QStringLiteral(" cuts ") + cut.join(QStringLiteral(" | "));
        if (grid->horizontalHeader()->length() > grid->viewport()->width() && narrower)
            unseen << grid->objectName() + QStringLiteral(" scrolls sideways in a window ") + size(frame.size()) +
                          QStringLiteral(" of ") + size(room);
        if (grid->verticalScrollBar()->isVisible() && shorter)
            unseen << grid->objectName() + QStringLiteral(" scrolls down in a window ") + size(frame.size()) +
                          QStringLiteral(" of ") + size(room);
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
        auto look = [&](QWidget* window, const QSize& room) {
            if (seen.contains(window)) return;
            seen.insert(window);
            const QStringList unseen = Unseen(window, room);
            if (!unseen.isEmpty())
                faults << key + QStringLiteral(" \"") + window->windowTitle() + QStringLiteral("\": ") +
                              unseen.join(QStringLiteral("; "));
        };
        // A modal window is looked at once shown, then closed as Esc would.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible()) return;
            look(modal, kScreen.size());
            modal->close();
        });
        poll.start(50);
        dispatcher().RunCommand(key);
        Settle();
        poll.stop();
        for (QMdiSubWindow* frame : window_.mdiArea()->subWindowList()) {
            look(frame, window_.mdiArea()->viewport()->size());
            frame->close();
        }
        Settle();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QStringLiteral("\n")).toStdString();
}

VELMARP_ON_BOTH_ENGINES(WindowsFitOnScreen);

}  // namespace
}  // namespace velmarp::test
