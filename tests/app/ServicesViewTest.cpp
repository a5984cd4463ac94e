// The shipped saved view "Servizi" ("Elenco servizi"): its menu entry in
// "&Servizi" of the menu built from the seeded catalogue opens the viewer on
// the active services of the demonstration company, its row action opens the
// service, and Enter in the viewer works as Tab.

#include <QApplication>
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

TEST_P(ServicesView, EnterWorksAsTabInTheViewer) {
    login();
    window_.show();
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("view\\Servizi")));
    QCoreApplication::processEvents();
    frmView* view = child<frmView>();
    ASSERT_NE(view, nullptr);
    QPushButton* refresh = nullptr;
    for (QPushButton* b : view->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("&Aggiorna")) refresh = b;
    ASSERT_NE(refresh, nullptr);
    refresh->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(WaitUntil([refresh] { return QApplication::focusWidget() == refresh; }));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(refresh, &enter);
    EXPECT_TRUE(WaitUntil([refresh] { return QApplication::focusWidget() != refresh; }));
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(view->isAncestorOf(now));
}

VELMARP_ON_BOTH_ENGINES(ServicesView);

}  // namespace
}  // namespace velmarp::test
