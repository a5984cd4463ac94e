/*
 * Builds the Qt menus, menu bars and toolbars of a window from plain lists of tools. A bar owns
 * its bands, and a band owns its tools and makes its widget on first use. Changed tool fields
 * reach the screen through refresh(), which deletes the band's QActions and makes new ones with
 * realise(); popup bands do this whenever their menu opens, the others when refresh() or
 * recalcLayout() is called. Clicks and keys go the other way, from the QAction or line edit to the
 * bar, which emits the signals.
 */
#include "menus/CommandBar.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "core/AppError.h"
#include "menus/PopupPresenter.h"

namespace velmarp {

namespace {

// Error raised for a band name that does not exist (an element not found in a collection).
constexpr long ErrElementNotFound = 35601;

// Forwards the keys typed into a text-entry tool to the bar.
class ToolKeyFilter : public QObject {
public:
    ToolKeyFilter(CommandTool& tool, QObject* parent) : QObject(parent), tool_(&tool) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            tool_->band().bar().keyInTool(*tool_, SystemKeyCode(key->key()),
                                          SystemShiftState(key->modifiers()));
            // The line edit still gets the key afterwards, so the bar's signal goes out before the
            // key has changed the tool's text.
            return false;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A plain pointer is enough as long as actions are deleted before their tools, as removeTool()
    // and detachActions() do: the line edit and this filter go with the action.
    CommandTool* tool_;
};

// A caption and a line edit; the typed text is kept in the tool.
class TextEntryAction : public QWidgetAction {
public:
    TextEntryAction(CommandTool& tool, QObject* parent) : QWidgetAction(parent), tool_(&tool) {}

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* box = new QWidget(parent);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(6, 2, 6, 2);
        // Starting from the stored text keeps what was typed when a refresh replaces the box.
        auto* edit = new QLineEdit(tool_->text, box);
        edit->setObjectName(tool_->name);
        if (!tool_->caption.isEmpty()) {
            // The caption's "&" marks the access key of the box, never shows.
            auto* label = new QLabel(tool_->caption, box);
            label->setBuddy(edit);
            layout->addWidget(label);
        }
        edit->setEnabled(tool_->enabled);
        layout->addWidget(edit);
        CommandTool* tool = tool_;
        QObject::connect(edit, &QLineEdit::textChanged, box, [tool](const QString& t) { tool->text = t; });
        edit->installEventFilter(new ToolKeyFilter(*tool_, edit));
        return box;
    }

private:
    CommandTool* tool_;
};

// Shows a widget that belongs to the window inside a holder of the action's
// own. The holder dies with the action; the widget goes back, hidden, to the
// parent it had, so rebuilding the menus never deletes it.
class HostedWidgetAction : public QWidgetAction {
public:
    // The parent is noted here, before createWidget() moves the widget into the holder.
    HostedWidgetAction(QWidget* hosted, QObject* parent)
        : QWidgetAction(parent), hosted_(hosted), home_(hosted->parentWidget()) {}
    // Must happen before the base destructor, which deletes the holder with every child still in
    // it.
    ~HostedWidgetAction() override { giveBack(); }

protected:
    QWidget* createWidget(QWidget* parent) override {
        if (!hosted_) return nullptr;
        auto* holder = new QWidget(parent);
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(hosted_);
        hosted_->show();
        return holder;
    }
    void deleteWidget(QWidget* widget) override {
        if (hosted_ && hosted_->parentWidget() == widget) giveBack();
        QWidgetAction::deleteWidget(widget);
    }

private:
    void giveBack() {
        if (!hosted_) return;
        hosted_->hide();
        // If the old parent is gone, home_ is null and the widget is left hidden without a parent.
        hosted_->setParent(home_);
    }
    QPointer<QWidget> hosted_;
    QPointer<QWidget> home_;
};

}  // namespace

// F5 gives 112 + 4 = 116. Digits and letters have the same number on both sides ("A" is 65), and
// keys not listed keep Qt's number.
int SystemKeyCode(int qtKey) {
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Home: return 36;
    case Qt::Key_End: return 35;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    default: break;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    if (qtKey >= 0x20 && qtKey < 0x7f) return qtKey;  // Qt's letters are upper case already
    return qtKey;
}

int SystemShiftState(Qt::KeyboardModifiers modifiers) {
    int shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= 1;
    if (modifiers & Qt::ControlModifier) shift |= 2;
    if (modifiers & Qt::AltModifier) shift |= 4;
    return shift;
}

// ---------------------------------------------------------------- CommandBand

CommandBand::CommandBand(CommandBar& bar, const QString& name, BandType type)
    : bar_(&bar), name_(name), type_(type) {}

