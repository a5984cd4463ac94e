// The schedule view on the professional demonstration company, opened through
// its menu key: the grid reads its first page only, its rows, order, days past
// due and dots agree with the instalments read plainly at the clock, and the
// totals, the selection's totals and the rows saved for a print follow a grid
// filter.

#include <QTemporaryDir>
#include <algorithm>
#include <map>

#include "ProgramSession.h"
#include "db/TypedValue.h"
#include "grid/DataGrid.h"
#include "schedule/ScheduleRows.h"
#include "text/ValueFormat.h"
#include "windows/frmScadView.h"

namespace velmarp::test {
namespace {

struct Instalment {
    QDate due, docDate;
    long long docNr = 0;
    long long id = 0;
    QString client;
    Money amount, paid;
    bool operator<(const Instalment& o) const {
        return std::tie(due, docDate, docNr, id) < std::tie(o.due, o.docDate, o.docNr, o.id);
    }
};

class DemoScheduleView : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        loginToProfessionalDemo();
    }
    db::Connection& company() { return *host::Host().CompanyConnection(); }
    // The clients' open instalments, read without the view, in the page's order.
    std::vector<Instalment> openInstalments() {
        std::vector<Instalment> out;
        company().forEachRow(
            QStringLiteral("SELECT r.DataScad, s.DataDoc, s.NumDoc, r.IDRec, s.CodAnag, r.c_Importo, r.c_Pagato "
                           "FROM ScadRighe r INNER JOIN Scadenze s ON s.Esercizio = r.Esercizio AND s.Numero = r.Numero "
                           "WHERE s.Tipo = 'C' AND r.flg1 = ") +
                company().dialect().boolLiteral(false),
            {}, [&](const db::RowView& r) {
                out.push_back({r.value(0).toDateTime().date(), r.value(1).toDateTime().date(), r.value(2).toInt(),
                               r.value(3).toInt(), r.value(4).toText(), db::MoneyOf(r.value(5)),
                               db::MoneyOf(r.value(6))});
                return true;
            });
        std::sort(out.begin(), out.end());
        return out;
    }
    static QString amount(Money m) { return FormatAsText(Value(m), QStringLiteral("#,##0.00")); }
    static std::vector<long long> shownIds(DataGrid& grid) {
        std::vector<long long> out;
        const int id = grid.column(QStringLiteral("IDRata"))->dbIndex;
        for (int r = 0; r < grid.displayRowCount(); ++r) out.push_back(grid.arrayValue(grid.rowDataIndex(r), id).toInt());
        return out;
    }
};

TEST_P(DemoScheduleView, TheMenuKeyOpensThePageReadAPageAtATimeWithItsTotals) {
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("contab\\scadview")));
    collections::frmScadView* w = collections::OpenScheduleViewWindow();
    ASSERT_TRUE(w);
    DataGrid& grid = w->scheduleGrid();
    ASSERT_TRUE(grid.isQueryBound());
    EXPECT_LE(grid.queryRows()->pagesRead(), 1);

    const std::vector<Instalment> open = openInstalments();
    ASSERT_FALSE(open.empty());
    std::vector<long long> ids;
    Money total, paid;
    for (const Instalment& i : open) {
        ids.push_back(i.id);
        total += i.amount;
        paid += i.paid;
    }
    EXPECT_EQ(shownIds(grid), ids);
    EXPECT_EQ(w->totalText(0, 0), amount(total));
    EXPECT_EQ(w->totalText(0, 1), amount(paid));
    EXPECT_EQ(w->totalText(0, 2), amount(total - paid));

    // Days past due and dots at the clock of 4 May 2026, as the reminders page works them out.
    const QDate today = Today();
    const std::map<int, QString> dots = {{0, "dot-green"}, {-1, "dot-yellow"}, {-2, "dot-red"}};
    const int gg = grid.column(QStringLiteral("ggscad"))->dbIndex;
    const int dot = grid.columnPosition(QStringLiteral("scaduta"));
    bool someRed = false;
    for (int r = 0; r < grid.displayRowCount(); ++r) {
        const int days = collections::GiorniScaduti(open[size_t(r)].due, false, today);
        EXPECT_EQ(grid.arrayValue(r, gg).toInt(), days) << open[size_t(r)].id;
        EXPECT_EQ(grid.cellPicture(r, dot), dots.at(collections::MarcaScaduta(days))) << open[size_t(r)].id;
        someRed = someRed || days > 30;
    }
    EXPECT_TRUE(someRed) << "the demo company has notes overdue by over 60 days";

    // A filter on the first row's client: the filtered totals, the selected
    // rows' totals and the rows saved for a print are that client's.
    const QString client = open.front().client;
    GridFilter onlyClient;
    onlyClient.name = QStringLiteral("codanag");
    onlyClient.columnKey = QStringLiteral("codanag");
    onlyClient.first = Value(client);
    grid.addFilter(onlyClient);
    grid.applyFilters();
    w->RunPopupKey(QString());
    std::vector<long long> clientIds;
    Money clientTotal, clientPaid;
    for (const Instalment& i : open)
        if (i.client == client) {
            clientIds.push_back(i.id);
            clientTotal += i.amount;
            clientPaid += i.paid;
        }
    EXPECT_EQ(shownIds(grid), clientIds);
    EXPECT_EQ(w->totalText(1, 0), amount(clientTotal));
    EXPECT_EQ(w->totalText(1, 2), amount(clientTotal - clientPaid));
    EXPECT_EQ(w->totalText(0, 0), amount(total));
    grid.setCurrentCell(0, 0);
    grid.selectionModel()->select(grid.model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(w->totalText(2, 0), amount(open.front().amount));
    const std::vector<collections::PopupItem> items = w->PopupItems();
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const collections::PopupItem& item) {
        return item.enabled && item.key == QStringLiteral("contab\\scadenzeexec\\VIEW\\%1").arg(open.front().id);
    }));

    ASSERT_TRUE(w->SaveSelection(collections::kSelectionTable));
    std::sort(clientIds.begin(), clientIds.end());
    const documents::DocumentContext mine{company(), QString(), host::Host().Session().IDPC};
    EXPECT_EQ(collections::SelectionOf(mine, collections::kSelectionTable), clientIds);

    QTemporaryDir out;
    EXPECT_GT(w->ExportGrid(out.filePath(QStringLiteral("scadenziario.xlsx"))), 0);
    w->close();
}

VELMARP_ON_BOTH_ENGINES(DemoScheduleView);

}  // namespace
}  // namespace velmarp::test
