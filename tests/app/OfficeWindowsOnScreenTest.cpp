// Windows an office reads every day, on a real X display of 1366x768 with the
// task panel open (the test command runs them under Xvfb on both engines;
// elsewhere they are skipped), opened by their menu keys and worked with the
// mouse and the keys: what they show within the screen, what their messages
// say and where they leave the cursor.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QHeaderView>
#include <QMdiArea>
#include <QMap>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <set>

#include "ProgramSession.h"
#include "admin/frmDocMgr.h"
#include "billrun/frmDocmng.h"
#include "db/RowView.h"
#include "editor/frmDoc.h"
#include "grid/FlexGrid.h"
#include "register/frmServizi.h"
#include "fatturapa/frmDocFTEL.h"
#include "app/cApplication.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/KeyString.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "lists/frmList2.h"
#include "pdfsend/frmDocPdfSend.h"
#include "mainwindow/TaskPanel.h"
#include "support/CutCells.h"
#include "support/EventWait.h"
#include "support/UserInput.h"
#include "users/frmUsrMgr.h"
#include "windows/frmScadView.h"
#include "support/Refusals.h"

namespace velmarp::test {
namespace {

// Whether a one-line field shows its whole text in its width.
bool ShowsWhole(QLineEdit* field) {
    const QMargins margins = field->textMargins();
    const int room = field->contentsRect().width() - margins.left() - margins.right() - 4;  // the frame's inner margins
    return field->fontMetrics().horizontalAdvance(field->text()) <= room;
}

class OfficeWindowsOnScreen : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
        loginToProfessionalDemo();
        ASSERT_TRUE(ShowActive(window_));
        ASSERT_TRUE(WaitUntil([this] { return window_.taskPanel()->isVisible(); })) << "the task panel is open";
    }
    db::Connection& company() { return *app().cnn; }
    // The data window the menu key opened.
    QWidget* openByMenu(const QString& key) {
        EXPECT_TRUE(dispatcher().RunCommand(key)) << key.toStdString();
        Settle();
        QMdiSubWindow* active = window_.mdiArea()->activeSubWindow();
        return active ? active->widget() : nullptr;
    }
    // Whether the data window's frame lies whole within the main window's area.
    bool withinArea(QWidget* form) {
        auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget());
        return frame && window_.mdiArea()->viewport()->rect().contains(frame->geometry());
    }
    static QWidget* field(QWidget* form, const QString& key) {
        QWidget* found = nullptr;
        forms::FindControl(form, key, found);
        return found;
    }
    // A click into the field that gives it the keyboard.
    static void clickInto(QWidget* at) {
        ASSERT_TRUE(WaitUntil([at] { return at->isVisible(); })) << at->objectName().toStdString();
        ClickAt(at);
        ASSERT_TRUE(WaitUntil([at] { return QApplication::focusWidget() == at; })) << at->objectName().toStdString();
    }
    // A click into the field, its text selected with the keys and typed over, then Tab.
    static void type(QWidget* form, const QString& key, const QString& value) {
        QWidget* at = field(form, key);
        ASSERT_NE(at, nullptr) << key.toStdString();
        ASSERT_NO_FATAL_FAILURE(clickInto(at));
        forms::SendKeyString(QStringLiteral("{HOME}+{END}") + value + QStringLiteral("{TAB}"));
        Settle();
    }
    // Acts on the modal window of type Shown once it shows, while `run` runs.
    template <typename Shown>
    bool whileShown(const std::function<void(Shown*)>& act, const std::function<void()>& run) {
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* shown = dynamic_cast<Shown*>(QApplication::activeModalWidget());
            if (!shown || seen || !shown->isVisible()) return;
            seen = true;
            poll.stop();
            act(shown);
        });
        poll.start(20);
        run();
        poll.stop();
        return seen;
    }
};

