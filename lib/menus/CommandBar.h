#pragma once
// The menu bar, toolbar and popup menus of the main window as one control of
// named bands holding tools. A tool's name is the command key it stands for;
// a click on it (or Enter in a text-entry tool) is reported by the bar, and
// the owner decides what the key does. Bands are realised as Qt widgets: a
// menu bar band as a QMenuBar, a toolbar band as a QToolBar, a popup band as
// a QMenu that other tools open as their submenu or that is shown on its own.

#include <QFont>
#include <QMainWindow>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace velmarp {

class CommandBar;
class CommandBand;

enum class BandType { Toolbar = 0, MenuBar = 1, Popup = 2 };

// Kinds of tools, numbered as the menu tables and popup builders store them.
namespace ToolKind {
inline constexpr int Button = 0;          // toolbar button
inline constexpr int DropDownButton = 1;  // toolbar button that drops down its band
inline constexpr int TextEntry = 3;       // a field the user types into
inline constexpr int MenuEntry = 4;       // plain menu entry
inline constexpr int Separator = 5;
inline constexpr int HostedWidget = 6;    // shows a widget of the window (a search box)
}  // namespace ToolKind

namespace ToolStyle {
inline constexpr int TextField = 0;
inline constexpr int Text = 1;
inline constexpr int Icon = 2;
inline constexpr int IconAndText = 3;
}  // namespace ToolStyle

// One entry of a band. Fields are plain settings; the band shows changes on
// its next refresh (popup bands refresh themselves each time they open).
class CommandTool {
public:
    CommandTool(CommandBand& band, int id, const QString& name) : id(id), name(name), band_(&band) {}
    CommandTool(const CommandTool&) = delete;
    CommandTool& operator=(const CommandTool&) = delete;

    CommandBand& band() const { return *band_; }

    int id = 0;
    QString name;  // the command key
    QString caption;
    int controlType = ToolKind::MenuEntry;
    int style = ToolStyle::Text;
    QIcon picture;
    bool enabled = true;
    bool visible = true;
    bool checked = false;
    QVariant tag;
    QString subBand;  // name of the band this entry opens
    QString hint;     // tooltip
    QString text;     // what was typed into a text-entry tool
    QPointer<QWidget> hostedWidget;

    void SetPicture(const QIcon& icon) { picture = icon; }

private:
    friend class CommandBand;
    friend class CommandBar;
    CommandBand* band_;
    QPointer<QAction> action_;
};

class CommandBand {
public:
    CommandBand(CommandBar& bar, const QString& name, BandType type);
    ~CommandBand();
    CommandBand(const CommandBand&) = delete;
    CommandBand& operator=(const CommandBand&) = delete;

    CommandBar& bar() const { return *bar_; }
    const QString& name() const { return name_; }
    BandType type() const { return type_; }
    QString caption;

    // Tools.Add: appends a tool.
    CommandTool& addTool(int id, const QString& name);
    // The first tool of that name (case-insensitive), or nullptr.
    CommandTool* tool(const QString& name) const;
    CommandTool* toolById(int id) const;
    int toolCount() const { return int(tools_.size()); }
    CommandTool& toolAt(int index) const { return *tools_.at(size_t(index)); }
    bool removeTool(const QString& name);
    void removeAllTools();

    bool isVisible() const { return visible_; }
    // Hiding a popup band that is open closes it.
    void setVisible(bool visible);

    // Rebuilds the band's widget from its tools.
    void refresh();
    // Shows a popup band as a context menu at the mouse and returns when it closes.
    void popupMenu();

    // The band's widget, made on first use: QMenu, QMenuBar or QToolBar.
    QMenu* menu();
    QWidget* widget();

private:
    friend class CommandBar;
    QAction* realise(CommandTool& tool, QWidget* container);
    void detachActions();
    // The menu bar's corner widget: the one given shown, any other hidden (never deleted).
    void setCorner(QWidget* corner);

    CommandBar* bar_;
    QString name_;
    BandType type_;
    bool visible_ = true;
    std::vector<std::unique_ptr<CommandTool>> tools_;
    std::unique_ptr<QMenu> menu_;
    QPointer<QMenuBar> menuBar_;
    QPointer<QToolBar> toolBar_;
    QPointer<QWidget> cornerHome_;  // where the corner widget goes back to
    bool ownsMenuBar_ = false;
};

class CommandBar : public QObject {
    Q_OBJECT
public:
    // With a host window, menu bar bands use its menu bar and toolbar bands are added to it.
    explicit CommandBar(QMainWindow* host = nullptr, QObject* parent = nullptr);
    ~CommandBar() override;

    QMainWindow* host() const { return host_; }

    // Bands.Add: a band of that name; an existing band of that name is replaced.
    CommandBand& addBand(const QString& name, BandType type);
    // The band of that name (case-insensitive); a missing name is an error.
    CommandBand& band(const QString& name) const;
    CommandBand* findBand(const QString& name) const;
    bool removeBand(const QString& name);
    int bandCount() const { return int(bands_.size()); }
    CommandBand& bandAt(int index) const { return *bands_.at(size_t(index)); }
    void removeAllBands();
    void removeAllTools();
    // Refreshes every band.
    void recalcLayout();

    int menuAnimation = 0;
    int menuFontStyle = 0;
    QFont font() const { return font_; }
    void setFont(const QFont& font);
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);

    // What the user does to a tool; the realised widgets call these, and so can
    // anything that acts for the user (a scripted popup in tests).
    void clickTool(CommandTool& tool);
    void keyInTool(CommandTool& tool, int keyCode, int shift);

signals:
    void toolClick(velmarp::CommandTool* tool);
    // Key codes as the system numbers them (13 Enter, 27 Esc, letters upper case);
    // shift: 1 Shift, 2 Ctrl, 4 Alt.
    void toolKeyDown(velmarp::CommandTool* tool, int keyCode, int shift);
    void bandOpen(velmarp::CommandBand* band);

private:
    friend class CommandBand;
    QPointer<QMainWindow> host_;
    std::vector<std::unique_ptr<CommandBand>> bands_;
    QFont font_;
    bool visible_ = true;
};

// Key code and shift state of a Qt key event, in the system's numbering.
int SystemKeyCode(int qtKey);
int SystemShiftState(Qt::KeyboardModifiers modifiers);

}  // namespace velmarp
