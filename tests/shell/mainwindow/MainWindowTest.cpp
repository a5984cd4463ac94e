// The main window of a real session on SQLite: menus per profile, refused
// keys, the task panel, the address-book search, the maintenance menu, and
// extension components loaded from the plugin folder, answering, vetoing and
// told when the program quits.
#include <QFile>
#include <QSettings>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTableWidget>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "app/ShellHost.h"
#include "controlpanel/frmConfig.h"
#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "files/IniAccess.h"
#include "mainwindow/MenuBuilder.h"
#include "mainwindow/SearchPane.h"
#include "mainwindow/TaskPanel.h"
#include "mainwindow/frmMain.h"
#include "session/LoginForm.h"
#include "session/Session.h"
#include "support/ScriptedPopups.h"
#include "support/ScriptedPrompter.h"
#include "support/ScriptedShellHost.h"
#include "users/frmUsrMgr.h"
#include "support/Refusals.h"

using namespace velmarp;

namespace {

using test::Login;
using test::ScriptedShellHost;

// Every command key the menus and toolbar of the window offer.
QStringList OfferedKeys(CommandBar& bar) {
    QStringList keys;
    for (int b = 0; b < bar.bandCount(); ++b) {
        CommandBand& band = bar.bandAt(b);
        for (int t = 0; t < band.toolCount(); ++t) {
            const CommandTool& tool = band.toolAt(t);
            if (tool.visible && tool.name.contains('\\')) keys << tool.name.toLower();
        }
    }
    keys.removeDuplicates();
    return keys;
}

// The keys of the entries the task panel offers.
QStringList TaskKeys(TaskPanel& panel) {
    QStringList keys;
    for (QToolButton* entry : panel.findChildren<QToolButton*>())
        if (entry->objectName().contains('\\')) keys << entry->objectName();
    return keys;
}

// The screen every window must fit, with its command buttons in view.
const QRect kScreen(0, 0, 1366, 768);

// Whether the widget is seen whole: inside each parent up to its window, and
// that window inside the screen.
bool ShownWhole(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
        if (!p->rect().contains(QRect(w->mapTo(p, QPoint(0, 0)), w->size()))) return false;
        if (p->isWindow()) {
            // The client area where the window's frame begins (a frame of its own is not drawn everywhere).
            const QRect client = p->geometry().translated(p->frameGeometry().topLeft() - p->geometry().topLeft());
            return kScreen.contains(client) || !p->isVisible();
        }
    }
    return true;
}

// The command buttons of a window that are not shown whole (buttons on a
// scrolling page are reached by scrolling).
QStringList ButtonsOffScreen(QWidget* window) {
    QStringList off;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (!b->isVisibleTo(window)) continue;
        bool scrolling = false;
        for (QWidget* p = b->parentWidget(); p && p != window && !scrolling; p = p->parentWidget())
            scrolling = qobject_cast<QScrollArea*>(p) != nullptr;
        if (!scrolling && !ShownWhole(b)) off << b->text();
    }
    return off;
}

QPushButton* ButtonNamed(QWidget* window, const QString& text) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == text && b->isVisible()) return b;
    return nullptr;
}