// The columns an office reads of each instalment lie within the grid's
// visible part, scrolled to its left edge, in a window within the screen.
TEST_P(OfficeWindowsOnScreen, TheScheduleViewShowsTheColumnsAnOfficeReadsWithoutScrolling) {
    auto* view = qobject_cast<collections::frmScadView*>(openByMenu(QStringLiteral("contab\\scadview")));
    ASSERT_NE(view, nullptr);
    Settle();
    EXPECT_TRUE(withinArea(view));
    DataGrid& grid = view->scheduleGrid();
    ASSERT_GT(grid.displayRowCount(), 0);
    ASSERT_EQ(grid.horizontalScrollBar()->value(), 0);
    QStringList outOfView;
    for (const char* key : {"CodAnag", "Denominazione", "documento", "dtscad", "totale", "pagato", "residuo"}) {
        const int c = grid.columnPosition(QString::fromLatin1(key));
        ASSERT_GE(c, 0) << key;
        const int left = grid.horizontalHeader()->sectionViewportPosition(c);
        if (grid.isColumnHidden(c) || left < 0 || left + grid.columnWidth(c) > grid.viewport()->width())
            outOfView << grid.columnAt(c).caption;
    }
    EXPECT_EQ(outOfView.join(", ").toStdString(), "") << "in a grid " << grid.viewport()->width() << " wide";
    EXPECT_EQ(CutCells(&grid, 5).join(" | ").toStdString(), "");
}

// While one of its lookup lists is open the schedule view refuses to close;
// once the list is answered it closes.
TEST_P(OfficeWindowsOnScreen, TheScheduleViewStaysOpenWhileItsListIsOpen) {
    auto* view = qobject_cast<collections::frmScadView*>(openByMenu(QStringLiteral("contab\\scadview")));
    ASSERT_NE(view, nullptr);
    QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(view->parentWidget());
    ASSERT_NO_FATAL_FAILURE(clickInto(field(view, QStringLiteral("txt(0)"))));
    bool closedMeanwhile = true;
    EXPECT_TRUE(whileShown<frmList2>(
        [&](frmList2* list) {
            closedMeanwhile = frame->close();
            list->reject();
        },
        [] { forms::SendKeyString(QStringLiteral("{F8}")); }))
        << "the list showed";
    EXPECT_FALSE(closedMeanwhile);
    Settle();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->close());
    Settle();
    EXPECT_FALSE(frame);
}

// "Gestione documenti" opens within the screen at 900x500 at least and, with
// each stored type chosen in its tree, shows its list's values whole.
TEST_P(OfficeWindowsOnScreen, GestioneDocumentiOpensWideEnoughForEachTypesValues) {
    auto* manager = qobject_cast<documents::frmDocMgr*>(openByMenu(QStringLiteral("vendite\\docmgr")));
    ASSERT_NE(manager, nullptr);
    Settle();
    auto* frame = qobject_cast<QMdiSubWindow*>(manager->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_GE(frame->width(), 900);
    EXPECT_GE(frame->height(), 500);
    EXPECT_TRUE(withinArea(manager));
    auto* tree = manager->findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    ASSERT_GT(root->childCount(), 0);
    auto* grid = manager->findChild<DataGrid*>();
    int withRows = 0;
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* type = root->child(i);
        SCOPED_TRACE(type->text(0).toStdString());
        tree->scrollToItem(type);
        ClickAt(tree->viewport(), tree->visualItemRect(type).center());
        Settle();
        ASSERT_EQ(tree->currentItem(), type);
        if (grid->displayRowCount() > 0) ++withRows;
        EXPECT_EQ(CutCells(grid, 12).join(" | ").toStdString(), "");
        EXPECT_TRUE(withinArea(manager));
    }
    EXPECT_GT(withRows, 0) << "some type has documents";
}

