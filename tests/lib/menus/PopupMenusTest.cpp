/*
 * Checks the popup menus at three levels: the ShowPopupMenu functions, the axPopup class and the
 * CommandBar bands beneath them. Most tests script the user's answer first through ScriptedPopups,
 * then show the menu and inspect the entries it recorded, so no real menu opens. One test uses the
 * real Qt presenter and drives the open menu with timers. The selected key and text of
 * ShowPopupMenu are shared state outside the call, while axPopup keeps its own. The band tests
 * work on a real window and check its Qt menus and actions directly.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include "support/ScriptedPopups.h"
#include "core/AppError.h"
#include "menus/CommandBar.h"
#include "menus/PopupHost.h"
#include "menus/PopupMenus.h"
#include "menus/PopupPresenter.h"
#include "menus/axPopup.h"

// Readable QString values in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace velmarp {
namespace {

using test::ScriptedPopups;
using test::ShownPopupEntry;

// Keys are kept in display order, so comparing the result checks the position of entries as well
// as their presence.
QStringList Names(const std::vector<ShownPopupEntry>& entries) {
    QStringList out;
    for (const auto& e : entries) out << e.name;
    return out;
}

QStringList Disabled(const std::vector<ShownPopupEntry>& entries) {
    QStringList out;
    for (const auto& e : entries)
        if (!e.enabled) out << e.name;
    return out;
}

TEST(ShowPopupMenu, CustomEntriesOnlyEndWithSeparatorAndAnnullaAndDismissGivesEmptyKey) {
    ScriptedPopups popups;
    popups.dismiss();
    // Leaves an old choice behind, so that the empty key expected below proves the dismissal
    // cleared it.
    SetPopupSelection(QStringLiteral("old"), QStringLiteral("old"));
    EXPECT_EQ(ShowPopupMenu(QStringLiteral("a\\uno;a\\due"), QStringLiteral("&Uno;&Due")), QString());
    EXPECT_EQ(PopupSelectedKey(), QString());
    // The recorded menu is read by index next, so the test must stop if nothing was shown.
    ASSERT_EQ(popups.shown().size(), 1u);
    const auto& shown = popups.shown()[0];
    EXPECT_EQ(Names(shown), (QStringList{"a\\uno", "a\\due", "MySep", "pop\\cancel"}));
    EXPECT_EQ(shown[1].caption, QStringLiteral("&Due"));
    EXPECT_EQ(shown[2].controlType, ToolKind::Separator);
    EXPECT_EQ(shown[3].caption, QStringLiteral("&Annulla"));
    EXPECT_EQ(shown[0].id, FirstPopupToolId);
    EXPECT_EQ(shown[0].tag, PopupToolTag);
    EXPECT_EQ(PopupHostBar().findBand(PopupBandName), nullptr) << "the temporary band goes with the menu";
}

TEST(ShowPopupMenu, ChosenEntryIsReturned) {
    ScriptedPopups popups;
    // The answer is scripted in capitals while the entry is in small letters. The entry is still
    // found, and its own spelling is what comes back. The closing semicolon in both lists does no
    // harm.
    popups.choose(QStringLiteral("A\\DUE"));
    EXPECT_EQ(ShowPopupMenu(QStringLiteral("a\\uno;a\\due;"), QStringLiteral("&Uno;&Due;")), QStringLiteral("a\\due"));
}

TEST(ShowPopupMenu, CustomKeysWithoutCaptionsShowTheirKeys) {
    ScriptedPopups popups;
    popups.dismiss();
    ShowPopupMenu(QStringLiteral("x\\uno;x\\due"), {}, {}, {}, true, false);
    const auto& shown = popups.shown()[0];
    // Nine standard entries take positions 0 to 8, a separator 9, the two custom entries 10 and
    // 11, and the last separator and Annulla 12 and 13.
    ASSERT_EQ(shown.size(), 9u + 1 + 2 + 2);
    EXPECT_EQ(shown[10].caption, QStringLiteral("x\\uno"));
    EXPECT_EQ(shown[11].caption, QStringLiteral("x\\due"));
    EXPECT_EQ(shown[11].controlType, ToolKind::MenuEntry);
    EXPECT_EQ(shown[13].caption, QStringLiteral("&Annulla"));
}

TEST(ShowPopupMenu, DisablePresetsCoverTheStandardEntriesOnly) {
    struct Case {
        QString disable;
        bool filters, clipboard;
        QStringList disabled;
    };
    // These are the entries that preset 8 turns off. Preset 9 adds "pop\nofiltri", so under 8 that
    // one stays usable.
    const QStringList sortFilter{"pop\\ordup", "pop\\orddown", "pop\\filtrosel", "pop\\filtroex",
                                 "pop\\X_filtrolike", "pop\\filtri", "pop\\delfiltro"};
    const QStringList clip{"pop\\cut", "pop\\copy", "pop\\paste"};
    const std::vector<Case> cases{
        {"9;", true, true, sortFilter + QStringList{"pop\\nofiltri"} + clip},
        {"8;", true, true, sortFilter + clip},
        {"8;", true, false, sortFilter},
        {"9;", false, true, clip},
        {"9;;1", true, true, sortFilter + QStringList{"pop\\nofiltri"} + clip + QStringList{"c\\due"}},
        {"", true, true, {}},
        {"1;", false, false, {"c\\uno"}},
    };
    for (const Case& c : cases) {
        // A fresh script for every case keeps index 0 pointing at the menu of that case.
        ScriptedPopups popups;
        popups.dismiss();
        ShowPopupMenu(QStringLiteral("c\\uno;c\\due"), QStringLiteral("Uno;Due"), {}, c.disable, c.filters,
                      c.clipboard);
        EXPECT_EQ(Disabled(popups.shown()[0]), c.disabled) << c.disable.toStdString() << c.filters << c.clipboard;
    }
}

// Entries that carry their own flag disable only themselves, after any standard entries.
TEST(ShowPopupMenu, EntriesWithTheirOwnFlagDisableOnlyThemselves) {
    const std::vector<PopupEntry> entries{{QStringLiteral("c\\uno"), QStringLiteral("Uno"), {}, true},
                                          {QStringLiteral("-"), QStringLiteral("-"), {}, true},
                                          {QStringLiteral("c\\due"), QStringLiteral("Due"), {}, false}};
    // The four combinations shift the custom entries down by different amounts, so a flag applied
    // by position to a standard entry would show up here.
    for (const auto& [filters, clipboard] : {std::pair{true, true}, {true, false}, {false, true}, {false, false}}) {
        ScriptedPopups popups;
        popups.dismiss();
        ShowPopupMenu(entries, filters, clipboard);
        EXPECT_EQ(Disabled(popups.shown()[0]), QStringList{"c\\due"}) << filters << clipboard;
    }
}

TEST(ShowPopupMenu, TextTypedIntoFiltroPerComesBackWithItsKey) {
    ScriptedPopups popups;
    popups.type(QStringLiteral("pop\\X_filtrolike"), QStringLiteral("rossi"));
    // With no custom keys, the clipboard entries are followed directly by the last separator and
    // Annulla, with no empty group between them.
    EXPECT_EQ(ShowPopupMenu({}, {}, {}, {}, true, true), QStringLiteral("pop\\X_filtrolike"));
    EXPECT_EQ(PopupSelectedText(), QStringLiteral("rossi"));
    const auto& shown = popups.shown()[0];
    EXPECT_EQ(shown[5].controlType, ToolKind::TextEntry);
    EXPECT_EQ(shown[5].style, ToolStyle::TextField);
    EXPECT_EQ(Names(shown).mid(9), (QStringList{"MySep", "pop\\cut", "pop\\copy", "pop\\paste", "MySep", "pop\\cancel"}));
}

// Show returns an empty key for Annulla, so callers can treat it as no choice, while SelectedKey
// still tells that Annulla was picked.
TEST(axPopupMenu, AnnullaGivesEmptyKeyButIsTheSelectedKey) {
    CommandBar bar;
    axPopup popup;
    popup.Init(&bar);
    popup.SetViewSort(true);
    popup.AddItem(QStringLiteral("w\\stampa"), QStringLiteral("&Stampa"));
    ScriptedPopups popups;
    popups.choose(QStringLiteral("pop\\cancel"));
    EXPECT_EQ(popup.Show(), QString());
    EXPECT_EQ(popup.SelectedKey(), QStringLiteral("pop\\cancel"));
    EXPECT_EQ(popups.shown()[0].back().caption, QStringLiteral("Annulla"));
}

TEST(axPopupMenu, DismissKeepsThePreviousChoiceUntilInit) {
    CommandBar bar;
    axPopup popup;
    popup.Init(&bar);
    popup.AddItem(QStringLiteral("w\\uno"), QStringLiteral("Uno"));
    ScriptedPopups popups;
    // Answers are used up in order, one for each menu shown: first a choice, then two dismissals.
    popups.choose(QStringLiteral("w\\uno")).dismiss().dismiss();
    EXPECT_EQ(popup.Show(), QStringLiteral("w\\uno"));
    // This menu is dismissed, yet Show returns the key of the earlier choice. A caller that reuses
    // the object cannot take a non-empty result as a new choice.
    EXPECT_EQ(popup.Show(), QStringLiteral("w\\uno"));
    EXPECT_EQ(popups.shown()[1].size(), 3u) << "Annulla is added once";
    // Init forgets the remembered key, so the next dismissal gives an empty one. The entry is
    // added again before showing.
    popup.Init();
    popup.AddItem(QStringLiteral("w\\uno"), QStringLiteral("Uno"));
    EXPECT_EQ(popup.Show(), QString());
    EXPECT_EQ(popup.SelectedKey(), QString());
}

TEST(axPopupMenu, StandardEntriesAndTheirEnabledGroups) {
    CommandBar bar;
    axPopup popup;
    popup.Init(&bar);
    popup.SetViewSort(true);
    popup.SetViewFilters(true);
    popup.SetViewClipboard(true);
    popup.AddItem(QStringLiteral("-"), QStringLiteral("-"));
    // A name between double percent signs addresses a whole group of standard entries, and a plain
    // key addresses one entry. Case is ignored in both.
    popup.SetItemEnabled(QStringLiteral("%%SORT%%"), false);
    popup.SetItemEnabled(QStringLiteral("%%filters%%"), false);
    popup.SetItemEnabled(QStringLiteral("POP\\COPY"), false);
    ScriptedPopups popups;
    // Must come after the filter group is disabled: the later call wins for this entry, which is
    // why it is absent from the disabled list and can accept typed text.
    popup.SetItemEnabled(QStringLiteral("pop\\x_filtronotlike"), true);
    popups.type(QStringLiteral("pop\\X_filtronotlike"), QStringLiteral("srl"));
    EXPECT_EQ(popup.Show(), QStringLiteral("pop\\X_filtronotlike"));
    EXPECT_EQ(popup.SelectedText(), QStringLiteral("srl"));
    const auto& shown = popups.shown()[0];
    EXPECT_EQ(Disabled(shown), (QStringList{"pop\\ordasc", "pop\\orddesc", "pop\\ordreset", "pop\\filtrosel",
                                            "pop\\filtroex", "pop\\X_filtrolike", "pop\\filtri", "pop\\copy"}));
    EXPECT_EQ(shown[7].caption, QStringLiteral("Filtro es&clude"));
    EXPECT_EQ(shown[7].controlType, ToolKind::TextEntry);
}

// Init is never called, so the popup has no command bar to work with and Show returns at once with
// an empty key.
TEST(axPopupMenu, WithoutMenuBarNothingIsShown) {
    axPopup popup;
    popup.AddItem(QStringLiteral("w\\uno"), QStringLiteral("Uno"));
    EXPECT_EQ(popup.Show(), QString());  // the scripted presenter fails on any menu shown
}

TEST(QtMenuPopup, ExecReturnsTheTriggeredEntry) {
    SetPopupPresenter(&QtMenuPopupPresenter());
    // The timers are set before the menu is shown, because ShowPopupMenu does not return until the
    // menu closes. They fire from the event loop that runs while it is open.
    QTimer::singleShot(50, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                if (a->objectName() == QLatin1String("c\\due")) {
                    // Triggering an action from code does not close its menu, so the menu is
                    // closed explicitly to let the call return.
                    a->trigger();
                    menu->close();
                }
        }
    });
    // If the entry is not found, this closes the menu after two seconds, so the test fails on the
    // key instead of hanging.
    QTimer::singleShot(2000, [] {
        if (QWidget* w = QApplication::activePopupWidget()) w->close();
    });
    const QString key = ShowPopupMenu(QStringLiteral("c\\uno;c\\due"), QStringLiteral("Uno;Due"));
    ScriptedPopups restore;  // puts the failing presenter of the test program back on exit
    EXPECT_EQ(key, QStringLiteral("c\\due"));
}

TEST(CommandBarBands, BandsByNameToolsByKeyAndSubmenus) {
    QMainWindow window;
    CommandBar bar(&window);
    // Asking for an unknown band by name throws, unlike findBand, which gives a null pointer.
    EXPECT_THROW(bar.band(QStringLiteral("mnumain")), AppError);
    CommandBand& main = bar.addBand(QStringLiteral("mnumain"), BandType::MenuBar);
    CommandBand& file = bar.addBand(QStringLiteral("mnufile"), BandType::Popup);
    CommandTool& heading = main.addTool(1, QStringLiteral("mnuFile"));
    heading.caption = QStringLiteral("&File");
    heading.subBand = QStringLiteral("mnufile");
    CommandTool& quit = file.addTool(2, QStringLiteral("app\\quit"));
    quit.caption = QStringLiteral("&Esci");
    // Turns the bands and tools described so far into Qt menus and actions; the window's menu bar
    // is read only after this.
    bar.recalcLayout();
    // Addresses are compared, so the lookup must ignore case and return the same object that
    // addBand gave, even though another band was added since.
    EXPECT_EQ(&bar.band(QStringLiteral("MNUMAIN")), &main);
    EXPECT_EQ(file.tool(QStringLiteral("APP\\QUIT")), &quit);
    ASSERT_EQ(window.menuBar()->actions().size(), 1);
    QMenu* sub = window.menuBar()->actions()[0]->menu();
    ASSERT_EQ(sub, file.menu());

    CommandTool* clicked = nullptr;
    QObject::connect(&bar, &CommandBar::toolClick, [&](CommandTool* t) { clicked = t; });
    bool opened = false;
    QObject::connect(&bar, &CommandBar::bandOpen, [&](CommandBand* b) { opened = b == &file; });
    // Stands in for the user opening the menu. The bar must report the band as opened, and its
    // actions are examined after that.
    emit sub->aboutToShow();
    EXPECT_TRUE(opened);
    ASSERT_EQ(sub->actions().size(), 1);
    sub->actions()[0]->trigger();
    EXPECT_EQ(clicked, &quit);

    // Removal ignores case and reports whether a band was found, so the second call gives false.
    // The heading stays in the menu bar but loses its submenu.
    EXPECT_TRUE(bar.removeBand(QStringLiteral("mnuFILE")));
    EXPECT_FALSE(bar.removeBand(QStringLiteral("mnufile")));
    EXPECT_EQ(window.menuBar()->actions()[0]->menu(), nullptr);
}

TEST(CommandBarBands, ATextEntryCaptionMarksTheAccessKeyOfItsBox) {
    QMainWindow window;
    CommandBar bar(&window);
    CommandBand& popup = bar.addBand(QStringLiteral("mnufiltro"), BandType::Popup);
    CommandTool& entry = popup.addTool(1, QStringLiteral("pop\\X_filtrolike"));
    entry.controlType = ToolKind::TextEntry;
    entry.caption = QStringLiteral("&Filtro per");
    // Builds the menu from the tool, creating the label and edit box looked up below.
    popup.refresh();
    auto* label = popup.menu()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    // A label with a buddy draws "&F" as an underlined F, not as an ampersand.
    EXPECT_EQ(label->buddy(), popup.menu()->findChild<QLineEdit*>(QStringLiteral("pop\\X_filtrolike")));
}

// A widget of the window shown by a tool (the address-book search) lives as
// long as the window: a menu bar shows it in its corner, a popup or toolbar
// inside the entry, and rebuilding or removing the bands gives it back.
TEST(CommandBarBands, HostedWidgetOutlivesEveryRebuild) {
    QMainWindow window;
    // The guarded pointer becomes null if the widget is deleted, which lets the checks below
    // detect a lost widget without touching freed memory.
    QPointer<QWidget> box = new QWidget(&window);
    CommandBar bar(&window);
    // Later rounds add bands with the same names again, so a widget given back by one round must
    // be usable in the next.
    for (int round = 0; round < 3; ++round) {
        CommandBand& menuBar = bar.addBand("mnumain", BandType::MenuBar);
        CommandTool& corner = menuBar.addTool(1, "app\\contact");
        corner.controlType = ToolKind::HostedWidget;
        corner.hostedWidget = box;
        menuBar.refresh();
        // The second refresh replaces a corner that already holds the widget, and must not delete
        // it along the way.
        menuBar.refresh();
        ASSERT_FALSE(box.isNull());
        EXPECT_EQ(window.menuBar()->cornerWidget(Qt::TopRightCorner), box.data());

        CommandBand& popup = bar.addBand("mnusearch", BandType::Popup);
        CommandTool& inside = popup.addTool(2, "app\\contact");
        inside.controlType = ToolKind::HostedWidget;
        inside.hostedWidget = box;
        popup.refresh();
        // The widget has moved from the corner into the popup. It sits in a container inside the
        // menu, so the menu is its grandparent.
        EXPECT_EQ(box->parentWidget()->parentWidget(), popup.menu());
        bar.removeAllBands();
        ASSERT_FALSE(box.isNull());
        EXPECT_EQ(box->parentWidget(), &window);
        EXPECT_EQ(window.menuBar()->cornerWidget(Qt::TopRightCorner), nullptr);
    }
}

}  // namespace
}  // namespace velmarp