// How a window opened from a menu key is left with its own controls: the
// button's text, or Esc when it has no exit button.
struct MenuWindow {
    const char* key;
    const char* exitButton;
};
const MenuWindow kMenuWindows[] = {
    {"tools\\nuovo_esercizio", "&Esci"}, {"tools\\cambia_esercizio", "&Esci"}, {"archivi\\azienda", "&Esci"},
    {"tools\\usrmgr", ""},              {"tools\\controlpanel", "&Chiudi"}, {"help\\about", "&Chiudi"},
    {"tools\\config_archivi", "&Esci"}, {"app\\setupfont", ""},           {"contab\\parametri", "&Esci"},
    {"tools\\memo", "&Esci"},
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetClock(&clock_);
        host_.attach(session_);
        prompter_.answer(PromptAnswer::Ok);  // the "DEBUG!  --> IDPC" box
        ASSERT_TRUE(session_.Main());
        session_.app().setStatusSink(&host_);
        // Commands whose windows other subsystems provide, recorded here.
        for (const char* view : {"documenti\\*", "archivi\\clienti"})
            host_.dispatcher().registerCommand(QString(view).section('\\', 0, 0), QString(view).section('\\', 1),
                                               [this](const Command& c) {
                ran_ << c.key.text();
                return true;
            });
    }
    void TearDown() override { SetClock(nullptr); }

    void login(const Login& l) {
        host_.logins = {l};
        ASSERT_TRUE(session_.OpenArchives());
    }
    void addUser(const QString& user, const QString& profile) { test::AddUser(*session_.app().cnnb, user, profile); }
    void grant(const QString& profile, const QString& key, const QString& level) {
        test::Grant(*session_.app().cnnb, profile, key, level);
    }

    FixedClock clock_{LocalDateTime(QDate(2026, 5, 4), QTime(8, 0))};
    test::SessionFolders dir_;
    test::ScriptedPrompter prompter_;
    frmMain window_;
    ScriptedShellHost host_{window_};
    Session session_{dir_.environment(), host_};
    QStringList ran_;
};

TEST_F(MainWindowTest, MenusDifferBetweenProfilesAndTheAdministratorSeesEveryEntry) {
    login({"Administrator"});
    CommandBar& bar = window_.commandBar();
    const QStringList admin = OfferedKeys(bar);
    // Every entry of the menu catalogue that has a place in the menus.
    db::Recordset features = session_.app().cnnb->query(
        "SELECT Chiave FROM Features WHERE Chiave <> '' AND mnuParent <> '' ORDER BY ID");
    for (features.moveFirst(); !features.eof(); features.moveNext()) {
        const QString key = features.text("Chiave");
        if (key == "documenti\\0" || key == "window\\0") continue;  // filled from the types / when opened
        EXPECT_TRUE(admin.contains(key, Qt::CaseInsensitive)) << key.toStdString();
    }
    for (int i = 0; i < bar.band(kMenuBarBand).toolCount(); ++i)
        EXPECT_TRUE(bar.band(kMenuBarBand).toolAt(i).visible) << bar.band(kMenuBarBand).toolAt(i).name.toStdString();
    EXPECT_TRUE(admin.contains("app\\contact"));
    EXPECT_FALSE(session_.session().RightsFromCompany);
    int entries = 0;
    for (const TaskGroup& group : TaskPanelGroups())
        for (const TaskItem& item : group.items) entries += item.key.isEmpty() ? 0 : 1;
    EXPECT_EQ(TaskKeys(*window_.taskPanel()).size(), entries) << "the administrator's task panel offers every entry";

    addUser("mario", "Segreteria");
    grant("Segreteria", "archivi\\clienti", "none");
    grant("Segreteria", "archivi\\dest", "");
    grant("Segreteria", "app\\quit", "full");
    grant("Segreteria", "zaru\\docprtprof", "view");
    host_.logins = {{"mario"}};
    ASSERT_TRUE(session_.RestartSession());
    const QStringList mario = OfferedKeys(bar);
    EXPECT_TRUE(mario.contains("archivi\\dest"));
    EXPECT_TRUE(mario.contains("app\\quit"));
    EXPECT_FALSE(mario.contains("archivi\\clienti"));
    EXPECT_FALSE(mario.contains("zaru\\servizi\\0"));
    EXPECT_FALSE(bar.band(kToolbarBand).tool("archivi\\clienti"));
    EXPECT_EQ(bar.band(kMenuBarBand).tool("mnuritenute"), nullptr);  // a heading left with no entries

    // The task panel offers, as the menus, only what the profile may open.
    const QStringList tasks = TaskKeys(*window_.taskPanel());
    EXPECT_TRUE(tasks.contains("zaru\\docprtprof"));
    EXPECT_FALSE(tasks.contains("archivi\\clienti"));
    // A key denied to the profile is refused wherever it comes from; the panel's entry for it sends nothing.
    prompter_.answer(PromptAnswer::Ok);
    const size_t before = prompter_.asked().size();
    window_.taskPanel()->clickItem(1);
    EXPECT_FALSE(host_.dispatcher().RunCommand("archivi\\clienti\\C001"));
    EXPECT_TRUE(ran_.isEmpty());
    ASSERT_EQ(prompter_.asked().size(), before + 1);
    EXPECT_TRUE(test::IsRefusal(prompter_.asked()[before].text)) << (prompter_.asked()[before].text).toStdString();
}

