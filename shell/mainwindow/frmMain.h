#pragma once
// The program's main window: the menu bar and toolbar of the command bar,
// the MDI area holding the data windows, the task panel on the left, the
// address-book pane on the right and the status bar with its three panels.
// Every action becomes a command key sent through commandRequested.

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <functional>

#include "mainwindow/MenuBuilder.h"
#include "menus/CommandBar.h"
#include "menus/ImageList.h"

class QMdiArea;
class QMdiSubWindow;

namespace velmarp {

class SearchPane;
class TaskPanel;

// A status bar panel; a double-click on it sends its command key, if any.
class StatusPanel : public QLabel {
    Q_OBJECT
public:
    StatusPanel(const QString& key, QWidget* parent) : QLabel(parent), key_(key) {}
    void doubleClick() { if (!key_.isEmpty()) emit commandRequested(key_); }

signals:
    void commandRequested(const QString& key);

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { doubleClick(); }

private:
    QString key_;
};

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    QMdiArea* mdiArea() const { return mdi_; }
    CommandBar& commandBar() { return bar_; }
    const ImageList& images() const { return images_; }
    TaskPanel* taskPanel() const { return task_; }
    SearchPane* searchPane() const { return search_; }
    // The address-book search: its icon and box, shown in the menu bar's corner.
    QWidget* searchTool() const { return searchTool_; }
    QLineEdit* searchBox() const { return txtSearch_; }
    // Panels 1 activity, 2 session, 3 printer.
    StatusPanel* statusPanel(int panel) const { return panels_[panel - 1]; }

    // Shows a data window as a child of the window area, deleted when it
    // closes; its frame closes with it (whether the user closes the frame or
    // the window closes itself from its own buttons). `prepare` runs once the
    // window is in the area and before it is sized to fit the area and shown.
    QMdiSubWindow* openChild(QWidget* form, const std::function<void()>& prepare = {});

    // Brings a child window that is already open to the front, restored to its normal size.
    void bringForward(QWidget* form);
    // Brings the loaded window at that position forward (0: this window),
    // restoring a child window to its normal size.
    void activateForm(int position);
    // The visible child windows as the window menu lists them.
    std::vector<OpenWindow> openWindows() const;

signals:
    void commandRequested(const QString& key);
    // A click found the menu bar missing or hidden: the menus are built again.
    void menuRebuildRequested();

private:
    void onToolClick(CommandTool* tool);
    void onToolKey(CommandTool* tool, int keyCode, int shift);
    void onBandOpen(CommandBand* band);

    QMdiArea* mdi_;
    CommandBar bar_;
    ImageList images_;
    QPointer<QWidget> searchTool_;
    QPointer<QLineEdit> txtSearch_;
    TaskPanel* task_;
    SearchPane* search_;
    StatusPanel* panels_[3];
};

}  // namespace velmarp
