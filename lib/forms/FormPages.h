#pragma once
// The pages of a data window: a side list whose items choose a page of a
// stack, the title band that shows the chosen item, and pages that scroll
// inside the window, so a tall page never pushes the window's command buttons
// off the screen. Item keys are "@" and the page number.

#include <QMap>
#include <QObject>
#include <QString>


class QLabel;
class QListWidget;
class QScrollArea;
class QStackedWidget;
class QWidget;

namespace velmarp::forms {

class FormPages : public QObject {
    Q_OBJECT
public:
    explicit FormPages(QWidget* window);

    // The band at the top of the window; it shows the caption, then the chosen item's text.
    QWidget* titleBand(const QString& caption);
    QListWidget* sideList();
    QStackedWidget* stack();
    // The page of that number ("Frame<n>"), created on first use inside its scroll area.
    QWidget* page(int number);
    void addItem(int number, const QString& text);
    bool isEmpty() const;

    // Shows the page of the item at that row; the next item wraps to the first.
    void showItem(int row);
    void showNext();
    // Shows the page of that number (created when new), whether or not the side list names it.
    void showPage(int number);
    int shownPage() const { return shownPage_; }

private:
    QWidget* window_;
    QLabel* title_ = nullptr;
    QListWidget* list_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QMap<int, QWidget*> pages_;
    QMap<int, QScrollArea*> scrolls_;
    int shownPage_ = -1;
};

// A widget scrolling inside its own area, for a window part taller than the screen.
QScrollArea* Scrolling(QWidget* content, QWidget* parent);

}  // namespace velmarp::forms
