// The shipped saved view "Servizi" ("Elenco servizi"): its menu entry in
// "&Servizi" of the menu built from the seeded catalogue opens the viewer on
// the active services of the demonstration company, its row action opens the
// service, and Enter in the viewer works as Tab.

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "ProgramSession.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "mainwindow/MenuBuilder.h"
#include "support/EventWait.h"
#include "viewer/frmView.h"
#include "windows/frmAnagSer.h"

namespace velmarp::test {
namespace {

class ServicesView : public ProgramSession {
protected:
    template <typename Form>
    Form* child() {
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList()) {
            if (auto* form = dynamic_cast<Form*>(sub->widget())) return form;
            for (QWidget* w : sub->widget()->findChildren<QWidget*>())
                if (auto* form = dynamic_cast<Form*>(w)) return form;
        }
        return nullptr;
    }
    CommandTool* menuEntry(const QString& band, const QString& key) {
        CommandBand& b = window_.commandBar().band(band);
        for (int t = 0; t < b.toolCount(); ++t)
            if (b.toolAt(t).name.compare(key, Qt::CaseInsensitive) == 0) return &b.toolAt(t);
        return nullptr;
    }
    void enterMovesWhereTabDoes() {
        login();
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("view\\Servizi")));
        QCoreApplication::processEvents();
        frmView* view = child<frmView>();
        ASSERT_NE(view, nullptr);
        QPushButton* refresh = nullptr;
        for (QPushButton* b : view->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("&Aggiorna")) refresh = b;
        ASSERT_NE(refresh, nullptr);
        const auto pressFrom = [refresh](Qt::Key key, Qt::KeyboardModifiers modifiers) -> QWidget* {
            refresh->setFocus(Qt::OtherFocusReason);
            if (!WaitUntil([refresh] { return QApplication::focusWidget() == refresh; })) return nullptr;
            QKeyEvent press(QEvent::KeyPress, key, modifiers);
            QApplication::sendEvent(QApplication::focusWidget(), &press);
            WaitUntil([refresh] { return QApplication::focusWidget() != refresh; });
            return QApplication::focusWidget();
        };
        QWidget* byTab = pressFrom(Qt::Key_Tab, Qt::NoModifier);
        ASSERT_NE(byTab, nullptr);
        ASSERT_NE(byTab, refresh);
        EXPECT_TRUE(view->isAncestorOf(byTab));
        EXPECT_EQ(pressFrom(Qt::Key_Return, Qt::NoModifier), byTab);
        EXPECT_EQ(pressFrom(Qt::Key_Enter, Qt::KeypadModifier), byTab);
    }
};

TEST_P(ServicesView, TheMenuEntryShowsTheActiveServicesAndTheRowActionOpensOne) {
    login();
    app().cnn->execute("UPDATE Articoli SET Stato = -1 WHERE CodArt = (SELECT MIN(CodArt) FROM Articoli)");
    QStringList active;
    app().cnn->forEachRow("SELECT CodArt FROM Articoli WHERE Stato = 0 ORDER BY CodArt", {},
                          [&](const db::RowView& r) {
                              active << r.value(0).toText();
                              return true;
                          });
    ASSERT_FALSE(active.isEmpty());

    CommandTool* entry = menuEntry(QStringLiteral("mnuservizi"), QStringLiteral("view\\Servizi"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->caption, QStringLiteral("&Elenco servizi..."));
    window_.commandBar().clickTool(*entry);
    QCoreApplication::processEvents();
    frmView* view = child<frmView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->ViewTitle, QStringLiteral("Elenco servizi"));
    DataGrid* grid = view->grid();
    QStringList shown;
    for (int r = 0; r < grid->displayRowCount(); ++r) shown << GridValue(*grid, r, QStringLiteral("codice")).toText();
    shown.sort();
    EXPECT_EQ(shown, active);
    for (const char* column : {"codice", "descrizione", "prezzo", "costo", "gruppo", "tipologia"})
        EXPECT_GE(grid->columnPosition(QString::fromLatin1(column)), 0) << column;

    // The row action: the service of the current row opens in its card.
    grid->setCurrentCell(0, 0);
    const std::vector<ViewAction> actions = view->MenuEntries(true);
    ASSERT_EQ(actions.size(), 1u);
    const QString code = GridValue(*grid, 0, QStringLiteral("codice")).toText();
    view->RunAction(actions[0].key);
    QCoreApplication::processEvents();
    auto* card = child<registries::frmAnagSer>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->text(QStringLiteral("txt(0)")), code);
}

// Enter, and the keypad's Enter, move the focus in the viewer where Tab moves it.
TEST_P(ServicesView, EnterMovesWhereTabDoesInTheViewer) {
    enterMovesWhereTabDoes();
}

// The same on a real X display (the test command runs the SQLite "OnScreen"
// cases under Xvfb; elsewhere this one is skipped).
TEST_P(ServicesView, EnterMovesWhereTabDoesInTheViewerOnScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    enterMovesWhereTabDoes();
}

VELMARP_ON_BOTH_ENGINES(ServicesView);

}  // namespace
}  // namespace velmarp::test