// The task panel is built from the rights whenever the menus are: a level
// changed through the rights window during the session is followed by neither
// until the menus are built again (the dispatcher holds the key to the new
// level at once), then by both.
TEST_F(MainWindowTest, TheTaskPanelFollowsTheRightsWheneverTheMenusDo) {
    login({"Administrator"});
    addUser("mario", "Segreteria");
    grant("Segreteria", "archivi\\clienti", "none");
    grant("Segreteria", "zaru\\docprtprof", "view");
    grant("Segreteria", "tools\\usrmgr", "full");
    host_.logins = {{"mario"}};
    ASSERT_TRUE(session_.RestartSession());
    CommandBar& bar = window_.commandBar();
    TaskPanel& panel = *window_.taskPanel();
    ASSERT_FALSE(OfferedKeys(bar).contains("archivi\\clienti"));
    ASSERT_FALSE(TaskKeys(panel).contains("archivi\\clienti"));
    ASSERT_TRUE(TaskKeys(panel).contains("zaru\\docprtprof"));

    // The profile's own levels changed through the rights window, as the control panel shows it.
    {
        frmUsrMgr editor(session_.app(), &window_);
        editor.ItemType = 1;
        editor.ItemName = "Segreteria";
        editor.Init();
        QTableWidget* grid = editor.rightsGrid();
        const auto rowOf = [grid](const QString& key) {
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->item(r, 1)->text() == key) return r;
            return -1;
        };
        test::ScriptedPopups popups;
        popups.choose("full").choose("none");
        editor.RightsPopup(rowOf("archivi\\clienti"));
        editor.RightsPopup(rowOf("zaru\\docprtprof"));
        ASSERT_TRUE(editor.Confirm());
    }
    EXPECT_TRUE(host_.dispatcher().RunCommand("archivi\\clienti"));
    EXPECT_EQ(ran_, QStringList{"archivi\\clienti"}) << "the dispatcher reads the new level";
    EXPECT_FALSE(OfferedKeys(bar).contains("archivi\\clienti")) << "the menus stay as built";
    EXPECT_FALSE(TaskKeys(panel).contains("archivi\\clienti")) << "the task panel stays as the menus";
    EXPECT_TRUE(TaskKeys(panel).contains("zaru\\docprtprof"));

    // A click that finds the menu bar hidden builds the menus again: the task panel with them.
    bar.band(kMenuBarBand).setVisible(false);
    bar.clickTool(bar.band(kMenuBarBand).toolAt(0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(OfferedKeys(bar).contains("archivi\\clienti"));
    EXPECT_TRUE(TaskKeys(panel).contains("archivi\\clienti"));
    EXPECT_FALSE(TaskKeys(panel).contains("zaru\\docprtprof"));
    EXPECT_FALSE(OfferedKeys(bar).contains("zaru\\docprtprof"));
}

// An entry that creates is offered only to a profile that may write what it
// creates: at "view" on the clients and the invoices, "Inserisci un nuovo
// cliente" and "Crea una fattura manuale" are left out, a print at "view"
// stays. Lowered after the panel was built, an entry is refused at the
// click, the refusal naming it, and nothing is sent.
TEST_F(MainWindowTest, AnEntryThatCreatesIsOfferedOnlyToAProfileThatMayWriteWhatItCreates) {
    login({"Administrator"});
    addUser("mario", "Segreteria");
    grant("Segreteria", "archivi\\clienti", "view");
    grant("Segreteria", "documenti\\fatt", "view");
    grant("Segreteria", "documenti\\prof", "edit");
    grant("Segreteria", "zaru\\docprtprof", "view");
    grant("Segreteria", "zaru\\anagservizi", "edit");
    grant("Segreteria", "tools\\usrmgr", "full");
    host_.logins = {{"mario"}};
    ASSERT_TRUE(session_.RestartSession());
    TaskPanel& panel = *window_.taskPanel();
    const QStringList tasks = TaskKeys(panel);
    EXPECT_FALSE(tasks.contains("archivi\\clienti")) << tasks.join('|').toStdString();
    EXPECT_FALSE(tasks.contains("documenti\\fatt")) << tasks.join('|').toStdString();
    EXPECT_TRUE(tasks.contains("documenti\\prof")) << tasks.join('|').toStdString();
    EXPECT_TRUE(tasks.contains("zaru\\docprtprof")) << tasks.join('|').toStdString();
    // The menus still open the clients and the invoices to be viewed.
    EXPECT_TRUE(OfferedKeys(window_.commandBar()).contains("archivi\\clienti"));

    {
        frmUsrMgr editor(session_.app(), &window_);
        editor.ItemType = 1;
        editor.ItemName = "Segreteria";
        editor.Init();
        QTableWidget* grid = editor.rightsGrid();
        int row = -1;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 1)->text() == "zaru\\anagservizi") row = r;
        ASSERT_GE(row, 0);
        test::ScriptedPopups popups;
        popups.choose("view");
        editor.RightsPopup(row);
        ASSERT_TRUE(editor.Confirm());
    }
    ASSERT_TRUE(TaskKeys(panel).contains("zaru\\anagservizi")) << "the panel stays as built";
    prompter_.answer(PromptAnswer::Ok);
    const size_t before = prompter_.asked().size();
    ran_.clear();
    panel.findChild<QToolButton*>("zaru\\anagservizi")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran_.isEmpty()) << ran_.join('|').toStdString();
    ASSERT_EQ(prompter_.asked().size(), before + 1);
    EXPECT_EQ(prompter_.asked()[before].text, test::RefusalOf("zaru\\anagservizi", "modifica"));
}

