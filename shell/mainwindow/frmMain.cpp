#include "mainwindow/frmMain.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

#include "core/Prompt.h"
#include "mainwindow/MenuBuilder.h"
#include "mainwindow/MenuImages.h"
#include "mainwindow/SearchPane.h"
#include "mainwindow/TaskPanel.h"
#include "menus/PopupHost.h"
#include "menus/PopupMenus.h"

namespace velmarp {

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent), mdi_(new QMdiArea(this)), bar_(this), images_(MainImageList()),
      searchTool_(new QWidget(this)), txtSearch_(new QLineEdit(searchTool_)), task_(new TaskPanel(this)),
      search_(new SearchPane(images_, this)) {
    setWindowTitle(ProgramTitle());
    setCentralWidget(mdi_);
    searchTool_->setObjectName(QStringLiteral("searchTool"));
    searchTool_->hide();
    auto* searchLayout = new QHBoxLayout(searchTool_);
    searchLayout->setContentsMargins(4, 1, 4, 1);
    auto* icon = new QLabel(searchTool_);
    icon->setToolTip(QStringLiteral("Cerca contatto:"));
    if (images_.contains(QStringLiteral("rub"))) icon->setPixmap(images_.icon(QStringLiteral("rub")).pixmap(16, 16));
    searchLayout->addWidget(icon);
    searchLayout->addWidget(txtSearch_);
    txtSearch_->setObjectName(QStringLiteral("txtSearch"));
    txtSearch_->setPlaceholderText(kSearchHint);
    txtSearch_->setToolTip(QStringLiteral("Cerca contatto:"));
    txtSearch_->setFixedWidth(180);
    connect(txtSearch_, &QLineEdit::returnPressed, this, [this] {
        emit commandRequested(QStringLiteral("app\\search\\") + txtSearch_->text());
    });
    addDockWidget(Qt::LeftDockWidgetArea, task_);
    addDockWidget(Qt::RightDockWidgetArea, search_);
    search_->hide();
    task_->hide();
    connect(task_, &TaskPanel::commandRequested, this, &frmMain::commandRequested);
    connect(search_, &SearchPane::commandRequested, this, &frmMain::commandRequested);

    const QString keys[3] = {QString(), QStringLiteral("tools\\cambia_esercizio"), QStringLiteral("app\\setupprinter")};
    for (int i = 0; i < 3; ++i) {
        panels_[i] = new StatusPanel(keys[i], this);
        statusBar()->addWidget(panels_[i], i == 0 ? 2 : 1);
        connect(panels_[i], &StatusPanel::commandRequested, this, &frmMain::commandRequested);
    }

    connect(&bar_, &CommandBar::toolClick, this, &frmMain::onToolClick);
    connect(&bar_, &CommandBar::toolKeyDown, this, &frmMain::onToolKey);
    connect(&bar_, &CommandBar::bandOpen, this, &frmMain::onBandOpen);
    SetPopupHost(&bar_, &images_);
}

frmMain::~frmMain() { SetPopupHost(nullptr, nullptr); }

void frmMain::onToolClick(CommandTool* tool) {
    if (!tool) return;
    CommandBand* menuBar = bar_.findBand(kMenuBarBand);
    if (!menuBar || !menuBar->isVisible() || !bar_.isVisible()) {
        emit menuRebuildRequested();
        return;
    }
    if (IsPopupTool(*tool)) {
        SetPopupSelection(tool->name, tool->text);
        return;
    }
    // After the click has returned: the command may rebuild the menu that holds the tool.
    const QString key = tool->name;
    QTimer::singleShot(0, this, [this, key] { emit commandRequested(key); });
}

void frmMain::onToolKey(CommandTool* tool, int keyCode, int) {
    if (!tool || keyCode != 13) return;
    const bool contact = tool->name.compare(kContactTool, Qt::CaseInsensitive) == 0;
    onToolClick(tool);
    if (!contact)
        if (CommandBand* popup = bar_.findBand(PopupBandName)) popup->setVisible(false);
}

void frmMain::onBandOpen(CommandBand* band) {
    if (band && band->name().compare(kWindowBand, Qt::CaseInsensitive) == 0)
        RebuildWindowMenu(*band, openWindows(), windowTitle());
}

