#include "forms/FormPages.h"

#include <QFrame>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>

#include <algorithm>

#include "dialogs/GradientBand.h"
#include "forms/DataForm.h"
#include "forms/FormKeys.h"

namespace velmarp::forms {

namespace {

int PageNumberOf(const QListWidgetItem* item) { return item->data(Qt::UserRole).toString().mid(1).toInt(); }

// Enter on the side list moves on as Tab does, as in the window's fields.
class EnterMovesOn : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* list = qobject_cast<QWidget*>(watched);
        return list && event->type() == QEvent::KeyPress && ApplyFieldKeys(list, static_cast<QKeyEvent*>(event));
    }
};

}  // namespace

FormPages::FormPages(QWidget* window) : QObject(window), window_(window) {}

QWidget* FormPages::titleBand(const QString& caption) {
    auto* band = new GradientBand(window_);
    auto* layout = new QHBoxLayout(band);
    title_ = new QLabel(QLatin1Char(' ') + caption, band);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    title_->setStyleSheet(QStringLiteral("color: white"));
    layout->addWidget(title_);
    return band;
}

QListWidget* FormPages::sideList() {
    if (!list_) {
        list_ = new QListWidget(window_);
        list_->setObjectName(QStringLiteral("lvw"));
        connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { showItem(list_->row(item)); });
        // The arrow keys move the list's current item: the page follows it.
        connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
            QListWidgetItem* item = list_->item(row);
            if (item && PageNumberOf(item) != shownPage_) showItem(row);
        });
        list_->installEventFilter(new EnterMovesOn(list_));
    }
    return list_;
}

QStackedWidget* FormPages::stack() {
    if (!stack_) stack_ = new QStackedWidget(window_);
    return stack_;
}

QWidget* FormPages::page(int number) {
    if (!pages_.contains(number)) {
        auto* w = new QWidget;
        w->setObjectName(QStringLiteral("Frame%1").arg(number));
        QScrollArea* scroll = Scrolling(w, stack());
        // The page's fields take the focus, never the area that scrolls them: Tab and Enter go to the first.
        scroll->setFocusPolicy(Qt::NoFocus);
        pages_.insert(number, w);
        scrolls_.insert(number, scroll);
        stack()->addWidget(scroll);
    }
    return pages_.value(number);
}

void FormPages::addItem(int number, const QString& text) {
    auto* item = new QListWidgetItem(text, sideList());
    item->setData(Qt::UserRole, QStringLiteral("@%1").arg(number));
    item->setToolTip(text);
    list_->setMinimumWidth(list_->sizeHintForColumn(0) + 2 * list_->frameWidth() + 8);
}

bool FormPages::isEmpty() const { return !list_ || list_->count() == 0; }

void FormPages::showItem(int row) {
    QListWidgetItem* item = sideList()->item(row);
    if (!item) return;
    // The page first, so that the list's own change finds it shown.
    showPage(PageNumberOf(item));
    if (title_) title_->setText(QLatin1Char(' ') + item->text().trimmed());
    sideList()->setCurrentRow(row);
    // A linked window follows the pages the user shows.
    DataForm* form = AsDataForm(window_);
    if (form && form->IsLoaded) SendToLinkedForm(*form, LinkedCommand::Show, Value(shownPage_));
}

void FormPages::showPage(int number) {
    shownPage_ = number;
    page(number);
    // Pages scroll down, never sideways: the stack is as wide as the widest page.
    int width = 0;
    for (QWidget* p : std::as_const(pages_)) width = std::max(width, p->minimumSizeHint().width());
    stack()->setMinimumWidth(width + stack()->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
    // The stack holds the page's scroll area, not the page itself.
    stack()->setCurrentWidget(scrolls_.value(number));
}

void FormPages::showNext() {
    if (isEmpty()) return;  // a window without pages makes no list
    showItem((list_->currentRow() + 1) % list_->count());
}

namespace {

// Asks for the room its content wants, and takes less by scrolling.
class ContentScroll : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        if (!widget()) return QScrollArea::sizeHint();
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        return widget()->sizeHint() + QSize(bar + 2 * frameWidth(), 2 * frameWidth());
    }
};

}  // namespace

QScrollArea* Scrolling(QWidget* content, QWidget* parent) {
    auto* scroll = new ContentScroll(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(content);
    return scroll;
}

}  // namespace velmarp::forms