TEST_F(MainWindowTest, TaskPanelSearchAndMenuClicksBecomeCommands) {
    login({"Administrator"});
    TaskPanel& panel = *window_.taskPanel();
    EXPECT_EQ(panel.hint(), "Scegli cosa fare...");
    panel.clickItem(13);
    EXPECT_EQ(ran_, QStringList{"documenti\\fatt"});
    EXPECT_EQ(panel.hint(), "Scegli cosa fare...");  // every command resets the hint, never to "..."
    session_.app().Hint("Inserire il codice");
    EXPECT_EQ(panel.hint(), "Inserire il codice");

    // A key of a window no subsystem has registered yet.
    prompter_.answer(PromptAnswer::Ok);
    const size_t before = prompter_.asked().size();
    panel.clickItem(2);
    ASSERT_EQ(prompter_.asked().size(), before + 1);
    EXPECT_EQ(prompter_.asked().back().text, kNotYetAvailable);

    // A menu click runs once the click has returned.
    ran_.clear();
    window_.commandBar().clickTool(window_.commandBar().band(kDocumentsBand).addTool(9999, "documenti\\NC"));
    EXPECT_TRUE(ran_.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(ran_, QStringList{"documenti\\nc"});

    // The address book: the parties whose name contains the text, clients first, then suppliers, then the others.
    db::Connection& company = *session_.app().cnn;
    company.execute("INSERT INTO TbClient (cmclcodcli, cmclRagSoc, cmclcitta, cmclTelef1, cmclemail) VALUES "
                    "('C002', 'Studio Zanella & Figli', 'Roma', '06 1234', 'info@zanella.it'), "
                    "('C003', 'Zanellato 50%', 'Pisa', '', '')");
    company.execute("INSERT INTO TbFornitori (cmfocodfor, cmfoRagSoc) VALUES ('F001', 'Carta Zanella')");
    company.execute("INSERT INTO Anagrafiche (TipoAnag, CodAnag, RagSoc, Tel1) VALUES ('X', 'R01', 'Anna Zanella', '333')");
    ran_.clear();
    EXPECT_TRUE(host_.dispatcher().RunCommand("app\\search\\ZANEL"));
    SearchPane& pane = *window_.searchPane();
    QStringList found;
    for (const ContactHit& h : pane.hits()) found << h.TipoAnag + ":" + h.CodAnag;
    EXPECT_EQ(found, (QStringList{"C:C002", "C:C003", "F:F001", "X:R01"}));
    EXPECT_EQ(pane.hits()[0].Tel1, "06 1234");
    EXPECT_EQ(pane.hits()[3].Tel1, "333");
    EXPECT_EQ(pane.grid()->item(1, 2)->text(), "Zanellato 50%");
    EXPECT_FALSE(pane.isHidden());
    pane.openRow(0);
    EXPECT_EQ(ran_, QStringList{"archivi\\clienti\\c002"});
    EXPECT_TRUE(pane.isHidden());
    // A supplier has no registry window: the key does nothing and the pane closes.
    EXPECT_TRUE(host_.dispatcher().RunCommand("app\\search\\zanel"));
    pane.openRow(2);
    EXPECT_EQ(ran_.size(), 1);
    // Wildcards are plain text; a text after "\\" is not searched.
    EXPECT_TRUE(host_.dispatcher().RunCommand("app\\search\\lato 50%"));
    ASSERT_EQ(pane.hits().size(), 1u);
    EXPECT_TRUE(host_.dispatcher().RunCommand("app\\search\\zzz\\Zanella"));
    EXPECT_TRUE(pane.hits().empty());
    ran_.clear();
    pane.openRow(-1);
    EXPECT_TRUE(ran_.isEmpty());

    // The status bar's session panel opens the change of year, with nothing to say.
    const size_t asked = prompter_.asked().size();
    window_.statusPanel(2)->doubleClick();
    EXPECT_EQ(prompter_.asked().size(), asked);
    ASSERT_EQ(window_.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(window_.mdiArea()->subWindowList().front()->widget()->windowTitle(), "Cambio anno di esercizio");
}

// Log-off and change of company rebuild the menus; the address-book box shown
// in the menu bar's corner survives every rebuild and keeps searching.
TEST_F(MainWindowTest, LogOffAndChangeOfCompanyFiveTimesKeepTheSearchBoxAlive) {
    window_.resize(1366, 700);
    window_.show();
    login({"Administrator"});
    for (int i = 0; i < 5; ++i) {
        for (const char* key : {"app\\logoff", "tools\\cambia_azienda"}) {
            const QString company = i % 2 ? "DEMO" : "DEMO_P";
            host_.logins = {{"Administrator", company}};
            ASSERT_TRUE(host_.dispatcher().RunCommand(key));
            QCoreApplication::processEvents();  // the restart runs after the click
            ASSERT_TRUE(host_.logins.empty()) << key;
            EXPECT_EQ(session_.session().IDAzienda, company);
            QLineEdit* box = window_.searchBox();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(window_.menuBar()->cornerWidget(Qt::TopRightCorner), window_.searchTool());
            EXPECT_TRUE(box->isVisible());
        }
    }
    session_.app().cnn->execute("INSERT INTO TbClient (cmclcodcli, cmclRagSoc) VALUES ('C002', 'Studio Zanella')");
    window_.searchBox()->setText("zanel");
    emit window_.searchBox()->returnPressed();
    ASSERT_EQ(window_.searchPane()->hits().size(), 1u);
    EXPECT_FALSE(window_.searchPane()->isHidden());
}

// Every window a menu key opens fits a 1366x768 screen with its command
// buttons in view, and closes cleanly both from its frame's close button and
// from its own exit button, leaving no empty frame behind.
TEST_F(MainWindowTest, EveryMenuWindowFitsTheScreenAndClosesByItsButtons) {
    window_.show();
    window_.setGeometry(kScreen);
    login({"Administrator"});
    QApplication::processEvents();
    const QStringList offered = OfferedKeys(window_.commandBar());
    for (const MenuWindow& w : kMenuWindows) {
        ASSERT_TRUE(offered.contains(w.key)) << w.key;
        for (const bool byFrame : {true, false}) {
            SCOPED_TRACE(std::string(w.key) + (byFrame ? " closed by its frame" : " closed by its own button"));
            QStringList off;
            bool closed = false;
            auto leave = [&](QWidget* window) {
                off = ButtonsOffScreen(window);
                // Nothing of the window cut: it got at least the room its layout needs.
                QWidget* form = qobject_cast<QMdiSubWindow*>(window) ? qobject_cast<QMdiSubWindow*>(window)->widget() : window;
                const QSize needed = form->minimumSizeHint();
                if (needed.width() > form->width() || needed.height() > form->height())
                    off << QStringLiteral("(window cut: needs %1x%2)").arg(needed.width()).arg(needed.height());
                for (QLabel* label : form->findChildren<QLabel*>())
                    if (label->text().endsWith(' ')) off << QStringLiteral("(label \"%1\")").arg(label->text());
                if (byFrame) {
                    window->close();
                } else if (QPushButton* exit = w.exitButton[0] ? ButtonNamed(window, w.exitButton) : nullptr) {
                    exit->click();
                } else {
                    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(window->focusWidget() ? window->focusWidget() : window, &esc);
                }
                closed = true;
            };
            // A modal window is left while it runs.
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (QWidget* modal = QApplication::activeModalWidget(); modal && !closed) leave(modal);
            });
            poll.start(20);
            ASSERT_TRUE(host_.dispatcher().RunCommand(w.key));
            poll.stop();
            if (!closed) {
                const QList<QMdiSubWindow*> frames = window_.mdiArea()->subWindowList();
                ASSERT_EQ(frames.size(), 1);
                QApplication::processEvents();
                leave(byFrame ? static_cast<QWidget*>(frames.front()) : frames.front()->widget());
                QApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(window_.mdiArea()->subWindowList().isEmpty());
            }
            EXPECT_TRUE(closed);
            EXPECT_TRUE(off.isEmpty()) << off.join(", ").toStdString();
        }
    }
    // Windows left open go with the main window.
    ASSERT_TRUE(host_.dispatcher().RunCommand("tools\\nuovo_esercizio"));
    ASSERT_TRUE(host_.dispatcher().RunCommand("archivi\\azienda"));
    EXPECT_EQ(window_.mdiArea()->subWindowList().size(), 2);
}