// A required field left empty, by a click on the next field or by saving:
// the message names it by its caption and the cursor waits in it.
TEST_P(OfficeWindowsOnScreen, TheRequiredFieldMessageNamesTheFieldAndTheCursorGoesThere) {
    QWidget* card = openByMenu(QStringLiteral("archivi\\clienti"));
    ASSERT_NE(card, nullptr);
    const QString code = forms::DisplayText(forms::ControlValue(field(card, QStringLiteral("txt(0)"))));
    ASSERT_FALSE(code.isEmpty()) << "a new code is proposed";
    ASSERT_NO_FATAL_FAILURE(type(card, QStringLiteral("txt(0)"), code));
    QWidget* name = field(card, QStringLiteral("txt(1)"));
    auto* confirm = card->findChild<QPushButton*>(QStringLiteral("cmdConferma"));
    ASSERT_NE(confirm, nullptr);
    for (QWidget* clicked : {field(card, QStringLiteral("txt(2)")), static_cast<QWidget*>(confirm)}) {
        SCOPED_TRACE(clicked->objectName().toStdString());
        ASSERT_NO_FATAL_FAILURE(clickInto(name));
        const qsizetype before = prompter_.shown.size();
        ClickAt(clicked);
        Settle();
        const QStringList shown = prompter_.since(before);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.first().toStdString(), "Il valore richiesto è obbligatorio: \"Ragione sociale\".");
        EXPECT_TRUE(WaitUntil([name] { return QApplication::focusWidget() == name; }))
            << "the cursor is in "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    }
    EXPECT_TRUE(company().query(QStringLiteral("SELECT cmclcodcli FROM TbClient WHERE cmclcodcli = ?"), {Value(code)})
                    .isEmpty());
}

// The billing run's date and the PDF mailing's document type, required and
// left empty, then "&Conferma" clicked: the message names the field by the
// caption beside it, and nothing is generated or sent.
TEST_P(OfficeWindowsOnScreen, TheRunWindowsNameTheRequiredFieldLeftEmpty) {
    const struct {
        const char* menuKey;
        const char* field;
        const char* message;
    } cases[] = {
        {"vendite\\docauto", "txt(6)", "Il valore richiesto è obbligatorio: \"Genera i nuovi documenti in data\"."},
        {"zaru\\docpdf", "txt(6)", "Il valore richiesto è obbligatorio: \"Tipo documento\"."},
    };
    const auto documents = [this] { return company().query(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata")).value(0).toInt(); };
    const long long before = documents();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menuKey);
        QWidget* form = openByMenu(QString::fromLatin1(c.menuKey));
        ASSERT_NE(form, nullptr);
        // The billing run on the demonstration's services procedure.
        if (auto* run = qobject_cast<services::frmDocmng*>(form))
            run->selectProcedure(
                company().query("SELECT Cod FROM Tabelle WHERE Cat = 'DX' AND flg1 = ? ORDER BY Cod", {Value(true)})
                    .text("Cod")
                    .toInt());
        QWidget* required = field(form, QString::fromLatin1(c.field));
        ASSERT_NE(required, nullptr);
        ASSERT_NO_FATAL_FAILURE(clickInto(required));
        forms::SendKeyString(QStringLiteral("{HOME}+{END}{DEL}"));
        Settle();
        QPushButton* confirm = nullptr;
        for (QPushButton* b : form->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("&Conferma")) confirm = b;
        ASSERT_NE(confirm, nullptr);
        const qsizetype shownBefore = prompter_.shown.size();
        ClickAt(confirm);
        Settle();
        const QStringList shown = prompter_.since(shownBefore);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.first().toStdString(), c.message);
        EXPECT_TRUE(WaitUntil([required] { return QApplication::focusWidget() == required; }));
        form->close();
        Settle();
    }
    EXPECT_EQ(documents(), before);
}