// The corner widget is only borrowed and has to go back before the menu bar is deleted. A menu bar
// taken from the host stays with the window; only one made here without a host is deleted. The
// pointers are null if the window has already deleted its bars.
CommandBand::~CommandBand() {
    detachActions();
    if (menuBar_) setCorner(nullptr);
    if (toolBar_) delete toolBar_.data();
    if (ownsMenuBar_ && menuBar_) delete menuBar_.data();
}

// Tools are held by pointer, so the returned reference stays valid while more are added. Duplicate
// names are not refused.
CommandTool& CommandBand::addTool(int id, const QString& name) {
    tools_.push_back(std::make_unique<CommandTool>(*this, id, name));
    return *tools_.back();
}

CommandTool* CommandBand::tool(const QString& name) const {
    for (const auto& t : tools_)
        if (t->name.compare(name, Qt::CaseInsensitive) == 0) return t.get();
    return nullptr;
}

CommandTool* CommandBand::toolById(int id) const {
    for (const auto& t : tools_)
        if (t->id == id) return t.get();
    return nullptr;
}

bool CommandBand::removeTool(const QString& name) {
    for (auto it = tools_.begin(); it != tools_.end(); ++it) {
        if ((*it)->name.compare(name, Qt::CaseInsensitive) == 0) {
            delete (*it)->action_.data();
            tools_.erase(it);
            return true;
        }
    }
    return false;
}

void CommandBand::removeAllTools() {
    detachActions();
    tools_.clear();
}

void CommandBand::setVisible(bool visible) {
    visible_ = visible;
    // A popup that was never opened has no menu yet and is not given one just to be hidden. A band
    // shown while the bar is hidden only keeps the flag, which a later refresh applies.
    if (QWidget* w = type_ == BandType::Popup ? (menu_ ? menu_.get() : nullptr) : widget()) {
        if (!visible) w->hide();
        else if (type_ != BandType::Popup && bar_->isVisible()) w->show();
    }
}

QMenu* CommandBand::menu() {
    if (type_ != BandType::Popup) return nullptr;
    if (!menu_) {
        menu_ = std::make_unique<QMenu>();
        menu_->setTitle(caption);
        menu_->setFont(bar_->font());
        QObject::connect(menu_.get(), &QMenu::aboutToShow, bar_, [this] {
            // The signal goes out first, so the owner can still change the band's tools and have
            // them appear in the menu that is opening.
            emit bar_->bandOpen(this);
            refresh();
        });
    }
    return menu_.get();
}

QWidget* CommandBand::widget() {
    switch (type_) {
    case BandType::Popup: return menu();
    case BandType::MenuBar:
        if (!menuBar_) {
            if (bar_->host()) {
                menuBar_ = bar_->host()->menuBar();
            } else {
                menuBar_ = new QMenuBar();
                ownsMenuBar_ = true;
            }
        }
        return menuBar_;
    case BandType::Toolbar:
        if (!toolBar_) {
            toolBar_ = new QToolBar(caption);
            // QMainWindow saves and restores toolbar positions by object name.
            toolBar_->setObjectName(name_);
            if (bar_->host()) bar_->host()->addToolBar(toolBar_);
        }
        return toolBar_;
    }
    return nullptr;
}

void CommandBand::detachActions() {
    for (auto& t : tools_) {
        delete t->action_.data();
        t->action_ = nullptr;
    }
}