// On a 1366x768 screen the toolbar shows every entry, the task panel's
// entries are not cut, and the window menu lists the open windows from 1.
TEST_F(MainWindowTest, MenusToolbarAndTaskPanelFitTheScreen) {
    window_.show();
    window_.setGeometry(kScreen);
    login({"Administrator"});
    QApplication::processEvents();
    auto* toolbar = window_.findChild<QToolBar*>(kToolbarBand);
    ASSERT_NE(toolbar, nullptr);
    for (QAction* a : toolbar->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        QWidget* button = toolbar->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible()) << a->objectName().toStdString();
    }
    for (QToolButton* task : window_.taskPanel()->findChildren<QToolButton*>()) {
        if (task->objectName() == "abrtask") continue;
        EXPECT_GE(task->width(), task->sizeHint().width()) << task->text().toStdString();
    }

    ASSERT_TRUE(host_.dispatcher().RunCommand("tools\\nuovo_esercizio"));
    CommandBand& windows = window_.commandBar().band(kWindowBand);
    emit window_.commandBar().bandOpen(&windows);
    ASSERT_GE(windows.toolCount(), 1);
    EXPECT_EQ(windows.toolAt(0).name, "window\\1");
    EXPECT_EQ(windows.toolAt(0).caption, "&1 Apertura nuovo esercizio");
}