// Each menu of the main menu bar has a letter of its own, and Alt with that
// letter opens that menu ("Finestre" too, which shared the "F" of "File").
TEST_P(OfficeWindowsOnScreen, EachTopMenuOpensByItsOwnAltLetter) {
    QMenuBar* bar = window_.menuBar();
    ASSERT_NE(bar, nullptr);
    QMap<QChar, QStringList> byLetter;
    QList<QAction*> menus;
    for (QAction* action : bar->actions()) {
        if (!action->menu() || !action->isVisible()) continue;
        const QKeySequence letter = QKeySequence::mnemonic(action->text());
        EXPECT_FALSE(letter.isEmpty()) << action->text().toStdString();
        if (letter.isEmpty()) continue;
        byLetter[QChar(letter[0].key())] << action->text();
        menus << action;
    }
    ASSERT_GT(menus.size(), 5);
    for (auto at = byLetter.cbegin(); at != byLetter.cend(); ++at)
        EXPECT_EQ(at.value().size(), 1) << at.value().join(", ").toStdString();
    for (QAction* action : menus) {
        SCOPED_TRACE(action->text().toStdString());
        const QKeyCombination letter = QKeySequence::mnemonic(action->text())[0];
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window_, letter.key(),
                        Qt::AltModifier);
        EXPECT_TRUE(WaitUntil([action] { return QApplication::activePopupWidget() == action->menu(); }));
        if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
        WaitUntil([] { return !QApplication::activePopupWidget(); });
        QTest::keyClick(bar, Qt::Key_Escape);
        Settle();
    }
}

// In the automatic generation of documents, a code range typed for a
// procedure over suppliers' documents takes the suppliers' mask.
TEST_P(OfficeWindowsOnScreen, ACodeTypedForSupplierDocumentsTakesTheSuppliersMask) {
    db::Connection& c = company();
    app().context().MaskCli = QStringLiteral("000000");
    app().context().MaskFor = QStringLiteral("0000");
    c.execute("INSERT INTO TabCauMagaz (Codice, Descrizione, TipoMov, TipoControparte) VALUES ('ACQ', 'Acquisti', 'X', 'F')");
    c.execute("UPDATE TipiDoc SET CodCauMag = 'ACQ' WHERE Codice = 'PROF'");
    const db::Recordset procedure =
        c.query("SELECT Cod FROM Tabelle WHERE Cat = 'DX' AND Memo1 = 'PROF|' ORDER BY Cod");
    ASSERT_FALSE(procedure.isEmpty());
    auto* run = qobject_cast<services::frmDocmng*>(openByMenu(QStringLiteral("vendite\\docauto")));
    ASSERT_NE(run, nullptr);
    run->selectProcedure(procedure.text("Cod").toInt());
    Settle();
    ASSERT_NO_FATAL_FAILURE(type(run, QStringLiteral("txt(4)"), QStringLiteral("7")));
    EXPECT_EQ(run->field(4)->text(), QStringLiteral("0007"));
}

// "&Genera" of the e-invoice dialog over several documents of types the
// profile may only view: one refusal, no file.
TEST_P(OfficeWindowsOnScreen, GeneratingSeveralRefusedEinvoicesShowsTheRefusalOnce) {
    db::Connection& base = *app().cnnb;
    const QString profile =
        base.query("SELECT Profilo FROM Accounts WHERE Codice = 'Administrator'").text("Profilo");
    base.execute("DELETE FROM Rights WHERE Profilo = ? AND Chiave LIKE 'documenti%'", {Value(profile)});
    Grant(base, profile, "documenti\\0", "view");
    std::vector<long long> ids;
    company().forEachRow("SELECT ID FROM MovMagTestata ORDER BY ID", {}, [&](const db::RowView& row) {
        ids.push_back(row.value(0).toInt());
        return ids.size() < 3;
    });
    ASSERT_EQ(ids.size(), 3u);
    QPointer<documents::frmDocFTEL> dialog = documents::ShowDocFTEL(ids, &window_);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(WaitUntil([&] { return dialog->isVisible(); }));
    const QTemporaryDir out;
    auto* folder = dialog->findChild<QLineEdit*>(QStringLiteral("txtFolder"));
    ASSERT_NE(folder, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickInto(folder));
    forms::SendKeyString(QStringLiteral("{HOME}+{END}") + out.path());
    QPushButton* generate = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("&Genera")) generate = b;
    ASSERT_NE(generate, nullptr);
    const qsizetype before = prompter_.shown.size();
    ClickAt(generate);
    Settle();
    EXPECT_EQ(prompter_.since(before).size(), 1);
    EXPECT_EQ(test::RefusalsIn(prompter_.since(before)), 1) << prompter_.since(before).join('|').toStdString();
    EXPECT_TRUE(QDir(out.path()).entryList({"*.xml"}, QDir::Files).isEmpty());
    if (dialog) dialog->close();
    Settle();
}

