// The run result list on the demonstration company: resting the pointer on
// a cell shows the cell's whole text as its tooltip, word-wrapped, and an
// empty cell shows none; the window opens wide enough for its columns.

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QToolTip>

#include "ProgramSession.h"
#include "billrun/frmLog.h"

namespace velmarp::test {
namespace {

class RunResultTips : public ProgramSession {};

TEST_P(RunResultTips, EachCellShowsItsWholeTextWrapped) {
    login();
    window_.resize(1366, 768);
    window_.show();
    const QString source = QStringLiteral("SERVIZI - C.000001 ") + QString(120, QLatin1Char('R')) + QStringLiteral(" & <Figli>");
    const QString made = QStringLiteral("PROF N° 12/A del 15/03/2026 - C.000001 Studio Rossi e associati");
    services::RunResultBuffer buffer = services::EmptyRunResultBuffer();
    std::vector<Value> row(services::RunResultColumns);
    row[5] = Value(source);
    row[6] = Value(2026);
    row[7] = Value(QStringLiteral("PROF"));
    row[8] = Value(QStringLiteral("A"));
    row[9] = Value(12);
    row[11] = Value(made);
    buffer.push_back(row);
    row[5] = Value(QString());
    buffer.push_back(row);
    services::frmLog* list = services::frmLog::ShowRunResult(buffer);
    ASSERT_TRUE(list);
    QApplication::processEvents();
    DataGrid* grid = list->grid();
    // The window opens wide enough for both columns: the document made is read whole.
    EXPECT_GE(grid->viewport()->width(), grid->horizontalHeader()->length());

    const struct {
        int row;
        const char* column;
        QString tip;  // empty: no tooltip
    } cases[] = {
        {1, "docsource", QString()},
        {0, "docsource", source},
        {0, "docdest", made},
        {1, "docdest", made},
    };
    for (const auto& c : cases) {
        const QRect cell = grid->visualRect(grid->model()->index(c.row, grid->columnPosition(QString::fromLatin1(c.column))));
        ASSERT_TRUE(cell.isValid()) << c.column;
        QHelpEvent help(QEvent::ToolTip, cell.center(), grid->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(grid->viewport(), &help);
        if (c.tip.isEmpty()) {
            EXPECT_FALSE(QToolTip::isVisible()) << c.row << " " << c.column;
            continue;
        }
        ASSERT_TRUE(QToolTip::isVisible()) << c.row << " " << c.column;
        EXPECT_EQ(QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText(), c.tip) << c.row << " " << c.column;
        QLabel* tip = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible()) tip = qobject_cast<QLabel*>(w);
        ASSERT_TRUE(tip);
        EXPECT_TRUE(tip->wordWrap()) << c.row << " " << c.column;
    }
}

// The tooltips hold no data: one engine is enough.
INSTANTIATE_TEST_SUITE_P(SQLite, RunResultTips, ::testing::Values(db::Engine::SQLite), EngineTestName);

}  // namespace
}  // namespace velmarp::test