// The program's own words: one message for what is not there yet, the
// manual under the program's name, no stray blanks.
TEST_F(MainWindowTest, MessagesOfTheMenus) {
    login({"Administrator"});
    const struct {
        const char* key;
        PromptAnswer answer;
        QString text;
    } cases[] = {
        {"magazzino\\listini", PromptAnswer::Ok, "procedura non disponibile nella versione beta"},
        {"help\\guida", PromptAnswer::Ok,
         "Guida in linea non disponibile (" + dir_.filePath("program/ManualeVELMARP.pdf") + ")"},
        {"manutenzione\\compact", PromptAnswer::No, "Procedere con la compattazione dell'archivio dell'azienda?"},
        {"manutenzione\\backup", PromptAnswer::No, "Procedere con la copia di sicurezza dell'archivio dell'azienda?"},
    };
    for (const auto& c : cases) {
        prompter_.answer(c.answer);
        EXPECT_TRUE(host_.dispatcher().RunCommand(c.key));
        ASSERT_FALSE(prompter_.asked().empty());
        EXPECT_EQ(prompter_.asked().back().text, c.text) << c.key;
    }
}

// tools\\usrmgr opens the control panel on "Utenti e profili" with its list.
TEST_F(MainWindowTest, UsersKeyOpensTheUsersAndProfilesList) {
    login({"Administrator"});
    QStringList listed;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* panel = qobject_cast<frmConfig*>(QApplication::activeModalWidget());
        if (!panel) return;
        for (int i = 0; i < panel->list()->topLevelItemCount(); ++i) listed << panel->list()->topLevelItem(i)->text(0);
        panel->reject();
    });
    poll.start(20);
    ASSERT_TRUE(host_.dispatcher().RunCommand("tools\\usrmgr"));
    EXPECT_EQ(listed, (QStringList{"Utenti", "Profili"}));
}

