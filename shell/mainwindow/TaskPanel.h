#pragma once
// The task panel docked on the main window's left: four groups of frequent
// commands and the hint item that the application object rewrites. A click
// on an item sends its command key. As the menus, it offers only what the
// profile may open: an entry whose key it may not open is left out, and a
// group left without entries with it. An entry that creates (a client, a
// document ...) is offered only when the profile may also write what it
// creates; a click checks the levels again and a refusal names the entry.

#include <QDockWidget>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace velmarp {

class ImageList;

struct TaskItem {
    int id = 0;
    QString caption;
    QString image;
    QString key;  // empty for the hint item
    QStringList writes;  // the keys of what the entry creates, each needing a level that writes
};

struct TaskGroup {
    QString caption;
    QString hint;
    std::vector<TaskItem> items;
};

inline constexpr int kTaskHintItem = 90;
// What the hint item reads while no field gives a hint of its own.
inline const QString kTaskHintChoose = QStringLiteral("Scegli cosa fare...");

// The panel's groups and items in order.
const std::vector<TaskGroup>& TaskPanelGroups();

class TaskPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit TaskPanel(QWidget* parent = nullptr);

    // The session profile's level on a command key, as the dispatcher reads it.
    using KeyLevelOf = std::function<QString(const QString& key)>;

    // Empties the panel and builds its groups with the entries the levels
    // `levelOf` answers let through (CreateTaskPanel); a click asks it again.
    void CreateTaskPanel(const ImageList& images, const KeyLevelOf& levelOf);
    void setHint(const QString& text);
    QString hint() const;

    // What a click on an item does (also what tests use to click).
    void clickItem(int id);
    // Collapses the panel to its toggle or opens it again.
    void toggleCollapsed();
    bool isCollapsed() const { return collapsed_; }

signals:
    void commandRequested(const QString& key);

private:
    QWidget* body_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QToolButton* toggle_ = nullptr;
    QLabel* title_ = nullptr;
    QPointer<QLabel> hint_;
    // Whether the profile may use `item` now.
    bool offers(const TaskItem& item) const;
    // What a click on an item no longer offered tells: the command it lacks and the level.
    QString refusal(const TaskItem& item) const;

    QHash<int, QString> keys_;
    KeyLevelOf levelOf_;
    bool collapsed_ = false;
    int openWidth_ = 200;
};

}  // namespace velmarp