// The service card's withholding description shows its text whole.
TEST_P(OfficeWindowsOnScreen, TheServiceCardShowsTheWithholdingsDescriptionWhole) {
    const db::Recordset service = company().query(
        QStringLiteral("SELECT a.CodArt, t.%1 AS Descrizione FROM Articoli a INNER JOIN Tabelle t ON t.Cat = 'RI' AND "
                       "t.Cod = a.CodRit WHERE a.CodRit <> '' ORDER BY a.CodArt")
            .arg(company().dialect().identifier(QStringLiteral("Desc"))));
    ASSERT_FALSE(service.isEmpty()) << "a demonstration service with a withholding";
    QWidget* card = openByMenu(QStringLiteral("zaru\\anagservizi\\") + service.text("CodArt"));
    ASSERT_NE(card, nullptr);
    Settle();
    auto* description = qobject_cast<QLineEdit*>(field(card, QStringLiteral("pnl(19)")));
    ASSERT_NE(description, nullptr);
    ASSERT_TRUE(WaitUntil([description] { return description->isVisible(); }));
    EXPECT_EQ(description->text(), service.text("Descrizione").trimmed());
    EXPECT_TRUE(ShowsWhole(description)) << description->text().toStdString() << " in " << description->width();
    EXPECT_TRUE(withinArea(card));
}

// The users editor's "Aziende abilitate" shows each company's code and name whole.
TEST_P(OfficeWindowsOnScreen, TheUsersEditorShowsTheEnabledCompaniesWhole) {
    frmUsrMgr editor(app(), &window_);
    editor.ItemType = 0;
    editor.ItemName = QStringLiteral("Administrator");
    editor.Init();
    editor.show();
    ASSERT_TRUE(WaitUntil([&] { return editor.isVisible(); }));
    QTabBar* tabs = nullptr;
    for (QTabBar* bar : editor.findChildren<QTabBar*>())
        if (bar->isVisible()) tabs = bar;
    ASSERT_NE(tabs, nullptr);
    int page = -1;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QLatin1String("Aziende abilitate")) page = i;
    ASSERT_GE(page, 0);
    ClickAt(tabs, tabs->tabRect(page).center());
    Settle();
    auto* companies = editor.findChild<QTableView*>(QStringLiteral("grdAzi"));
    ASSERT_NE(companies, nullptr);
    ASSERT_TRUE(WaitUntil([companies] { return companies->isVisible(); }));
    ASSERT_GT(companies->model()->rowCount(), 0);
    EXPECT_EQ(CutCells(companies, 12).join(" | ").toStdString(), "");
    EXPECT_LE(companies->horizontalHeader()->length(), companies->viewport()->width()) << "no scrolling sideways";
    EXPECT_TRUE(QRect(0, 0, 1366, 768).contains(editor.frameGeometry()));
    editor.reject();
}