TEST_F(MainWindowTest, MaintenanceSessionShowsOnlyTheMaintenanceMenu) {
    login({"Administrator"});
    host_.logins = {{"Administrator", "DEMO", true}};
    ASSERT_TRUE(session_.RestartSession());
    CommandBar& bar = window_.commandBar();
    EXPECT_EQ(bar.findBand(kToolbarBand), nullptr);
    EXPECT_EQ(OfferedKeys(bar), (QStringList{"manutenzione\\compact", "manutenzione\\repair", "manutenzione\\backup",
                                             "manutenzione\\senddb", "manutenzione\\deletetmp", "app\\quit"}));
    // Compaction on the company file, which a maintenance session has not opened.
    prompter_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    EXPECT_TRUE(host_.dispatcher().RunCommand("manutenzione\\compact"));
    EXPECT_EQ(prompter_.asked().back().text, "L'archivio è stato compattato con successo!");
    prompter_.answer(PromptAnswer::No);
    EXPECT_TRUE(host_.dispatcher().RunCommand("manutenzione\\repair"));
    EXPECT_EQ(prompter_.pending(), 0);
    // The backup beside the company file, and the work tables removed.
    prompter_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    EXPECT_TRUE(host_.dispatcher().RunCommand("manutenzione\\backup"));
    EXPECT_TRUE(prompter_.asked().back().text.startsWith("Copia di sicurezza eseguita correttamente!"))
        << prompter_.asked().back().text.toStdString();
    prompter_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    EXPECT_TRUE(host_.dispatcher().RunCommand("manutenzione\\deletetmp"));
    EXPECT_EQ(prompter_.asked().back().text, "Rimozione delle tabelle temporanee eseguita con successo!");
}

