#pragma once
// Layout helpers the windows share: centring, tab strips keyed "K" + number,
// page switching by key or tag, tree expansion, record-move buttons, grid
// columns by caption, shell file icons.

#include <QList>
#include <QString>
#include <array>

class QAbstractButton;
class QAbstractItemModel;
class QLabel;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace velmarp {

// Moves the window to the middle of its screen.
void CenterForm(QWidget& window);
inline void CenterFormV(QWidget& window) { CenterForm(window); }

// Rebuilds the tabs from captions separated by "|". Each non-empty caption i
// gets the key "K" + key i (keys separated by "|", empty captions counted) or,
// without keys, "K" + its tab number from 1. The key is the tab's data.
void FillTabs(QTabBar& tabs, const QString& captions, const QString& keys);
QString TabKey(const QTabBar& tabs, int index);
// Selects the next tab; after the last, the first.
void NextTab(QTabBar& tabs);

// Shows page n (the number after the key's first character, or the leading
// number of a tag "n|...") and hides the current one; `pages` is indexed by
// page number (index 0 unused). Answers n.
int SwitchPageByKey(const QString& key, int& current, const QList<QWidget*>& pages);
int SwitchPageByTask(const QString& tag, int& current, const QList<QWidget*>& pages);

// Expands the item when depth < maxDepth (or maxDepth is -1), else collapses
// it; then its children at depth + 1. The tree form handles every top item.
void ExpandTree(QTreeWidgetItem& item, int maxDepth, int depth = 0);
void ExpandTree(QTreeWidget& tree, int maxDepth);

// The four record-move buttons (first, previous, next, last) side by side,
// 315 twips each, from (left, top) in twips.
void PlaceMoveButtons(const std::array<QAbstractButton*, 4>& buttons, int leftTwips, int topTwips);
void EnableMoveButtons(const std::array<QAbstractButton*, 4>& buttons, bool enabled);

// The first column whose heading equals the caption (case ignored), -1 when none.
int GridColumnByCaption(const QAbstractItemModel& model, const QString& caption);

// Draws the file type's icon (size 16 or 32) into the label; false when
// nothing was drawn (another size).
bool DrawFileIcon(const QString& filePath, int size, QLabel& box);

}  // namespace velmarp
