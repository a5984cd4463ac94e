/*
 * Gives the windows small stateless helpers for placing, tabs, pages, trees, buttons and grids.
 * FillTabs stores a "K" key with each tab, TabKey reads it back, and SwitchPageByKey turns it into
 * a page number; the caller keeps the current page number and passes it in by reference.
 */
#include "dialogs/FormHelpers.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QTreeWidget>

#include "dialogs/Twips.h"

namespace velmarp {

void CenterForm(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    // The screen's own origin is added because a second monitor need not start at 0. The window's
    // present size is used: 400 wide on a 1920 screen gives an offset of 760.
    window.move(area.x() + (area.width() - window.width()) / 2, area.y() + (area.height() - window.height()) / 2);
}

void FillTabs(QTabBar& tabs, const QString& captions, const QString& keys) {
    while (tabs.count() > 0) tabs.removeTab(0);
    const QStringList names = captions.split('|');
    const QStringList keyList = keys.isEmpty() ? QStringList() : keys.split('|');
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).isEmpty()) continue;
        const int index = tabs.addTab(names.at(i));
        // With captions "A||C" and keys "1|2|3" the tabs get K1 and K3; without keys they get K1
        // and K2. A key list that is too short leaves a bare "K".
        const QString key = keys.isEmpty() ? QString::number(index + 1) : keyList.value(i);
        tabs.setTabData(index, QStringLiteral("K") + key);
    }
}

QString TabKey(const QTabBar& tabs, int index) { return tabs.tabData(index).toString(); }

void NextTab(QTabBar& tabs) {
    // Also keeps the remainder below from dividing by zero.
    if (tabs.count() == 0) return;
    tabs.setCurrentIndex((tabs.currentIndex() + 1) % tabs.count());
}

namespace {
// The new page is shown before the old one is hidden. A number outside the list, or an empty
// entry, shows nothing but still becomes current.
int ShowPage(int n, int& current, const QList<QWidget*>& pages) {
    if (n != current) {
        if (QWidget* page = pages.value(n)) page->setVisible(true);
        if (current > 0)
            if (QWidget* old = pages.value(current)) old->setVisible(false);
        current = n;
    }
    return n;
}
}  // namespace

int SwitchPageByKey(const QString& key, int& current, const QList<QWidget*>& pages) {
    // "K3" gives page 3; a key without a number after its first character gives 0.
    return ShowPage(key.mid(1).toInt(), current, pages);
}

int SwitchPageByTask(const QString& tag, int& current, const QList<QWidget*>& pages) {
    return ShowPage(tag.section('|', 0, 0).trimmed().toInt(), current, pages);
}

void ExpandTree(QTreeWidgetItem& item, int maxDepth, int depth) {
    // With maxDepth 1 the top items (depth 0) open and their children (depth 1) are collapsed.
    item.setExpanded(maxDepth == -1 || depth < maxDepth);
    for (int i = 0; i < item.childCount(); ++i) ExpandTree(*item.child(i), maxDepth, depth + 1);
}

void ExpandTree(QTreeWidget& tree, int maxDepth) {
    for (int i = 0; i < tree.topLevelItemCount(); ++i) ExpandTree(*tree.topLevelItem(i), maxDepth, 0);
}

void PlaceMoveButtons(const std::array<QAbstractButton*, 4>& buttons, int leftTwips, int topTwips) {
    for (int i = 0; i < 4; ++i) {
        if (!buttons[i]) continue;
        // Twips are summed before conversion, so each button starts 21 pixels after the previous
        // one. An empty slot leaves its gap, and heights are kept.
        buttons[i]->setGeometry(Px(leftTwips + 315 * i), Px(topTwips), Px(315), buttons[i]->height());
    }
}

void EnableMoveButtons(const std::array<QAbstractButton*, 4>& buttons, bool enabled) {
    for (QAbstractButton* button : buttons)
        if (button) button->setEnabled(enabled);
}

int GridColumnByCaption(const QAbstractItemModel& model, const QString& caption) {
    for (int column = 0; column < model.columnCount(); ++column)
        if (model.headerData(column, Qt::Horizontal).toString().compare(caption, Qt::CaseInsensitive) == 0)
            return column;
    return -1;
}

bool DrawFileIcon(const QString& filePath, int size, QLabel& box) {
    // Cleared first, so an unsupported size leaves the label empty rather than with an old icon.
    box.clear();
    if (size != 16 && size != 32) return false;
    static const QFileIconProvider provider;
    box.setPixmap(provider.icon(QFileInfo(filePath)).pixmap(size, size));
    box.setFixedSize(size, size);
    return true;
}

}  // namespace velmarp
