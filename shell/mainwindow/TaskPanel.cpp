/*
 * Offers quick-start commands in a collapsible dock, limited to what the profile's levels allow.
 * CreateTaskPanel stores the level lookup and builds a button for each entry of TaskPanelGroups
 * that passes `offers`; it can be called again to rebuild the panel. A click goes through
 * clickItem, which checks the levels once more and then emits commandRequested or shows the text
 * from `refusal`. The constructor builds just the frame, so the panel has no entries until
 * CreateTaskPanel runs.
 */
#include "mainwindow/TaskPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "core/Prompt.h"
#include "menus/ImageList.h"

namespace velmarp {

namespace {

// Widths in pixels; the open one is a minimum, which CreateTaskPanel raises when the entries need
// more room.
constexpr int kOpenWidth = 200;
constexpr int kClosedWidth = 29;

}  // namespace

// Each item gives its id, caption, picture, the key to open and the keys that must be writable.
// Ids must be unique across all groups, because clickItem searches by id alone. The opened key and
// the writable ones may differ: item 12 opens zaru\servizi\1\* but needs write access to
// documenti\fatt. The print items list no writable key, so a level that may view is enough for
// them.
const std::vector<TaskGroup>& TaskPanelGroups() {
    static const std::vector<TaskGroup> groups = {
        {QStringLiteral("Anagrafiche"),
         QStringLiteral("Esegui le operazioni di base sulle anagrafiche"),
         {{1, QStringLiteral("Inserisci un nuovo cliente"), QStringLiteral("cli"), QStringLiteral("archivi\\clienti"),
           {QStringLiteral("archivi\\clienti")}},
          {2, QStringLiteral("Crea un nuovo servizio"), QStringLiteral("anagservizi"), QStringLiteral("zaru\\anagservizi"),
           {QStringLiteral("zaru\\anagservizi")}},
          {3, QStringLiteral("Registra un servizio effettuato"), QStringLiteral("servizi"),
           QStringLiteral("zaru\\servizi\\0\\*"), {QStringLiteral("zaru\\servizi\\0")}}}},
        {QStringLiteral("Documenti"),
         QStringLiteral("Gestisci i documenti proforma e le parcelle"),
         {{10, QStringLiteral("Genera una nuova proforma da servizi"), QStringLiteral("newdocpf"),
           QStringLiteral("zaru\\docauto"), {QStringLiteral("zaru\\docauto"), QStringLiteral("documenti\\prof")}},
          {11, QStringLiteral("Crea una proforma manuale"), QStringLiteral("docpf"), QStringLiteral("documenti\\prof"),
           {QStringLiteral("documenti\\prof")}},
          {12, QStringLiteral("Genera una fattura da un incasso"), QStringLiteral("newdocfa"),
           QStringLiteral("zaru\\servizi\\1\\*"), {QStringLiteral("documenti\\fatt")}},
          {13, QStringLiteral("Crea una fattura manuale"), QStringLiteral("docfa"), QStringLiteral("documenti\\fatt"),
           {QStringLiteral("documenti\\fatt")}}}},
        {QStringLiteral("Stampe"),
         QStringLiteral("Stampe e statistiche"),
         {{20, QStringLiteral("Stampa elenco proforma da incassare"), QStringLiteral("printer"),
           QStringLiteral("zaru\\docprtprof")},
          {25, QStringLiteral("Scadenziario clienti (totali)"), QStringLiteral("printer"),
           QStringLiteral("zaru\\gestioneincassi\\rptincassiriepilogo")},
          {26, QStringLiteral("Scadenziario clienti (dettaglio)"), QStringLiteral("printer"),
           QStringLiteral("zaru\\gestioneincassi\\rptincassiriepilogo2")}}},
        {QStringLiteral("Suggerimenti"),
         QString(),
         {{kTaskHintItem, kTaskHintChoose, QStringLiteral("hint"), QString()}}},
    };
    return groups;
}

// The bar replaces the dock's own title bar so that the toggle button stays reachable while the
// body is hidden.
TaskPanel::TaskPanel(QWidget* parent) : QDockWidget(parent) {
    setObjectName(QStringLiteral("pictask"));
    // The user can't close, move or float the panel, only collapse it.
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 2, 2);
    title_ = new QLabel(QStringLiteral("Avvio veloce"), bar);
    toggle_ = new QToolButton(bar);
    toggle_->setObjectName(QStringLiteral("abrtask"));
    toggle_->setText(QStringLiteral("<<"));
    barLayout->addWidget(title_, 1);
    barLayout->addWidget(toggle_);
    setTitleBarWidget(bar);
    connect(toggle_, &QToolButton::clicked, this, &TaskPanel::toggleCollapsed);

    auto* scroll = new QScrollArea(this);
    // Lets the body follow the width of the scroll area, so that the buttons can expand and the
    // hint can wrap.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    body_ = new QWidget(scroll);
    layout_ = new QVBoxLayout(body_);
    layout_->setContentsMargins(6, 6, 6, 6);
    scroll->setWidget(body_);
    setWidget(scroll);
    setMinimumWidth(kOpenWidth);
}

