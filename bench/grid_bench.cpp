// A list grid bound to a 100,000-row result: time to show its first rows and
// to sort it, on SQLite and (when a server folder is given) on PostgreSQL,
// against reading every row into memory as the baseline. Then the same rows
// held in memory: filtered, sorted under the filter and the filter removed.
// Last, the viewer window over 10,000 and over 100,000 of the rows, to its
// first rows painted, against a plain read of the same rows ("short:" where
// it goes beyond its line).
//
// Usage: grid_bench [PostgreSQL server folder written by scripts/pg-test-server.sh]

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

#include "BenchSupport.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "viewer/frmView.h"

using namespace velmarp;

namespace {

// Measure has Fill create and load one table, times a complete read of it, then times a DataGrid
// bound to the query before handing the same table to MeasureInMemory and MeasureViewer. The
// complete read comes first because its time, loadAll, is the divisor of the later grid ratios.
// Nothing changes the table after Fill, so all steps see the same rows. The DataGrid timings fetch
// the cells of the first ShownRows rows through ReadShown, so work a grid puts off until a cell is
// asked for is counted too.
constexpr int RowCount = 100000;
constexpr int ShownRows = 40;

void Fill(db::Connection& c) {
    const bool sqlite = c.engine() == db::Engine::SQLite;
    // Codice and Descr ignore case on both engines, through NOCASE on SQLite and citext on
    // PostgreSQL, so sorts and comparisons follow similar rules. The date is TEXT on SQLite
    // because STRICT tables accept no date type.
    c.execute(sqlite ? QStringLiteral("CREATE TABLE Righe (ID INTEGER PRIMARY KEY, Codice TEXT COLLATE NOCASE, "
                                      "Descr TEXT COLLATE NOCASE, Importo INTEGER, Data TEXT) STRICT")
                     : QStringLiteral("CREATE TABLE Righe (ID integer PRIMARY KEY, Codice citext, Descr citext, "
                                      "Importo bigint, Data timestamp)"));
    db::Transaction t = c.transaction();
    // Must divide RowCount, since each statement is built for a full batch: 100,000 / 500 gives
    // 200 inserts of 2,500 parameters. A larger batch also needs more parameters per statement,
    // which both engines limit.
    constexpr int Batch = 500;
    QString sql = QStringLiteral("INSERT INTO Righe (ID, Codice, Descr, Importo, Data) VALUES ");
    for (int i = 0; i < Batch; ++i) sql += (i ? QStringLiteral(", ") : QString()) + QStringLiteral("(?, ?, ?, ?, ?)");
    for (int first = 1; first <= RowCount; first += Batch) {
        std::vector<Value> params;
        for (int id = first; id < first + Batch; ++id) {
            params.push_back(Value(id));
            // Codes cycle from C0000 to C0996, so they repeat: IDs 3 and 1000 both get C0003. The
            // padding to four digits makes text order equal to number order, which the filter in
            // MeasureInMemory needs.
            params.push_back(Value(QStringLiteral("C%1").arg(id % 997, 4, 10, QLatin1Char('0'))));
            // The multiplication scatters the names, so sorting by description can't profit from
            // the ID order: ID 13 gives 102947 % 100003 = 2944, hence "Cliente 2944 servizio 0".
            // The largest product, 791,900,000, still fits an int.
            params.push_back(Value(QStringLiteral("Cliente %1 servizio %2").arg((id * 7919) % 100003).arg(id % 13)));
            params.push_back(Value(Money::fromUnits(int64_t(id % 50000) * 100)));
            params.push_back(Value(LocalDateTime(QDate(2020, 1, 1).addDays(id % 1500))));
        }
        c.execute(sql, params);
    }
    t.commit();
}

void ReadShown(DataGrid& grid) {
    // The second test stops early when a filter or a short result leaves fewer rows than
    // ShownRows. The texts are dropped; only the fetching matters.
    for (int r = 0; r < ShownRows && r < grid.displayRowCount(); ++r)
        for (int col = 0; col < grid.columnCount(); ++col) grid.cellText(r, col);
}

// Runs the work, then reads the visible cells and handles pending events before the clock is read,
// so a repaint the work has queued is part of the figure.
double Timed(DataGrid& grid, const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    ReadShown(grid);
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The rows loaded into the grid's array, then a filter keeping half of them,
// a sort under it and the filter removed, each against reading every row.
void MeasureInMemory(db::Connection& c, const QString& select, const QString& engine, double loadAll) {
    DataGrid grid;
    grid.resize(1000, 700);
    AddGridColumn(grid, QStringLiteral("id"), QStringLiteral("ID"), 900, AlignRight, {}, false, true, false, 0,
                  GridType::Double);
    AddGridColumn(grid, QStringLiteral("codice"), QStringLiteral("Codice"), 900);
    AddGridColumn(grid, QStringLiteral("descr"), QStringLiteral("Descrizione"), 3000);
    AddGridColumn(grid, QStringLiteral("importo"), QStringLiteral("Importo"), 1200, AlignRight, QStringLiteral("#,0.00"),
                  false, true, false, 0, GridType::Double);
    AddGridColumn(grid, QStringLiteral("data"), QStringLiteral("Data"), 1200, AlignLeft, {}, false, true, false, 0,
                  GridType::Date);
    // Shown before the first timing, so the figures below leave out the cost of opening the
    // window.
    grid.show();
    const double load = Timed(grid, [&] {
        db::Recordset rows = c.query(select + QStringLiteral(" ORDER BY ID"));
        LoadGrid(grid, rows);
    });
    bench::Print(QStringLiteral("grid_array_load_%1").arg(engine), load, "ms", 1);
    GridFilter half;
    half.name = QStringLiteral("codice");
    half.columnKey = QStringLiteral("codice");
    half.op = FilterOp::LessEqual;
    // Keeps the remainders 0 to 498 out of 997, which is 499 codes and so about half of the rows.
    half.first = Value(QStringLiteral("C0498"));
    const double filter = Timed(grid, [&] {
        grid.addFilter(half);
        grid.applyFilters();
    });
    bench::Print(QStringLiteral("grid_array_filter_half_%1").arg(engine), filter, "ms", 1);
    // The filter is still in force here; it is removed only in the next step.
    const double sort = Timed(grid, [&] { grid.sortByColumn(QStringLiteral("descr"), SortDirection::Ascending, SortCompare::Text); });
    bench::Print(QStringLiteral("grid_array_sort_filtered_%1").arg(engine), sort, "ms", 1);
    const double unfilter = Timed(grid, [&] {
        grid.clearFilters();
        grid.applyFilters();
    });
    bench::Print(QStringLiteral("grid_array_filter_removed_%1").arg(engine), unfilter, "ms", 1);
    // With the filter gone the full count must be back; a difference is reported but doesn't stop
    // the run.
    if (grid.displayRowCount() != RowCount) std::fprintf(stderr, "rows shown: %d\n", grid.displayRowCount());
    bench::Print(QStringLiteral("grid_array_filter_sort_unfilter_vs_load_every_row_%1").arg(engine),
                 (filter + sort + unfilter) / loadAll, "ratio", 1);
}

double ViewerFirstRows(db::Connection& c, const QString& source) {
    auto* w = new frmView(c);
    w->ViewTitle = QStringLiteral("Righe");
    w->DataSource = source;
    w->resize(1000, 700);
    // The clock starts once the window is built and sized, and stops when FirstRowsPainted
    // returns; closing the window is left out.
    const double ms = bench::MillisOf([&] {
        w->Init();
        if (!bench::FirstRowsPainted(*w->grid())) std::fprintf(stderr, "viewer: no rows shown\n");
    });
    w->close();
    QApplication::processEvents();
    return ms;
}

void MeasureViewer(db::Connection& c, const QString& engine) {
    for (int rows : {10000, RowCount}) {
        // IDs run from 1 without gaps, so the condition selects exactly the wanted number of rows.
        const QString source =
            QStringLiteral("SELECT ID, Codice, Descr, Importo, Data FROM Righe WHERE ID <= %1 ORDER BY ID").arg(rows);
        const QString suffix = QStringLiteral("%1_rows_%2").arg(rows).arg(engine);
        // ViewerFirstRows makes a new window on each call, so no run finds a grid already filled
        // by the one before.
        bench::PrintWithin(QStringLiteral("viewer_first_rows_") + suffix,
                           bench::MedianAfterWarming([&] { return ViewerFirstRows(c, source); }), bench::kFirstRowsLineMs);
        bench::Print(QStringLiteral("viewer_plain_read_") + suffix, bench::MedianAfterWarming([&] {
                         // Returning true keeps the read going to the last row; nothing is stored,
                         // so this is the bare cost of fetching.
                         return bench::MillisOf(
                             [&] { c.forEachRow(source, {}, [](const db::RowView&) { return true; }); });
                     }),
                     "ms", 1);
    }
}

void Measure(db::Connection& c, const QString& engine) {
    Fill(c);
    const QString select = QStringLiteral("SELECT ID, Codice, Descr, Importo, Data FROM Righe");

    QElapsedTimer timer;
    timer.start();
    db::Recordset all = c.query(select + QStringLiteral(" ORDER BY ID"));
    const double loadAll = double(timer.nsecsElapsed()) / 1e6;
    bench::Print(QStringLiteral("grid_load_every_row_%1").arg(engine), loadAll, "ms", 1);
    // Releases the complete result before the bound grid is timed.
    all.close();

    DataGrid grid;
    grid.resize(1000, 700);
    timer.restart();
    // ID is the table's primary key, so it tells rows apart even where the sorted column repeats,
    // as each amount does twice. Unlike in MeasureInMemory, showing the window is part of this
    // figure.
    BindGrid(grid, c, select, {QStringLiteral("ID")});
    grid.show();
    ReadShown(grid);
    QApplication::processEvents();
    const double first = double(timer.nsecsElapsed()) / 1e6;
    bench::Print(QStringLiteral("grid_first_rows_%1").arg(engine), first, "ms", 1);
    bench::Print(QStringLiteral("grid_first_rows_vs_load_every_row_%1").arg(engine), first / loadAll, "ratio", 1);

    timer.restart();
    grid.sortByColumn(QStringLiteral("descr"), SortDirection::Ascending, SortCompare::Text);
    ReadShown(grid);
    QApplication::processEvents();
    const double sorted = double(timer.nsecsElapsed()) / 1e6;
    bench::Print(QStringLiteral("grid_sort_%1").arg(engine), sorted, "ms", 1);

    timer.restart();
    grid.sortByColumn(QStringLiteral("importo"), SortDirection::Descending, SortCompare::Number);
    ReadShown(grid);
    // Asks for a cell of row 50,000, far below the rows just read, so the figure includes reaching
    // the middle of the sorted result. The value itself isn't used.
    GridValue(grid, RowCount / 2, 0);
    bench::Print(QStringLiteral("grid_sort_and_jump_to_middle_%1").arg(engine), double(timer.nsecsElapsed()) / 1e6, "ms", 1);

    MeasureInMemory(c, select, engine, loadAll);
    MeasureViewer(c, engine);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which reads the variable when it is constructed; a platform
    // chosen by the user is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Measure is passed as it is, with no catalogue or company schema to set up, because Fill
    // creates the only table used.
    return bench::RunOnBothEngines(argc, argv, QStringLiteral("grid_bench"), Measure);
}