QAction* CommandBand::realise(CommandTool& tool, QWidget* container) {
    QAction* action = nullptr;
    if (tool.controlType == ToolKind::Separator) {
        action = new QAction(container);
        action->setSeparator(true);
    } else if (tool.controlType == ToolKind::TextEntry) {
        action = new TextEntryAction(tool, container);
    } else if (tool.controlType == ToolKind::HostedWidget && tool.hostedWidget) {
        action = new HostedWidgetAction(tool.hostedWidget, container);
    } else {
        action = new QAction(container);
        action->setText(tool.caption);
        if (tool.style == ToolStyle::Icon || tool.style == ToolStyle::IconAndText) action->setIcon(tool.picture);
        if (!tool.hint.isEmpty()) action->setToolTip(tool.hint);
        // Only a checked tool is made checkable, so clicking an unchecked one never sets a mark.
        if (tool.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        CommandBand* sub = tool.subBand.isEmpty() ? nullptr : bar_->findBand(tool.subBand);
        // An entry that opens a popup band gets no click connection. If the named band is missing
        // or is not a popup, the entry acts as a plain one and reports its clicks.
        if (sub && sub->type() == BandType::Popup) {
            action->setMenu(sub->menu());
        } else {
            CommandTool* t = &tool;
            QObject::connect(action, &QAction::triggered, bar_, [t] { t->band().bar().clickTool(*t); });
        }
    }
    action->setObjectName(tool.name);
    action->setEnabled(tool.enabled);
    action->setVisible(tool.visible);
    tool.action_ = action;
    return action;
}

void CommandBand::refresh() {
    QWidget* container = widget();
    if (!container) return;
    detachActions();
    QWidget* corner = nullptr;
    for (auto& t : tools_) {
        // A menu bar shows a hosted widget (the search box) in its right-hand corner.
        if (menuBar_ && t->controlType == ToolKind::HostedWidget) {
            // With several visible hosted tools, the last one gets the corner.
            if (t->hostedWidget && t->visible) corner = t->hostedWidget;
            continue;
        }
        QAction* action = realise(*t, container);
        container->addAction(action);
        if (toolBar_ && t->style == ToolStyle::IconAndText) {
            if (auto* button = qobject_cast<QToolButton*>(toolBar_->widgetForAction(action)))
                button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
    }
    container->setFont(bar_->font());
    if (menuBar_) setCorner(corner);
    // Popups are left out because making a QMenu visible would open it.
    if (type_ != BandType::Popup) container->setVisible(visible_ && bar_->isVisible());
}

// Needs menuBar_ to be set. A widget already in the corner stays there across refreshes. The old
// one goes back before cornerHome_ is overwritten, as that still holds its parent, and the new
// one's parent is read before setCornerWidget() changes it.
void CommandBand::setCorner(QWidget* corner) {
    QWidget* shown = menuBar_->cornerWidget(Qt::TopRightCorner);
    if (shown && shown != corner) {
        shown->hide();
        menuBar_->setCornerWidget(nullptr, Qt::TopRightCorner);
        shown->setParent(cornerHome_);
    }
    if (corner && corner != shown) {
        cornerHome_ = corner->parentWidget();
        menuBar_->setCornerWidget(corner, Qt::TopRightCorner);
        corner->setFont(bar_->font());
    }
    if (corner) corner->show();
}

void CommandBand::popupMenu() {
    if (type_ != BandType::Popup) return;
    // A presenter that does not open the QMenu sets off no aboutToShow, so the menu is brought up
    // to date here.
    refresh();
    CurrentPopupPresenter().present(*this);
}

// ---------------------------------------------------------------- CommandBar

CommandBar::CommandBar(QMainWindow* host, QObject* parent) : QObject(parent), host_(host) {}

CommandBar::~CommandBar() { bands_.clear(); }

CommandBand& CommandBar::addBand(const QString& name, BandType type) {
    // References to the replaced band and its tools end here. Case does not count, so adding
    // "file" replaces "File".
    removeBand(name);
    bands_.push_back(std::make_unique<CommandBand>(*this, name, type));
    return *bands_.back();
}

CommandBand* CommandBar::findBand(const QString& name) const {
    for (const auto& b : bands_)
        if (b->name().compare(name, Qt::CaseInsensitive) == 0) return b.get();
    return nullptr;
}

CommandBand& CommandBar::band(const QString& name) const {
    if (CommandBand* b = findBand(name)) return *b;
    throw AppError(ErrElementNotFound, QStringLiteral("Elemento non trovato: ") + name);
}

bool CommandBar::removeBand(const QString& name) {
    for (auto it = bands_.begin(); it != bands_.end(); ++it) {
        if ((*it)->name().compare(name, Qt::CaseInsensitive) == 0) {
            // The band leaves the list but lives until the loop has compared its menu and cleared
            // the pointers to it. Tools keep the name in subBand, so their next refresh links them
            // again if a popup band of that name has been added.
            std::unique_ptr<CommandBand> gone = std::move(*it);
            bands_.erase(it);
            // Menus that opened this band lose their submenu.
            for (auto& b : bands_)
                for (int i = 0; i < b->toolCount(); ++i)
                    if (QAction* a = b->toolAt(i).action_; a && gone->type() == BandType::Popup &&
                                                          a->menu() == gone->menu_.get())
                        a->setMenu(nullptr);
            return true;
        }
    }
    return false;
}

void CommandBar::removeAllBands() {
    while (!bands_.empty()) removeBand(bands_.back()->name());
}

void CommandBar::removeAllTools() {
    for (auto& b : bands_) b->removeAllTools();
}

void CommandBar::recalcLayout() {
    for (auto& b : bands_) b->refresh();
}

// Only stored; a band's widget takes the font at its next refresh.
void CommandBar::setFont(const QFont& font) { font_ = font; }

void CommandBar::setVisible(bool visible) {
    visible_ = visible;
    for (auto& b : bands_)
        if (b->type() != BandType::Popup) b->setVisible(b->isVisible());
}

// `enabled` is not checked here: a disabled QAction does not fire, but a direct caller has to look
// for itself.
void CommandBar::clickTool(CommandTool& tool) { emit toolClick(&tool); }

void CommandBar::keyInTool(CommandTool& tool, int keyCode, int shift) { emit toolKeyDown(&tool, keyCode, shift); }

}  // namespace velmarp
