#pragma once
// "Visualizzatore": the result of a stored view (Tabelle, category VIEW: Cod
// the name, Desc the title, Memo1 the data source, Memo2 the actions) or of a
// free statement, in a read-only grid with its row count, export to a
// spreadsheet, sort and filter from the context menu, and actions that carry
// out command keys with values of the current row. The statement runs read-only
// and only a single SELECT (or WITH) statement, or a stored query's name, runs.

#include <QWidget>
#include <vector>

#include "viewer/ViewActions.h"

class QLabel;
class QPushButton;

namespace velmarp {

namespace db {
class Connection;
}
class DataGrid;
class GradientBand;

class frmView : public QWidget {
public:
    explicit frmView(db::Connection& company, QWidget* parent = nullptr);
    ~frmView() override;

    QString ViewName;      // a stored view, read when the window loads
    QString ViewTitle;
    QString DataSource;    // SQL text or a stored query's name
    QString PopupActions;  // the action lines
    bool IsLoaded = false;

    // Shows the window and runs the view; on a window already loaded, brings it forward only.
    void Init();
    // Runs the view again ("&Aggiorna").
    void Refresh();
    // Carries out an action key as the actions and context menus do.
    void RunAction(const QString& key);
    // The menus' entries: the actions menu (without context flag) or the
    // context menu's own entries, their keys expanded for the current row.
    std::vector<ViewAction> MenuEntries(bool context) const;
    void ShowActionsMenu();
    void ShowContextMenu();

    DataGrid* grid() const { return grid_; }
    QLabel* titleBar() const { return title_; }
    QLabel* messageBar() const { return message_; }
    const std::vector<ViewAction>& actions() const { return actions_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadDefinition();
    void runView();
    void showRowCount();
    void layOut();

    db::Connection& company_;
    GradientBand* band_;
    QLabel* title_;
    DataGrid* grid_;
    QLabel* message_;
    QPushButton* refresh_;
    QPushButton* actionsButton_;
    QPushButton* exit_;
    std::vector<ViewAction> actions_;
    QString filterDescription_;
};

}  // namespace velmarp
