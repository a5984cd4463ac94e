// The client card reached through archivi\clienti on the demonstration
// company: the cell of each column of its bank and price grids shows the
// column's hint in the task panel while the grid has the focus.

#include <QApplication>
#include <QFocusEvent>

#include "ProgramSession.h"
#include "grid/DataGrid.h"
#include "mainwindow/TaskPanel.h"
#include "support/EventWait.h"
#include "windows/frmAnagCli.h"

namespace velmarp::test {
namespace {

class ClientCardColumnHints : public ProgramSession {};

TEST_P(ClientCardColumnHints, EachColumnShowsItsHintWhileTheGridHasTheFocus) {
    login();
    window_.show();
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("archivi\\clienti\\000001")));
    QApplication::processEvents();
    auto* card = window_.findChild<registries::frmAnagCli*>();
    ASSERT_TRUE(card);

    const struct {
        int pageItem;  // the page list's row
        const char* grid;
        const char* column;
        const char* hint;  // the task panel's invitation where the column has no hint
    } cases[] = {
        {2, "grdB", "codbanca", "Premere F8 per selezionare una banca esistente dalla tabella banche"},
        {2, "grdB", "desbanca", "Scegli cosa fare..."},
        {2, "grdB", "iban", "Indicare i primi 4 caratteri dell'IBAN (es. 'IT45')"},
        {2, "grdB", "cin", "Digitare il carattere del codice CIN"},
        {2, "grdB", "abi", "Scegli cosa fare..."},
        {2, "grdB", "cc", "Digitare il numero di conto corrente a 12 cifre"},
        {2, "grdB", "swiftcode", "Scegli cosa fare..."},
        {4, "grdlis", "codart", "Premere F8 per aggiungere un servizio al listino personalizzato"},
        {4, "grdlis", "descrizione", "Scegli cosa fare..."},
        {4, "grdlis", "ricorrenza",
         "Indicare la ricorrenza con la quale registrare in modo automatico il servizio prestato (se il servizio non "
         "è ricorrente dovrà essere registrato manualmente)"},
        {4, "grdlis", "prezzo", "Impostare il prezzo riservato per il servizio"},
        {4, "grdlis", "qta",
         "Impostare la quantità numerica del servizio nel caso sia ricorrente (se la quantità non verrà indicata "
         "verrà elaborata come unitaria)"},
        {4, "grdlis", "dt1", "Impostare la data di inizio esposizione del servizio ricorrente"},
        {4, "grdlis", "dt2", "Impostare l'eventuale data di fine esposizione del servizio ricorrente (non obbligatoria)"},
    };
    for (const auto& c : cases) {
        card->pages().showItem(c.pageItem);
        auto* grid = qobject_cast<DataGrid*>(card->control(QString::fromLatin1(c.grid)));
        ASSERT_TRUE(grid) << c.grid;
        if (grid->dataRowCount() == 0) grid->insertDataRow(0);
        const int column = grid->columnPosition(QString::fromLatin1(c.column));
        ASSERT_GE(column, 0) << c.column;

        // Taking the focus shows the current column's hint.
        grid->setCurrentCell(0, column);
        window_.taskPanel()->setHint(QStringLiteral("altro"));
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(grid, &focus);
        EXPECT_EQ(window_.taskPanel()->hint(), QString::fromUtf8(c.hint)) << c.grid << ":" << c.column;

        // Moving to the cell while the grid has the focus shows it too.
        window_.activateWindow();
        grid->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitUntil([grid] { return QApplication::focusWidget() == grid; }));
        grid->setCurrentCell(0, column == 0 ? 1 : 0);
        window_.taskPanel()->setHint(QStringLiteral("altro"));
        grid->setCurrentCell(0, column);
        EXPECT_EQ(window_.taskPanel()->hint(), QString::fromUtf8(c.hint)) << c.grid << ":" << c.column;
    }
}

// The hints hold no data: one engine is enough.
INSTANTIATE_TEST_SUITE_P(SQLite, ClientCardColumnHints, ::testing::Values(db::Engine::SQLite), EngineTestName);

}  // namespace
}  // namespace velmarp::test
