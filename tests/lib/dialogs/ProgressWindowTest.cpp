/*
 * Checks the shared progress window, a set of form helpers and a frame that borrows a widget from
 * another parent. ShowMessageWindow opens the window, updates it on later calls and closes it when
 * called with 0, while MessageWindow returns the current window or null. As the window is shared,
 * a test that opens it must close it again, or the next one would start with it open.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTreeWidget>

#include "dialogs/FormHelpers.h"
#include "dialogs/frmMessage.h"
#include "dialogs/frmVoid.h"

using namespace velmarp;

TEST(ShowMessageWindow, ProgressIsCappedAndEscCancelsWhenAllowed) {
    double value = 0;
    ShowMessageWindow(4, "Fatturazione", "Elaborazione...", value, true);
    frmMessage* window = MessageWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Fatturazione (premere ESC per interrompere)");
    EXPECT_TRUE(window->progressBar()->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    value = 150;
    ShowMessageWindow(5, "", "Riga 1", value);
    // The progress goes in by reference, and the cap at 100 is written back to the caller's
    // variable.
    EXPECT_EQ(value, 100);
    EXPECT_EQ(window->progressBar()->value(), 100);
    const int redraws = window->labelRedraws();
    ShowMessageWindow(3, "", "Riga 1");
    EXPECT_EQ(window->labelRedraws(), redraws);  // same message: no redraw
    EXPECT_FALSE(MessageWindowCancelPressed());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the flag can be read on the next line.
    QCoreApplication::sendEvent(window, &esc);
    EXPECT_TRUE(MessageWindowCancelPressed());
    // Esc only records the request. The window stays until the running work notices the flag and
    // closes it.
    EXPECT_TRUE(window->isVisible());
    ShowMessageWindow(0);
    EXPECT_EQ(MessageWindow(), nullptr);
    // Closing clears the flag too, so an old Esc cannot cancel the next job.
    EXPECT_FALSE(MessageWindowCancelPressed());
}

TEST(ShowMessageWindow, EscIsIgnoredWhenCancellingIsNotAllowed) {
    ShowMessageWindow(2, "Fatturazione", "Attendere...", false);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(MessageWindow(), &esc);
    EXPECT_FALSE(MessageWindowCancelPressed());
    EXPECT_FALSE(MessageWindow()->progressBar()->isVisible());
    EXPECT_EQ(MessageWindow()->windowTitle(), "Fatturazione");
    ShowMessageWindow(0);
}

TEST(FormHelpers, TabsPagesTreesAndColumns) {
    QTabBar tabs;
    // The empty caption makes no tab but uses up its key, so the second tab gets K3. Without a key
    // list the tabs are numbered as they are made, and the same tab gets K2.
    FillTabs(tabs, "Uno||Tre", "1|2|3");
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(TabKey(tabs, 0), "K1");
    EXPECT_EQ(TabKey(tabs, 1), "K3");
    FillTabs(tabs, "Uno||Tre", "");
    EXPECT_EQ(TabKey(tabs, 1), "K2");
    tabs.setCurrentIndex(1);
    // Tab 1 is the last one, so the next is tab 0 again.
    NextTab(tabs);
    EXPECT_EQ(tabs.currentIndex(), 0);

    QWidget page1, page2;
    int current = 0;
    // The number in the key is the index in the page list; the null at index 0 lets the pages
    // count from 1.
    EXPECT_EQ(SwitchPageByKey("K2", current, {nullptr, &page1, &page2}), 2);
    EXPECT_EQ(current, 2);
    // Only the number before the bar picks the page.
    EXPECT_EQ(SwitchPageByTask("1|altro", current, {nullptr, &page1, &page2}), 1);
    EXPECT_TRUE(page2.isHidden());

    QTreeWidget tree;
    auto* top = new QTreeWidgetItem(&tree, {"a"});
    auto* child = new QTreeWidgetItem(top, {"b"});
    new QTreeWidgetItem(child, {"c"});
    child->setExpanded(true);
    // Level 1 opens the top item and also closes the child that was opened just before.
    ExpandTree(tree, 1);
    EXPECT_TRUE(top->isExpanded());
    EXPECT_FALSE(child->isExpanded());

    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({"Codice", "Descrizione"});
    EXPECT_EQ(GridColumnByCaption(model, "descrizione"), 1);
    EXPECT_EQ(GridColumnByCaption(model, "nessuna"), -1);
}

TEST(frmVoid, GivesTheGuestBackToItsOldParent) {
    QWidget oldParent;
    auto* guest = new QWidget(&oldParent);
    guest->setProperty("IsLoaded", false);
    {
        frmVoid frame;
        frame.setChild(guest);
        EXPECT_EQ(guest->parentWidget(), &frame);
        // Closing must hand the guest back before the frame is destroyed: a QWidget deletes its
        // children, and the guest would go with it.
        frame.close();
        EXPECT_EQ(frame.Child(), nullptr);
    }
    EXPECT_EQ(guest->parentWidget(), &oldParent);
}