// An item with no key is a plain text and is offered even without a level lookup. For the others
// the opened key must be viewable and each key in `writes` writable; with no lookup set they are
// refused before the list of writes is reached.
bool TaskPanel::offers(const TaskItem& item) const {
    if (item.key.isEmpty()) return true;
    if (!levelOf_ || !host::LevelMayView(levelOf_(item.key))) return false;
    return std::all_of(item.writes.begin(), item.writes.end(),
                       [&](const QString& key) { return host::LevelMayWrite(levelOf_(key)); });
}

// Repeats the tests of `offers` in the same order, to name the first key that fails: the opened
// key is reported as a denied view, a key in `writes` as a denied edit.
QString TaskPanel::refusal(const TaskItem& item) const {
    if (!levelOf_ || !host::LevelMayView(levelOf_(item.key))) return host::KeyDeniedText(item.key, QStringLiteral("view"));
    for (const QString& key : item.writes)
        if (!host::LevelMayWrite(levelOf_(key))) return host::KeyDeniedText(key, QStringLiteral("edit"));
    // Reached when no key fails at this second reading of the levels; the general text then stands
    // in.
    return host::kKeyDenied;
}

// Hides the panel while it is rebuilt, so that half-built contents are not seen, and shows it at
// the end even if it was hidden before.
void TaskPanel::CreateTaskPanel(const ImageList& images, const KeyLevelOf& levelOf) {
    hide();
    levelOf_ = levelOf;
    // Taking an item out of the layout passes it to the caller, and deleting it does not delete
    // its widget, hence the two deletes. Spacings and the stretch have no widget, and deleting
    // null does nothing.
    while (QLayoutItem* item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    keys_.clear();
    for (const TaskGroup& group : TaskPanelGroups()) {
        std::vector<TaskItem> offered;
        std::copy_if(group.items.begin(), group.items.end(), std::back_inserter(offered),
                     [&](const TaskItem& item) { return offers(item); });
        // A group with nothing to offer loses its heading too.
        if (offered.empty()) continue;
        auto* heading = new QLabel(QStringLiteral("<b>%1</b>").arg(group.caption.toHtmlEscaped()), body_);
        heading->setToolTip(group.hint);
        layout_->addWidget(heading);
        for (const TaskItem& item : offered) {
            if (item.key.isEmpty()) {
                auto* hint = new QLabel(item.caption, body_);
                hint->setObjectName(QStringLiteral("taskhint"));
                hint->setWordWrap(true);
                hint->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
                // The old label was deleted above. The hint item has no key and is therefore
                // offered at each rebuild, so this pointer is set anew every time.
                hint_ = hint;
                layout_->addWidget(hint);
                continue;
            }
            auto* button = new QToolButton(body_);
            button->setObjectName(item.key);
            button->setText(item.caption);
            button->setIcon(images.icon(item.image));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setAutoRaise(true);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // Records which ids have a button; the hint is not entered, and clickItem ignores an
            // id that is missing here.
            keys_.insert(item.id, item.key);
            const int id = item.id;
            connect(button, &QToolButton::clicked, this, [this, id] { clickItem(id); });
            layout_->addWidget(button);
        }
        layout_->addSpacing(8);
    }
    // Takes up the spare height, so the entries stay together at the top.
    layout_->addStretch(1);
    // As wide as its longest entry, so nothing is cut when it first appears.
    openWidth_ = std::max(kOpenWidth, body_->sizeHint().width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    // Example: with a body 230 pixels wide and a 14-pixel scroll bar, the open width is max(200,
    // 230 + 14 + 4) = 248. A collapsed panel keeps its narrow width, and toggleCollapsed applies
    // the new value when it is opened.
    if (!collapsed_) setMinimumWidth(openWidth_);
    show();
}

// An empty text brings back the default hint. Before the first CreateTaskPanel there is no label
// and the text is dropped.
void TaskPanel::setHint(const QString& text) {
    if (hint_) hint_->setText(text.isEmpty() ? kTaskHintChoose : text);
}

QString TaskPanel::hint() const { return hint_ ? hint_->text() : QString(); }

// The id is looked up in the fixed list and not in the buttons, since the check needs the whole
// item with its `writes`.
void TaskPanel::clickItem(int id) {
    for (const TaskGroup& group : TaskPanelGroups())
        for (const TaskItem& item : group.items) {
            if (item.id != id || !keys_.contains(id)) continue;
            // The levels are read again at the click: a profile changed since the panel was built is held to them.
            if (!offers(item)) {
                ShowMessage(refusal(item), title_->text(), PromptIcon::Warning);
                return;
            }
            emit commandRequested(item.key);
            return;
        }
}

// Hides the title and the body but not the bar, which keeps the toggle in view.
void TaskPanel::toggleCollapsed() {
    collapsed_ = !collapsed_;
    toggle_->setText(collapsed_ ? QStringLiteral(">>") : QStringLiteral("<<"));
    title_->setVisible(!collapsed_);
    widget()->setVisible(!collapsed_);
    setMinimumWidth(collapsed_ ? kClosedWidth : openWidth_);
    // Collapsed, minimum and maximum are both 29, which fixes the width; opened, the upper limit
    // is lifted so that the user can widen the panel again.
    setMaximumWidth(collapsed_ ? kClosedWidth : QWIDGETSIZE_MAX);
}

}  // namespace velmarp