// The PDF send list opened by its menu key lists the invoices of the fiscal
// year the session works in; "Tutti gli esercizi", reached with Tab and
// ticked with the space bar, adds an invoice of the year before, and
// unticked leaves it out again.
TEST_P(OfficeWindowsOnScreen, ThePdfSendListShowsTheYearsDocumentsAndTheOtherYearsOnRequest) {
    db::Connection& c = company();
    const int year = app().context().Esercizio;
    const db::Recordset last =
        c.query(QStringLiteral("SELECT MAX(escznum) AS Numero, MIN(esczanno) AS Anno FROM TbEsercizi"));
    const int before = int(last.integer(QStringLiteral("Numero"))) + 1;
    const int calendarYear = int(last.integer(QStringLiteral("Anno"))) - 1;
    c.execute(QStringLiteral("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, CodVal) VALUES "
                             "(?, ?, ?, ?, 'EUR')"),
              {Value(before), Value(calendarYear), Value(QDate(calendarYear, 1, 1)), Value(QDate(calendarYear, 12, 31))});
    c.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, NumDoc, DataDoc, TipoControparte, "
                             "Contropartita, Stato) VALUES (?, 1, 'FATT', 9999, ?, 'C', '000003', 0)"),
              {Value(before), Value(QDate(calendarYear, 6, 30))});
    auto* w = qobject_cast<frmDocPdfSend*>(openByMenu(QStringLiteral("zaru\\docpdf")));
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(type(w, QStringLiteral("txt(6)"), QStringLiteral("FATT")));
    // The fiscal years of the rows listed.
    const auto years = [&] {
        std::set<long long> listed;
        for (int r = 0; r < w->grid()->dataRowCount(); ++r) listed.insert(w->grid()->arrayValue(r, PdfEsercizio).toInt());
        return listed;
    };
    EXPECT_EQ(years(), (std::set<long long>{year})) << "the year's invoices alone";
    for (int tabs = 0; tabs < 20 && QApplication::focusWidget() != w->allYears(); ++tabs) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Settle();
    }
    ASSERT_EQ(QApplication::focusWidget(), w->allYears()) << "Tab reaches \"Tutti gli esercizi\"";
    QTest::keyClick(w->allYears(), Qt::Key_Space);
    Settle();
    EXPECT_EQ(years(), (std::set<long long>{year, before}));
    QTest::keyClick(w->allYears(), Qt::Key_Space);
    Settle();
    EXPECT_EQ(years(), (std::set<long long>{year}));
}

// "Gestione documenti" worked with the keys alone: the arrows in the tree of
// types list the type reached, and Alt+A opens the window's own "&Azioni",
// which the main menu's "&Anagrafiche" shares the letter with.
TEST_P(OfficeWindowsOnScreen, GestioneDocumentiListsATypeReachedWithTheArrowsAndOpensItsMenuByItsLetter) {
    auto* manager = qobject_cast<documents::frmDocMgr*>(openByMenu(QStringLiteral("vendite\\docmgr")));
    ASSERT_NE(manager, nullptr);
    QTreeWidget* tree = manager->tree();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    ASSERT_GT(root->childCount(), 0);
    ClickAt(tree->viewport(), tree->visualItemRect(root).center());
    ASSERT_TRUE(WaitUntil([tree] { return QApplication::focusWidget() == tree; }));
    QTest::keyClick(tree, Qt::Key_Down);
    Settle();
    QTreeWidgetItem* first = root->child(0);
    ASSERT_EQ(tree->currentItem(), first);
    EXPECT_EQ(manager->chosenType(), first->data(0, Qt::UserRole).toString());
    EXPECT_EQ(manager->statusText(), first->text(0));
    EXPECT_TRUE(manager->action(QStringLiteral("blocca"))->isEnabled());

    QMenu* actions = nullptr;
    for (QMenu* m : manager->findChildren<QMenu*>())
        if (m->title() == QLatin1String("&Azioni")) actions = m;
    ASSERT_NE(actions, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(WaitUntil([actions] { return QApplication::activePopupWidget() == actions; }))
        << "the window's own menu opened, not the main menu's";
    if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key_Escape);
    WaitUntil([] { return !QApplication::activePopupWidget(); });
}