std::vector<OpenWindow> frmMain::openWindows() const {
    std::vector<OpenWindow> windows;
    const QList<QMdiSubWindow*> children = mdi_->subWindowList(QMdiArea::CreationOrder);
    for (int i = 0; i < children.size(); ++i) {
        QMdiSubWindow* child = children.at(i);
        if (!child->isVisible()) continue;
        windows.push_back({i + 1, child->windowTitle(), child == mdi_->activeSubWindow()});
    }
    return windows;
}

namespace {

// The standard size of a child window that shows lists (800x600 screens: 11940 x 7230 twips).
const QSize kListWindow(11940 / 15, 7230 / 15);

// The frame of a data window: it closes when its window is gone. Deleted
// first itself (the main window closing), it stops listening before its
// window is deleted with it.
class ChildFrame : public QMdiSubWindow {
public:
    explicit ChildFrame(QWidget* form) {
        setAttribute(Qt::WA_DeleteOnClose);
        setWidget(form);
        QObject::connect(form, &QObject::destroyed, this, &QWidget::close);
        form->installEventFilter(this);
    }
    ~ChildFrame() override {
        if (QWidget* form = widget()) QObject::disconnect(form, nullptr, this, nullptr);
    }

    // Grows to show the whole form, within the area: a window may build its
    // fields only after it was opened. It never shrinks what the user widened.
    void fit() {
        QMdiArea* area = mdiArea();
        if (!area || isMaximized() || isMinimized()) return;
        const QRect room = area->viewport()->rect();
        if (room.isEmpty()) return;
        const QSize grown = size().expandedTo(wanted().boundedTo(room.size()));
        if (grown == size()) return;
        resize(grown);
        keepInside();
    }
    // The room the form needs: its layout's, at least the standard child
    // window's for a window of lists, and what its lists need to show their columns whole.
    QSize wanted() const {
        QSize size = sizeHint();
        int wider = 0;
        for (QAbstractItemView* list : widget()->findChildren<QAbstractItemView*>()) {
            auto* table = qobject_cast<QTableView*>(list);
            if (!table && !qobject_cast<QTreeView*>(list)) continue;
            size = size.expandedTo(kListWindow);
            if (!table || !table->isVisible()) continue;
            const int scrollBar = table->verticalScrollBar()->isVisible() ? table->verticalScrollBar()->width() : 0;
            const int columns = table->horizontalHeader()->length() +
                                (table->verticalHeader()->isVisible() ? table->verticalHeader()->width() : 0);
            wider = std::max(wider, columns + 2 * table->frameWidth() + scrollBar - table->width());
        }
        return size.expandedTo(QSize(width() + wider, 0));
    }
    // Moves the window back inside the area where it lies partly outside.
    void keepInside() {
        QMdiArea* area = mdiArea();
        if (!area || isMaximized() || isMinimized()) return;
        const QRect room = area->viewport()->rect();
        QRect placed = geometry();
        placed.moveRight(std::min(placed.right(), room.right()));
        placed.moveBottom(std::min(placed.bottom(), room.bottom()));
        move(std::max(placed.left(), 0), std::max(placed.top(), 0));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) fit();
        return QMdiSubWindow::eventFilter(watched, event);
    }
};

}  // namespace

QMdiSubWindow* frmMain::openChild(QWidget* form, const std::function<void()>& prepare) {
    form->setAttribute(Qt::WA_DeleteOnClose);
    auto* frame = new ChildFrame(form);
    mdi_->addSubWindow(frame);
    if (prepare) prepare();
    const QSize room = mdi_->viewport()->size();
    const QSize wanted = frame->wanted();
    if (room.isValid() && !room.isEmpty())
        frame->resize(std::min(wanted.width(), room.width()), std::min(wanted.height(), room.height()));
    frame->show();
    // Whole within the area and in front, also when it opens while another window runs an operation.
    frame->keepInside();
    mdi_->setActiveSubWindow(frame);
    // Once the window has filled its lists, it grows to show their columns.
    QTimer::singleShot(0, frame, [frame] { frame->fit(); });
    return frame;
}

void frmMain::bringForward(QWidget* form) {
    for (QWidget* w = form; w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
            frame->showNormal();
            mdi_->setActiveSubWindow(frame);
            return;
        }
    }
}

void frmMain::activateForm(int position) {
    if (position <= 0) {
        raise();
        activateWindow();
        return;
    }
    const QList<QMdiSubWindow*> children = mdi_->subWindowList(QMdiArea::CreationOrder);
    if (position > children.size()) return;
    QMdiSubWindow* child = children.at(position - 1);
    child->showNormal();
    mdi_->setActiveSubWindow(child);
}

}  // namespace velmarp
