// The saved view "Servizi" reached through view\Servizi on the demonstration
// company: it lists the active services and its action opens a service's
// card. The accounting link is listed in the rights editor, closed to every
// profile, and granting it lets the profile's users post collections.

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "collect/CollectionActions.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "RightLevels.h"
#include "users/RightsDatabase.h"
#include "users/UserAdmin.h"
#include "viewer/frmView.h"
#include "windows/frmAnagSer.h"

namespace velmarp::test {
namespace {

// Checks two routes that start from stored data and end in what the user may open or do. The first
// case follows a row of the view to the window its action opens, comparing both with the database.
// The second rewrites a profile's rights and asks the posting gate before and after, within the
// same session and with no new login.
class ServiceViewAndAccountingLink : public ProgramSession {};

TEST_P(ServiceViewAndAccountingLink, TheServicesViewListsActiveServicesAndOpensTheirCard) {
    login();
    // Counted from the table, so the expected rows follow the demonstration data; zero is ruled
    // out because row 0 is used below.
    const int active = int(app().cnn->query("SELECT COUNT(*) FROM Articoli WHERE Stato = 0").value(0).toInt());
    ASSERT_GT(active, 0);
    const qsizetype before = prompter_.shown.size();
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("view\\Servizi")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompter_.since(before).isEmpty()) << prompter_.since(before).join('\n').toStdString();
    auto* view = dynamic_cast<frmView*>(window_.mdiArea()->subWindowList().last()->widget());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Visualizzatore - Elenco servizi"));
    EXPECT_EQ(view->grid()->dataRowCount(), active);

    // The action is built from the current row, so the code is read from that same row: with
    // codice CONS the key would be "zaru\anagservizi\CONS".
    view->grid()->setCurrentCell(0, 0);
    const QString code = GridValue(*view->grid(), 0, QStringLiteral("codice")).toText();
    const std::vector<ViewAction> entries = view->MenuEntries(true);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, QStringLiteral("zaru\\anagservizi\\") + code);
    EXPECT_EQ(entries[0].caption, QStringLiteral("Anagrafica servizio"));
    view->RunAction(entries[0].key);
    QCoreApplication::processEvents();
    // The card is now the newest subwindow, so last() no longer gives the view.
    auto* card = qobject_cast<registries::frmAnagSer*>(window_.mdiArea()->subWindowList().last()->widget());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text(QStringLiteral("txt(0)")), code);
}

TEST_P(ServiceViewAndAccountingLink, TheAccountingLinkIsListedClosedAndGrantingItOpensPosting) {
    login();
    db::Connection& rights = RightsDatabase(*app().cnnb, app().cnn.get());
    const QString profile = app().session().UserProfile;
    std::vector<RightRow> rows = ReadProfileRights(rights, profile);
    const auto link = std::find_if(rows.begin(), rows.end(), [](const RightRow& r) {
        return r.key == QStringLiteral("moduli\\zaru&contab");
    });
    // Stops here if the key is missing, since the end iterator must not be dereferenced.
    ASSERT_NE(link, rows.end());
    EXPECT_EQ(link->id, 99003);
    EXPECT_EQ(link->description, QStringLiteral("Collegamento a contabilità"));
    // Rows carry the level as its mapped label, so both the comparison and the change below go
    // through MapRightLevel.
    EXPECT_EQ(link->label, MapRightLevel(QStringLiteral("none")));
    EXPECT_FALSE(collections::MayPostMovements());

    // The iterator points into rows, so this edits the list passed to WriteProfile; the other rows
    // go back as they were read.
    link->label = MapRightLevel(QStringLiteral("full"));
    WriteProfile(*app().cnnb, rights, profile, *ReadProfileDescription(*app().cnnb, profile), rows);
    EXPECT_TRUE(collections::MayPostMovements());
}

VELMARP_ON_BOTH_ENGINES(ServiceViewAndAccountingLink);

}  // namespace
}  // namespace velmarp::test
