#pragma once
// Helpers of the data-window tests: a window shown and active on the
// offscreen screen (so that focus moves as on a desktop), a fixed today and
// a zoom window of the test's own.

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "forms/ZoomEditor.h"

namespace velmarp::test {

inline void ShowActive(QWidget* window) {
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

// A shown, active window with two text boxes, txt(0) and txt(1), the focus on the first.
struct TwoFieldWindow {
    TwoFieldWindow() {
        auto* layout = new QVBoxLayout(&window);
        first = new QLineEdit(&window);
        second = new QLineEdit(&window);
        first->setObjectName("txt(0)");
        second->setObjectName("txt(1)");
        layout->addWidget(first);
        layout->addWidget(second);
        ShowActive(&window);
        first->setFocus();
    }
    QWidget window;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
};

// Today is 15 March 2026 while the object lives.
class FixedToday {
public:
    FixedToday() : clock_(LocalDateTime(QDate(2026, 3, 15), QTime(10, 0))) { SetClock(&clock_); }
    ~FixedToday() { SetClock(nullptr); }

private:
    FixedClock clock_;
};

// A zoom window that shows nothing: it records the texts it was given and
// answers `answer` (nothing: cancelled).
class ZoomStub : public forms::ZoomEditor {
public:
    std::optional<QString> edit(const QString& text) override {
        shown << text;
        return answer;
    }
    QStringList shown;
    std::optional<QString> answer;
};

}  // namespace velmarp::test