TEST_F(MainWindowTest, ExtensionsLoadFromThePluginFolderAnswerVetoAndAreDoneOnQuit) {
    const QString plugins = dir_.filePath("program/plugins");
    ASSERT_TRUE(QFile::copy(VELMARP_TEST_ANSWER_PLUGIN, plugins + "/risposta.so"));
    ASSERT_TRUE(QFile::copy(VELMARP_TEST_VETO_PLUGIN, plugins + "/veto.so"));
    // A component outside the plugin folder is never loaded.
    ASSERT_TRUE(QFile::copy(VELMARP_TEST_ANSWER_PLUGIN, dir_.filePath("data/fuori.so")));
    const QString ini = dir_.filePath("program/VELMARP.INI");
    const QString list = dir_.filePath("program/estensioni.ini");
    IniWrite("Estensioni", "DEMO", "estensioni.ini", ini);
    IniWrite("ActiveX", "001", "Prova.Veto", list);
    IniWrite("Prova.Veto", "Version", "1.0", list);
    IniWrite("Prova.Veto", "Path", "veto.so", list);
    IniWrite("ActiveX", "002", "Prova.Fuori", list);
    IniWrite("Prova.Fuori", "Path", dir_.filePath("data/fuori.so"), list);
    IniWrite("ActiveX", "003", "Prova.Risposta", list);
    IniWrite("Prova.Risposta", "Version", "2.1", list);
    IniWrite("Prova.Risposta", "Path", plugins + "/risposta.so", list);
    IniWrite("ActiveX", "005", "Prova.Mai", list);  // after the gap: not read
    IniWrite("EXT_DEMO", "Class", "Prova.Sbagliata", ini);  // the file holds another component
    IniWrite("EXT_DEMO", "Path", "veto.so", ini);

    prompter_.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    login({"Administrator"});
    ASSERT_EQ(prompter_.asked().size(), 3u);
    EXPECT_EQ(prompter_.asked()[1].text, kExtensionStartFailed + "Prova.Fuori");
    EXPECT_EQ(prompter_.asked()[2].text, kExtensionStartFailed + "Prova.Sbagliata");
    Extensions& ext = host_.extensions();
    ASSERT_EQ(ext.table().size(), 4u);
    EXPECT_NE(ext.table()[0].Component, nullptr);
    EXPECT_EQ(ext.table()[1].Component, nullptr);
    EXPECT_NE(ext.table()[2].Component, nullptr);
    EXPECT_EQ(ext.table()[3].SourceFile, ini);
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "VELMARP", "VELMARP");
    EXPECT_EQ(store.value("AddIns/Prova.Risposta/Version").toString(), "2.1");
    EXPECT_EQ(store.value("AddIns/Prova.Risposta/Last Update").toString(), "2026-05-04 08:00:00");

    QVariant reply;
    EXPECT_EQ(ext.RunExtensionHook(QVariantList{"Ping", "DEMO"}, &reply), 0);
    EXPECT_EQ(reply.toString(), "pong DEMO");
    // The veto of the first component stands although the next one is not interested.
    EXPECT_EQ(ext.RunExtensionHook(QVariantList{"DocSave", 1, 15}), 1);
    EXPECT_EQ(ext.RunExtensionHook(QVariantList{"DocInit"}), -9);
    // A reload of the company context (a new year, new parameters) initialises the components again.
    const QString year = QString::number(session_.app().context().Esercizio);
    EXPECT_EQ(ext.RunExtensionHook(QVariantList{"Inits"}, &reply), 0);
    EXPECT_EQ(reply.toString(), "1 " + year);
    session_.app().CaricaContesto();
    EXPECT_EQ(ext.RunExtensionHook(QVariantList{"Inits"}, &reply), 0);
    EXPECT_EQ(reply.toString(), "2 " + year);
    // A component runs a command through the application it was given.
    EXPECT_TRUE(host_.dispatcher().RunCommand("activex\\saluta"));
    EXPECT_EQ(ran_, QStringList{"documenti\\prof\\demo"});

    // Log-off releases the components without Done; quit tells them.
    host_.logins = {{"Administrator"}};
    prompter_.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    ASSERT_TRUE(session_.RestartSession());
    EXPECT_NE(window_.statusPanel(1)->text(), "Componente di prova chiuso");
    ASSERT_EQ(ext.table().size(), 4u);
    EXPECT_TRUE(session_.AppQuit(false));
    EXPECT_EQ(window_.statusPanel(1)->text(), "Componente di prova chiuso");
    EXPECT_FALSE(ext.HasExtensions());
}

}  // namespace