// In the schedule "&Aggiorna" and "&Azioni" share their letter with the main
// menu's "&Anagrafiche": Alt+A takes the focus to each button in turn, and
// opens no menu.
TEST_P(OfficeWindowsOnScreen, TwoButtonsSharingALetterWithTheMainMenuTakeTheFocusInTurn) {
    QWidget* schedule = openByMenu(QStringLiteral("contab\\scadview\\c"));
    ASSERT_NE(schedule, nullptr);
    QPushButton* refresh = nullptr;
    QPushButton* actions = nullptr;
    for (QPushButton* b : schedule->findChildren<QPushButton*>()) {
        if (b->text() == QLatin1String("&Aggiorna")) refresh = b;
        if (b->text() == QLatin1String("&Azioni")) actions = b;
    }
    ASSERT_TRUE(refresh && actions);
    ASSERT_NO_FATAL_FAILURE(clickInto(field(schedule, QStringLiteral("txt(0)"))));
    for (QPushButton* expected : {refresh, actions, refresh}) {
        SCOPED_TRACE(expected->text().toStdString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        Settle();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
        if (QWidget* popup = QApplication::activePopupWidget()) {
            QTest::keyClick(popup, Qt::Key_Escape);
            WaitUntil([] { return !QApplication::activePopupWidget(); });
        }
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
}

// The billing run on the services, a client range typed, one service ticked
// and "&Conferma" pressed by its key: the list read again after the run keeps
// the range the fields show, and the document numbers stay closed to a
// services procedure.
TEST_P(OfficeWindowsOnScreen, TheBillingRunListKeepsTheTypedRangeAfterARun) {
    auto* run = qobject_cast<services::frmDocmng*>(openByMenu(QStringLiteral("vendite\\docauto")));
    ASSERT_NE(run, nullptr);
    run->selectProcedure(
        company().query("SELECT Cod FROM Tabelle WHERE Cat = 'DX' AND flg1 = ? ORDER BY Cod", {Value(true)}).text("Cod").toInt());
    ASSERT_TRUE(run->billsServices());
    ASSERT_FALSE(run->field(2)->isEnabled());
    // The open services of client 000002 and of the others.
    const auto openServices = [this](const char* condition) {
        return company()
            .query(QStringLiteral("SELECT COUNT(*) FROM Servizi WHERE COALESCE(Stato, 0) < 10 AND Sospeso = ? AND %1")
                       .arg(QString::fromLatin1(condition)),
                   {Value(false)})
            .value(0)
            .toInt();
    };
    ASSERT_GT(openServices("Codice < '000002'"), 0) << "the range leaves some out";
    ASSERT_GT(openServices("Codice >= '000002'"), 1);
    ASSERT_NO_FATAL_FAILURE(type(run, QStringLiteral("txt(4)"), QStringLiteral("2")));
    ASSERT_EQ(run->field(4)->text(), QStringLiteral("000002"));
    DataGrid* grid = run->grid();
    const long long inRange = openServices("Codice >= '000002'");
    ASSERT_EQ(grid->displayRowCount(), inRange);
    ClickCell(grid, grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Space);
    Settle();
    ASSERT_EQ(run->tickedIds().size(), 1u);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(WaitUntil([&] { return openServices("Codice >= '000002'") == inRange - 1; })) << "the service was billed";
    Settle();
    EXPECT_EQ(run->field(4)->text(), QStringLiteral("000002"));
    EXPECT_EQ(grid->displayRowCount(), inRange - 1) << "the list read again keeps the range typed";
    for (int r = 0; r < std::min(grid->displayRowCount(), 50); ++r)
        EXPECT_GE(GridValue(*grid, r, QStringLiteral("codanag")).toText(), QStringLiteral("000002"));
    EXPECT_FALSE(run->field(2)->isEnabled());
    EXPECT_FALSE(run->field(3)->isEnabled());
}

// "Importa servizi cliente..." in a new fee note on the client typed: the
// register opens as a picker with the open services ticked, "Deseleziona
// &tutti" unticks them, a click ticks one again and Alt+I imports that one alone.
TEST_P(OfficeWindowsOnScreen, TheServicesPickerTakesTheOneServiceTickedByAClick) {
    auto* doc = qobject_cast<documents::frmDoc*>(openByMenu(QStringLiteral("documenti\\nota")));
    ASSERT_NE(doc, nullptr);
    ASSERT_NO_FATAL_FAILURE(type(doc, QStringLiteral("txt(8)"), QStringLiteral("2")));
    ASSERT_EQ(doc->text(QStringLiteral("txt(8)")), QStringLiteral("000002"));
    const long long chosen =
        company()
            .query(QStringLiteral("SELECT MAX(ID) FROM Servizi WHERE Codice = '000002' AND COALESCE(Stato, 0) < 10 AND "
                                  "Sospeso = ?"),
                   {Value(false)})
            .value(0)
            .toInt();
    ASSERT_GT(chosen, 0);
    bool picked = false;
    QTimer::singleShot(0, [&] {
        services::frmServizi* picker = nullptr;
        WaitUntil([&] {
            for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
                if (auto* f = qobject_cast<services::frmServizi*>(sub->widget()); f && f->mode() == 1) picker = f;
            return picker && picker->isVisible();
        });
        if (!picker) return;
        DataGrid& grid = picker->servicesGrid();
        ClickAt(picker->button(QStringLiteral("cmd(7)")));
        int row = -1;
        for (int r = 0; r < grid.displayRowCount(); ++r) {
            EXPECT_FALSE(GridValue(grid, r, QStringLiteral("Selected")).toBool()) << "row " << r << " unticked";
            if (GridValue(grid, r, QStringLiteral("ID")).toInt() == chosen) row = r;
        }
        if (row < 0) return;
        ClickCell(&grid, grid.model()->index(row, grid.columnPosition(QStringLiteral("Selected"))));
        Settle();
        picked = GridValue(grid, row, QStringLiteral("Selected")).toBool();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
    });
    doc->ExecAzione(QStringLiteral("doc\\impservizi"));
    Settle();
    EXPECT_TRUE(picked) << "the click ticked the service";
    std::vector<long long> imported;
    for (int r = doc->grid()->FixedRows(); r < doc->grid()->Rows(); ++r)
        if (doc->serviceLink(r) != 0) imported.push_back(doc->serviceLink(r));
    EXPECT_EQ(imported, std::vector<long long>{chosen});
}

// "&Conferma" checks every field of the PDF send list, the series closed
// while "Filtra serie doc." is unticked too: the closed field keeps the look
// of a field that takes no typing.
TEST_P(OfficeWindowsOnScreen, AClosedFieldKeepsItsLookAfterTheWholeCheck) {
    auto* w = qobject_cast<frmDocPdfSend*>(openByMenu(QStringLiteral("zaru\\docpdf")));
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(type(w, QStringLiteral("txt(6)"), QStringLiteral("PROF")));
    QLineEdit* series = w->field(10);
    ASSERT_FALSE(series->isEnabled());
    const QColor closed = series->palette().color(QPalette::Disabled, QPalette::Base);
    ASSERT_NE(closed, QColor(Qt::white));
    const qsizetype shownBefore = prompter_.shown.size();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    WaitUntil([&] { return prompter_.shown.size() > shownBefore; });
    ASSERT_EQ(prompter_.since(shownBefore),
              QStringList{QStringLiteral("E' necessario selezionare almeno un documento da elaborare!")});
    EXPECT_FALSE(series->isEnabled());
    EXPECT_EQ(series->palette().color(QPalette::Disabled, QPalette::Base), closed);
}

VELMARP_ON_BOTH_ENGINES(OfficeWindowsOnScreen);

}  // namespace
}  // namespace velmarp::test
