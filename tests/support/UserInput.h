#pragma once
// The mouse as a user moves it: clicks delivered as the window system
// delivers them, so the press gives the focus by the widget's own policy and
// the widget's own handlers run, never a call into the window's functions.

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QSpontaneKeyEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>

namespace velmarp::test {

// A click of `button` at `at` in the widget's coordinates (its centre when
// `at` is null). A click on a window in the background first brings it
// forward, as the window manager does (an X display without one does not).
inline void ClickAt(QWidget* widget, QPoint at = {}, Qt::MouseButton button = Qt::LeftButton) {
    if (at.isNull()) at = widget->rect().center();
    QWidget* window = widget->window();
    QWidget* modal = QApplication::activeModalWidget();
    if (window != QApplication::activeWindow() && (!modal || modal == window)) {
        window->activateWindow();
        QElapsedTimer waited;
        waited.start();
        while (QApplication::activeWindow() != window && waited.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The pointer comes over the point first: title-bar buttons act on the part the pointer is over.
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&move);
    QApplication::instance()->notify(widget, &move);
    QTest::mouseClick(widget, button, Qt::NoModifier, at);
    QApplication::processEvents();
}

// A click on the close button of a child window's frame, where its style
// draws it; false when the frame shows none.
inline bool ClickCloseButton(QMdiSubWindow* frame) {
    QStyleOptionTitleBar bar;
    bar.initFrom(frame);
    bar.subControls = QStyle::SC_All;
    bar.titleBarFlags = frame->windowFlags();
    bar.titleBarState = frame->windowState();
    bar.text = frame->windowTitle();
    bar.rect = QRect(0, 0, frame->width(), frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, frame));
    const QRect close = frame->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarCloseButton, frame);
    if (close.isEmpty()) return false;
    ClickAt(frame, close.center());
    return true;
}

// A click on the cell of a list or grid, scrolled into sight first, as the user scrolls to it.
inline void ClickCell(QAbstractItemView* view, const QModelIndex& index, Qt::MouseButton button = Qt::LeftButton) {
    view->scrollTo(index);
    ClickAt(view->viewport(), view->visualRect(index).center(), button);
}

// A click of the right button on the cell, then the menu request the window
// system sends after a right press.
inline void RightClickCell(QAbstractItemView* view, const QModelIndex& index) {
    ClickCell(view, index, Qt::RightButton);
    const QPoint at = view->visualRect(index).center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &menu);
    QApplication::processEvents();
}

}  // namespace velmarp::test
