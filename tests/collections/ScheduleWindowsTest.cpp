// The schedule view and the instalment editor reached through their keys on
// the program's dispatcher: pages, filters, totals, popup actions, the
// selection of visible rows, the editor's locks and saves.

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <map>
#include <optional>
#include <gtest/gtest.h>

#include "CollectionsCommands.h"
#include "collections/ScheduleFixture.h"
#include "call/cReport.h"
#include "db/Connection.h"
#include "dialogs/ModalRunner.h"
#include "db/LookupConnection.h"
#include "dispatch/Dispatcher.h"
#include "forms/ControlAddress.h"
#include "forms/FieldListOpener.h"
#include "grid/DataGrid.h"
#include "lists/Lista.h"
#include "menus/CommandBar.h"
#include "menus/ImageList.h"
#include "menus/PopupHost.h"
#include "records/DocumentStates.h"
#include "schedule/ScheduleRows.h"
#include "support/EventWait.h"
#include "support/PdfText.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedPopups.h"
#include "support/ScriptedPrompter.h"
#include "windows/frmPrint.h"
#include "windows/frmScadRata.h"
#include "windows/frmScadView.h"
#include "support/Refusals.h"

namespace velmarp::collections {
namespace {

class ScheduleWindows : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        db.host.company = &db.connection();
        db::SetLookupConnection(&db.connection());
        db.host.Session().UserName = QStringLiteral("mario");
        db.host.Session().IDPC = QStringLiteral("PC1");
        db.host.run = [this](const QString& key) { return dispatcher.RunCommand(key); };
        RegisterCollectionsCommands(dispatcher);
        ids.push_back(db.add({1, 1, QDate(2026, 3, 1), "100"}));
        ids.push_back(db.add({1, 2, QDate(2026, 6, 1), "100.50"}));
        ids.push_back(db.add({2, 1, QDate(2026, 4, 1), "80", "000002", "C", "30"}));
        ids.push_back(db.add({3, 1, QDate(2026, 2, 1), "70", "000001", "C", "70", true}));
        ids.push_back(db.add({4, 1, QDate(2026, 2, 1), "40", "000002", "C", "0", false, true}));
    }
    void TearDown() override {
        if (frmScadView* w = OpenScheduleViewWindow()) delete w;
        db::SetLookupConnection(nullptr);
    }
    // 500 instalments of client 000002, registrations 100 on, falling due
    // over the 40 days from `first`; their ids.
    std::vector<long long> addFiveHundred(const QDate& first, const char* amount) {
        std::vector<long long> made;
        db::Transaction t = db.connection().transaction();
        for (int n = 0; n < 500; ++n) made.push_back(db.add({100 + n, 1, first.addDays(n % 40), amount, "000002"}));
        t.commit();
        return made;
    }
    frmScadView& view() {
        frmScadView* w = OpenScheduleViewWindow();
        EXPECT_TRUE(w);
        return *w;
    }
    std::vector<long long> shownIds(DataGrid& grid) {
        std::vector<long long> out;
        const int id = grid.column(QStringLiteral("IDRata"))->dbIndex;
        for (int r = 0; r < grid.displayRowCount(); ++r)
            if (!grid.isRowHidden(r)) out.push_back(grid.arrayValue(grid.rowDataIndex(r), id).toInt());
        return out;
    }
    void select(DataGrid& grid, std::initializer_list<int> rows) {
        grid.setCurrentCell(*rows.begin(), 0);
        grid.clearSelection();
        for (int r : rows)
            grid.selectionModel()->select(grid.model()->index(r, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Runs `key` while `onEditor` acts on the modal editor it opens.
    void withEditor(const QString& key, const std::function<void(frmScadRata&)>& onEditor) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* editor = qobject_cast<frmScadRata*>(QApplication::activeModalWidget());
            ASSERT_TRUE(editor);
            seen = true;
            onEditor(*editor);
            if (editor->isVisible()) editor->reject();
        });
        EXPECT_TRUE(dispatcher.RunCommand(key));
        EXPECT_TRUE(seen) << key.toStdString();
    }
    // The grid filter "Codice = code".
    static GridFilter onlyClient(const char* code) {
        GridFilter f;
        f.name = QStringLiteral("codanag");
        f.columnKey = QStringLiteral("codanag");
        f.first = Value(QString::fromLatin1(code));
        return f;
    }
    db::Recordset row(long long id) {
        return db.connection().query(QStringLiteral("SELECT * FROM ScadRighe WHERE IDRec = ?"), {Value(id)});
    }
    // The print `key` of the view, its output chosen as the PDF file `pdf`.
    void printToPdf(frmScadView& w, const char* key, const QString& pdf) {
        const ScopedModalRunner runner([&](QDialog& dialog) {
            auto& output = dynamic_cast<reports::frmPrint&>(dialog);
            output.chooseTile(3);
            output.pdfPathField().setText(pdf);
            output.openPdfBox().setChecked(false);
            output.confirm();
            return dialog.result();
        });
        prompts.answer(PromptAnswer::Ok);
        EXPECT_EQ(w.Print(QString::fromLatin1(key)), 0);
    }
    // A proforma note's type, "NOTA".
    void addNoteType() {
        db.connection().execute(QStringLiteral("INSERT INTO TipiDoc (Codice, Descrizione, Categoria, FlgScadenze) "
                                               "VALUES ('NOTA', 'Nota pro-forma', 'PF', ?)"),
                                {Value(true)});
    }
    // The document's state and its first row's, "header|row".
    std::string states(long long numero) {
        db::Connection& c = db.connection();
        const long long header =
            c.query(QStringLiteral("SELECT Stato FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?"), {Value(numero)})
                .integer("Stato");
        const long long first = c.query(QStringLiteral("SELECT Stato FROM MovimentiMagazzino WHERE Esercizio = 1 AND "
                                                       "Numero = ? ORDER BY NumRiga"),
                                        {Value(numero)})
                                    .integer("Stato");
        return std::to_string(header) + '|' + std::to_string(first);
    }
    // "&Conferma" pressed: the editor closes once saved.
    static void confirm(frmScadRata& e) {
        for (QPushButton* b : e.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&Conferma")) b->click();
        EXPECT_FALSE(e.isVisible());
    }
    // Each character as a key pressed in the field.
    static void type(frmScadRata& e, const char* key, const char* text) {
        QWidget* box = e.control(QString::fromLatin1(key));
        box->setFocus(Qt::OtherFocusReason);
        for (const QChar ch : QString::fromLatin1(text)) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(box, &press);
        }
    }

    test::ScheduleDatabase db{GetParam()};
    Dispatcher dispatcher{[this](const QString& key) { return db.host.KeyRights(key); }};
    test::ScriptedPrompter prompts;
    std::vector<long long> ids;
};

TEST_P(ScheduleWindows, KeysOpenOneViewOnThePageAndClient) {
    ASSERT_TRUE(dispatcher.RunCommand(QStringLiteral("contab\\scadview")));
    frmScadView& w = view();
    EXPECT_EQ(w.pageKey(), QStringLiteral("cli"));
    EXPECT_EQ(w.text(QStringLiteral("txt(2)")), QStringLiteral("60"));
    EXPECT_EQ(shownIds(w.scheduleGrid()), (std::vector<long long>{ids[4], ids[0], ids[2], ids[1]}));
    EXPECT_EQ(w.totalText(0, 0), QStringLiteral("320,50"));
    EXPECT_EQ(w.totalText(0, 1), QStringLiteral("30,00"));
    EXPECT_EQ(w.totalText(0, 2), QStringLiteral("290,50"));

    ASSERT_TRUE(dispatcher.RunCommand(QStringLiteral("contab\\scadview\\C\\000002")));
    EXPECT_EQ(&view(), &w);
    EXPECT_EQ(shownIds(w.scheduleGrid()), (std::vector<long long>{ids[4], ids[2]}));
    EXPECT_EQ(w.text(QStringLiteral("pnl(3)")), QStringLiteral("Bianchi S.r.l."));

    ASSERT_TRUE(dispatcher.RunCommand(QStringLiteral("contab\\scadview\\F")));
    EXPECT_EQ(w.pageKey(), QStringLiteral("for"));
}

// "2" typed in a client field with the company's mask "000000" is client 000002.
TEST_P(ScheduleWindows, ClientCodesAreWrittenInTheClientMaskBeforeTheirCheck) {
    db.host.Context().MaskCli = QStringLiteral("000000");
    ASSERT_TRUE(dispatcher.RunCommand(QStringLiteral("contab\\scadview")));
    frmScadView& w = view();
    for (const char* key : {"txt(0)", "txt(3)"}) {
        SCOPED_TRACE(key);
        w.setText(QString::fromLatin1(key), QStringLiteral("2"));
        EXPECT_TRUE(w.Validate(0, w.control(QString::fromLatin1(key))));
        EXPECT_EQ(w.text(QString::fromLatin1(key)), QStringLiteral("000002"));
    }
    EXPECT_EQ(w.text(QStringLiteral("pnl(3)")), QStringLiteral("Bianchi S.r.l."));
    EXPECT_EQ(shownIds(w.scheduleGrid()), (std::vector<long long>{ids[4], ids[2]}));
}

TEST_P(ScheduleWindows, FilteredAndSelectedTotalsAndTheSelectionOfVisibleRows) {
    ASSERT_TRUE(dispatcher.RunCommand(QStringLiteral("contab\\scadview")));
    frmScadView& w = view();
    DataGrid& grid = w.scheduleGrid();
    grid.addFilter(onlyClient("000001"));
    grid.applyFilters();
    w.RunPopupKey(QString());  // the empty key recomputes the totals like any standard item
    EXPECT_EQ(w.totalText(1, 0), QStringLiteral("200,50"));
    EXPECT_EQ(w.totalText(0, 0), QStringLiteral("320,50"));
    EXPECT_EQ(shownIds(grid), (std::vector<long long>{ids[0], ids[1]}));
    select(grid, {0, 1});  // 000001's two rows, the only ones the filter leaves
    EXPECT_EQ(w.totalText(2, 0), QStringLiteral("200,50"));
    EXPECT_EQ(w.totalText(2, 2), QStringLiteral("200,50"));
    select(grid, {1});
    EXPECT_EQ(w.totalText(2, 2), QStringLiteral("100,50"));

    ASSERT_TRUE(w.SaveSelection(kSelectionTable));
    // Another workstation's selection is its own.
    documents::DocumentContext other{db.connection(), QStringLiteral("anna"), QStringLiteral("PC2")};
    ASSERT_TRUE(SaveSelection(other, kSelectionTable, {ids[2]}));
    documents::DocumentContext mine{db.connection(), QStringLiteral("mario"), QStringLiteral("PC1")};
    EXPECT_EQ(SelectionOf(mine, kSelectionTable), (std::vector<long long>{ids[0], ids[1]}));

    QTemporaryDir dir;
    EXPECT_GT(w.ExportGrid(dir.filePath(QStringLiteral("scadenze.xlsx"))), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("scadenze.xlsx"))));
}

// Over several pages of rows: opening reads the first page only, the totals
// come from the database, and the selection, its totals and the saved rows
// follow the filter whatever pages were read.
TEST_P(ScheduleWindows, ThePageReadsItsFirstRowsAndTotalsEveryRow) {
    const std::vector<long long> laterIds = addFiveHundred(QDate(2026, 7, 1), "1.01");
    ASSERT_TRUE(dispatcher.RunCommand(QStringLiteral("contab\\scadview")));
    frmScadView& w = view();
    w.show();
    QApplication::processEvents();
    DataGrid& grid = w.scheduleGrid();
    ASSERT_TRUE(grid.isQueryBound());
    EXPECT_FALSE(grid.cellText(0, grid.columnPosition(QStringLiteral("documento"))).isEmpty());
    EXPECT_EQ(grid.queryRows()->pagesRead(), 1);
    EXPECT_EQ(grid.displayRowCount(), 504);
    // 320.50 of the four open rows and 500 times 1.01.
    EXPECT_EQ(w.totalText(0, 0), QStringLiteral("825,50"));
    EXPECT_EQ(w.totalText(0, 1), QStringLiteral("30,00"));
    EXPECT_EQ(w.totalText(0, 2), QStringLiteral("795,50"));
    EXPECT_EQ(w.totalText(1, 0), QStringLiteral("825,50"));
    EXPECT_EQ(grid.queryRows()->pagesRead(), 1);

    grid.selectAll();
    EXPECT_EQ(w.totalText(2, 0), QStringLiteral("825,50"));
    EXPECT_EQ(w.totalText(2, 2), QStringLiteral("795,50"));
    // Neither the selection's totals nor its popup read the rows of every page.
    const std::vector<PopupItem> items = w.PopupItems();
    EXPECT_FALSE(items.at(5).enabled);  // "Dettaglio rata..." takes one row
    EXPECT_EQ(grid.queryRows()->pagesRead(), 1);

    grid.addFilter(onlyClient("000002"));
    grid.applyFilters();
    w.RunPopupKey(QString());
    EXPECT_EQ(w.totalText(1, 0), QStringLiteral("625,00"));  // 80 + 40 + 505
    EXPECT_EQ(w.totalText(1, 2), QStringLiteral("595,00"));
    EXPECT_EQ(w.totalText(0, 0), QStringLiteral("825,50"));
    select(grid, {0, 1, 250});  // the suspended and the partly paid ones, and one of the later rows
    EXPECT_EQ(w.totalText(2, 0), QStringLiteral("121,01"));
    EXPECT_EQ(w.totalText(2, 1), QStringLiteral("30,00"));

    ASSERT_TRUE(w.SaveSelection(kSelectionTable));
    std::vector<long long> visible = laterIds;
    visible.push_back(ids[2]);
    visible.push_back(ids[4]);
    std::sort(visible.begin(), visible.end());
    documents::DocumentContext mine{db.connection(), QStringLiteral("mario"), QStringLiteral("PC1")};
    EXPECT_EQ(SelectionOf(mine, kSelectionTable), visible);

    // A column's sort runs in the database; resetting it brings the page's order back.
    grid.sortByColumn(QStringLiteral("totale"), SortDirection::Descending, SortCompare::Number);
    EXPECT_EQ(shownIds(grid).front(), ids[2]);
    w.LoadSchedule();  // "&Aggiorna": the filter and the sort stay
    EXPECT_EQ(shownIds(grid).front(), ids[2]);
    EXPECT_EQ(w.totalText(1, 0), QStringLiteral("625,00"));
    // A long selection is summed in the order shown: 80, 40 and 299 rows of 1.01.
    grid.clearSelection();
    grid.selectionModel()->select(QItemSelection(grid.model()->index(0, 0), grid.model()->index(300, 0)),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(w.totalText(2, 0), QStringLiteral("421,99"));
    EXPECT_EQ(w.totalText(2, 2), QStringLiteral("391,99"));
    grid.resetSort();
    EXPECT_EQ(shownIds(grid).front(), ids[4]);
    EXPECT_EQ(shownIds(grid).back(), laterIds[479]);  // the latest due date (n % 40 = 39), the latest document of it
}

// Settled and suspended rows keep their colours on rows read from the database.
TEST_P(ScheduleWindows, SettledAndSuspendedRowsKeepTheirColours) {
    ASSERT_TRUE(dispatcher.RunCommand(QStringLiteral("contab\\scadview")));
    frmScadView& w = view();
    QCheckBox* settled = nullptr;
    for (QCheckBox* box : w.findChildren<QCheckBox*>())
        if (box->text() == QLatin1String("Includi scadenze saldate")) settled = box;
    ASSERT_TRUE(settled);
    settled->click();
    DataGrid& grid = w.scheduleGrid();
    const std::map<long long, QColor> colours = {{ids[3], QColor(144, 240, 0)}, {ids[4], QColor(255, 255, 96)}};
    const int id = grid.column(QStringLiteral("IDRata"))->dbIndex;
    const int documento = grid.columnPosition(QStringLiteral("documento"));
    ASSERT_EQ(grid.displayRowCount(), 5);
    for (int r = 0; r < grid.displayRowCount(); ++r) {
        const long long rata = grid.arrayValue(grid.rowDataIndex(r), id).toInt();
        const QVariant back = grid.model()->data(grid.model()->index(r, documento), Qt::BackgroundRole);
        const auto colour = colours.find(rata);
        if (colour == colours.end()) EXPECT_NE(back.value<QColor>(), QColor(144, 240, 0)) << rata;
        else EXPECT_EQ(back.value<QColor>(), colour->second) << rata;
    }
}

TEST_P(ScheduleWindows, PrintsTheVisibleRowsToPdf) {
    QTemporaryDir reportsDir, out;
    auto report = reports::CreateReportObject(db.connection(), QString(), nullptr, nullptr);
    db.host.report = report.get();
    db.host.Session().ReportsPath = reportsDir.path();
    ASSERT_TRUE(dispatcher.RunCommand(QStringLiteral("contab\\scadview")));
    frmScadView& w = view();
    w.scheduleGrid().addFilter(onlyClient("000001"));
    w.scheduleGrid().applyFilters();
    struct Case {
        const char* key;
        std::vector<const char*> shown, hidden;
    };
    const std::vector<Case> cases = {
        {"PRT001", {"Scadenziario clienti", "Fattura n. 1", "100,50", "200,50"}, {"Fattura n. 2", "Bianchi"}},
        {"PRT002", {"Scadenziario clienti (totali)", "000001 - Rossi Mario", "200,50"}, {"Fattura n. 1", "Bianchi"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        const QString pdf = out.filePath(QString::fromLatin1(k.key) + QStringLiteral(".pdf"));
        printToPdf(w, k.key, pdf);
        EXPECT_EQ(prompts.asked().back().text, QStringLiteral("Il file PDF è stato salvato in:\n") + pdf);
        const QString text = test::PdfText(pdf);
        for (const char* s : k.shown) EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
        for (const char* s : k.hidden) EXPECT_FALSE(text.contains(QString::fromUtf8(s))) << s;
    }
    documents::DocumentContext mine{db.connection(), QStringLiteral("mario"), QStringLiteral("PC1")};
    EXPECT_EQ(SelectionOf(mine, kSelectionTable), (std::vector<long long>{ids[0], ids[1]}));
    db.host.report = nullptr;
}

// A client owing in dollars and in euro gets letters that ask each open
// amount (the instalment less what was paid of it) in its own currency,
// named, with one total per currency: never the euro counter-value.
TEST_P(ScheduleWindows, ReminderLettersAskEachCurrencyItsOwnOpenAmount) {
    QTemporaryDir reportsDir, out;
    auto report = reports::CreateReportObject(db.connection(), QString(), nullptr, nullptr);
    db.host.report = report.get();
    db.host.Session().ReportsPath = reportsDir.path();
    // Client 000002's invoices in dollars at 0,9217: 1.020,00 open, and 500,00 of which 200,00 paid.
    const Decimal8 rate = test::D("0.9217");
    const struct Foreign {
        long long numero;
        const char* amount;
        const char* paid;
    } foreign[] = {{5, "1020", "0"}, {6, "500", "200"}};
    Money openDollars;
    for (const Foreign& f : foreign) {
        const long long id = db.add({f.numero, 1, QDate(2026, 3, 20), f.amount, "000002", "C", f.paid});
        db.connection().execute(QStringLiteral("UPDATE ScadRighe SET CodVal = 'USD', Cambio = ?, c_Importo = ?, "
                                               "c_Pagato = ? WHERE IDRec = ?"),
                                {Value(rate), Value(multiply<4>(test::M(f.amount), rate, Rounding::HalfUp)),
                                 Value(multiply<4>(test::M(f.paid), rate, Rounding::HalfUp)), Value(id)});
        openDollars += test::M(f.amount) - test::M(f.paid);
    }
    // In euro the client owes the open rest of instalment ids[2] (the suspended one is not ticked).
    const db::Recordset euro = row(ids[2]);
    const Money openEuro = euro.money("Importo") - euro.money("Pagato");
    ASSERT_TRUE(dispatcher.RunCommand(QStringLiteral("contab\\scadview")));
    frmScadView& w = view();
    w.ShowPage(QStringLiteral("solleciti"));
    for (const char* letter : {"SOLLECITO1", "SOLLECITO2"}) {
        SCOPED_TRACE(letter);
        const QString pdf = out.filePath(QString::fromLatin1(letter) + QStringLiteral(".pdf"));
        printToPdf(w, letter, pdf);
        const QString text = test::PdfText(pdf).simplified();
        const QString bianchi = text.mid(text.indexOf(QStringLiteral("Bianchi")));
        for (const QString& shown : {QStringLiteral("Totale da pagare USD ") + openDollars.toItalian(2),
                                     QStringLiteral("Totale da pagare EUR ") + openEuro.toItalian(2),
                                     QStringLiteral("USD 1.020,00"), QStringLiteral("USD 300,00")})
            EXPECT_TRUE(bianchi.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
        const Money counterValue = multiply<4>(test::M("1020"), rate, Rounding::HalfUp);
        EXPECT_FALSE(text.contains(counterValue.toItalian(2))) << "the euro counter-value is asked\n"
                                                               << text.toStdString();
    }
    db.host.report = nullptr;
}

TEST_P(ScheduleWindows, PopupActionsGoThroughTheKeysAndReload) {
    ASSERT_TRUE(dispatcher.RunCommand(QStringLiteral("contab\\scadview")));
    frmScadView& w = view();
    w.ShowPage(QStringLiteral("solleciti"));
    // Over 60 days at 15 June: the suspended one (not ticked) and the March one.
    EXPECT_EQ(shownIds(w.remindersGrid()), (std::vector<long long>{ids[4], ids[0], ids[2]}));
    std::vector<PopupItem> items = w.PopupItems();
    const QString remind = items.at(6).key;
    EXPECT_EQ(remind, QStringLiteral("contab\\scadenzeexec\\SOLLECITA\\%1,%2").arg(ids[0]).arg(ids[2]));
    prompts.answer(PromptAnswer::Yes);
    w.RunPopupKey(remind);
    EXPECT_EQ(prompts.asked().back().text, QStringLiteral("Sollecitare le rate selezionate?"));
    EXPECT_EQ(row(ids[0]).integer("Sollecito"), 1);
    EXPECT_EQ(row(ids[4]).integer("Sollecito"), 0);
    const int level = w.remindersGrid().column(QStringLiteral("sollecito"))->dbIndex;
    EXPECT_EQ(w.remindersGrid().arrayValue(1, level).toInt(), 1);  // reloaded

    w.RunPopupKey(QStringLiteral("deselezionatutti"));
    EXPECT_TRUE(w.VisibleSelection().empty());
    w.RunPopupKey(QStringLiteral("selezionatutti"));
    EXPECT_EQ(w.VisibleSelection().size(), 3u);
}

// The reminders page reads a page at a time: a tick set on a row stays on it
// scrolled away and back and sorted, and the letters take every ticked row,
// rows of pages never read included. 503 rows over 60 days late: the three
// of the fixture (ids[4] suspended) and 500 of 1,00.
TEST_P(ScheduleWindows, RemindersTickedOnPagesAreKeptAndPrintedWhole) {
    QTemporaryDir reportsDir, out;
    auto report = reports::CreateReportObject(db.connection(), QString(), nullptr, nullptr);
    db.host.report = report.get();
    db.host.Session().ReportsPath = reportsDir.path();
    const std::vector<long long> later = addFiveHundred(QDate(2026, 3, 1), "1");
    ASSERT_TRUE(dispatcher.RunCommand(QStringLiteral("contab\\scadview")));
    frmScadView& w = view();
    w.show();
    w.ShowPage(QStringLiteral("solleciti"));
    QApplication::processEvents();
    DataGrid& grid = w.remindersGrid();
    ASSERT_TRUE(grid.isQueryBound());
    ASSERT_EQ(grid.displayRowCount(), 503);
    EXPECT_EQ(grid.queryRows()->pagesRead(), 1);
    const int tickAt = grid.columnPosition(QStringLiteral("selected"));
    const int tick = grid.column(QStringLiteral("selected"))->dbIndex;
    const int id = grid.column(QStringLiteral("IDRata"))->dbIndex;
    // The space bar on the tick's cell, as the user ticks.
    const auto toggle = [&](int row) {
        grid.setCurrentCell(row, tickAt);
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(&grid, &space);
    };
    const auto ticked = [&](int row) { return grid.arrayValue(grid.rowDataIndex(row), tick).toBool(); };
    ASSERT_EQ(grid.arrayValue(0, id).toInt(), ids[4]);
    EXPECT_FALSE(ticked(0));  // suspended
    toggle(0);
    EXPECT_TRUE(ticked(0));
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QApplication::processEvents();
    grid.viewport()->repaint();
    const long long last = grid.arrayValue(502, id).toInt();
    EXPECT_TRUE(ticked(502));
    toggle(502);
    EXPECT_FALSE(ticked(502));
    EXPECT_EQ(grid.queryRows()->pagesRead(), 2);  // the first and the last
    grid.verticalScrollBar()->setValue(0);
    grid.sortByColumn(QStringLiteral("totale"), SortDirection::Descending, SortCompare::Number);
    grid.resetSort();
    QApplication::processEvents();
    EXPECT_EQ(grid.arrayValue(0, id).toInt(), ids[4]);
    EXPECT_TRUE(ticked(0));
    EXPECT_EQ(grid.arrayValue(502, id).toInt(), last);
    EXPECT_FALSE(ticked(502));

    printToPdf(w, "SOLLECITO1", out.filePath(QStringLiteral("solleciti.pdf")));
    EXPECT_LT(grid.queryRows()->pagesRead(), 3);
    std::vector<long long> printed{ids[0], ids[2], ids[4]};
    for (long long rata : later)
        if (rata != last) printed.push_back(rata);
    std::sort(printed.begin(), printed.end());
    documents::DocumentContext mine{db.connection(), QStringLiteral("mario"), QStringLiteral("PC1")};
    EXPECT_EQ(SelectionOf(mine, kSelectionTable), printed);
    EXPECT_TRUE(test::PdfText(out.filePath(QStringLiteral("solleciti.pdf"))).contains(QStringLiteral("Bianchi")));
    db.host.report = nullptr;
}

// An instalment paid whole without "Saldata" ticked asks nothing: the
// reminders page leaves it out, though its document's next instalment is
// still open.
TEST_P(ScheduleWindows, AnInstalmentPaidWholeIsNotReminded) {
    db.connection().execute(QStringLiteral("UPDATE ScadRighe SET Pagato = Importo, c_Pagato = c_Importo WHERE IDRec = ?"),
                            {Value(ids[0])});
    ASSERT_TRUE(dispatcher.RunCommand(QStringLiteral("contab\\scadview")));
    frmScadView& w = view();
    w.ShowPage(QStringLiteral("solleciti"));
    EXPECT_EQ(shownIds(w.remindersGrid()), (std::vector<long long>{ids[4], ids[2]}));
}

// "Visualizza scaduti da più di" read as the whole number typed, however
// large: more days than any instalment is late lists none, where a number
// beyond an int once read as 0 and listed every overdue one.
TEST_P(ScheduleWindows, TheRemindersDaysAreReadWhateverTheirSize) {
    ASSERT_TRUE(dispatcher.RunCommand(QStringLiteral("contab\\scadview")));
    frmScadView& w = view();
    w.ShowPage(QStringLiteral("solleciti"));
    struct Case {
        const char* days;
        std::vector<long long> shown;
    };
    const std::vector<Case> cases = {
        {"1.000", {}},
        {"99999999999", {}},
        {"100", {ids[4], ids[0]}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.days);
        w.setText(QStringLiteral("txt(2)"), QString::fromLatin1(k.days));
        if (k.shown.empty()) prompts.answer(PromptAnswer::Ok);  // "... non è stata trovata alcuna scadenza ..."
        w.LoadSchedule();
        EXPECT_EQ(shownIds(w.remindersGrid()), k.shown);
    }
}

TEST_P(ScheduleWindows, OverdueDotsAtTheClockAndTheHiddenAdministrator) {
    const long long notYetDue = db.add({5, 1, QDate(2026, 7, 1), "10", "000002"});
    const long long monthLate = db.add({6, 1, QDate(2026, 5, 16), "10", "000002"});  // 30 days at 15 June
    ImageList images;
    std::map<QString, QIcon> dots;
    for (const auto& [key, colour] : {std::pair{"dot-green", Qt::green}, {"dot-yellow", Qt::yellow}, {"dot-red", Qt::red}}) {
        QPixmap pixmap(8, 8);
        pixmap.fill(colour);
        dots[QString::fromLatin1(key)] = QIcon(pixmap);
        images.add(QString::fromLatin1(key), dots[QString::fromLatin1(key)]);
    }
    SetPopupHost(nullptr, &images);
    ASSERT_TRUE(dispatcher.RunCommand(QStringLiteral("contab\\scadview")));
    SetPopupHost(nullptr, nullptr);
    frmScadView& w = view();
    const std::map<long long, QString> expected = {
        {ids[0], "dot-red"},    {ids[1], "dot-yellow"},   {ids[2], "dot-red"},
        {ids[4], "dot-red"},    {notYetDue, "dot-green"}, {monthLate, "dot-yellow"},
    };
    for (DataGrid* grid : {&w.scheduleGrid(), &w.remindersGrid()}) {
        if (grid == &w.remindersGrid()) w.ShowPage(QStringLiteral("solleciti"));
        const int id = grid->column(QStringLiteral("IDRata"))->dbIndex;
        const int dot = grid->columnPosition(QStringLiteral("scaduta"));
        int seen = 0;
        for (int r = 0; r < grid->displayRowCount(); ++r) {
            const long long rata = grid->arrayValue(grid->rowDataIndex(r), id).toInt();
            SCOPED_TRACE(rata);
            const QString picture = grid->cellPicture(r, dot);
            EXPECT_EQ(picture, expected.at(rata));
            const QModelIndex cell = grid->model()->index(r, dot);
            EXPECT_TRUE(grid->model()->data(cell, Qt::DisplayRole).toString().isEmpty());
            EXPECT_EQ(grid->model()->data(cell, Qt::DecorationRole).value<QIcon>().cacheKey(),
                      dots.at(picture).cacheKey());
            ++seen;
        }
        EXPECT_EQ(seen, grid == &w.scheduleGrid() ? 6 : 3);  // over 60 days on the reminders page
    }

    // The administrator is kept on the reminders page but never shown.
    db.connection().execute(QStringLiteral(
        "INSERT INTO Anagrafiche (TipoAnag, CodAnag, RagSoc) VALUES ('A', 'AM01', 'Condominio Aurora')"));
    QWidget* admin = w.control(QStringLiteral("txt(4)"));
    ASSERT_TRUE(admin);
    EXPECT_TRUE(admin->isHidden());
    EXPECT_FALSE(admin->isEnabled());
    EXPECT_TRUE(w.control(QStringLiteral("pnl(4)"))->isHidden());
    for (QLabel* label : w.findChildren<QLabel*>())
        if (label->buddy() == admin) EXPECT_TRUE(label->isHidden());
    w.setText(QStringLiteral("txt(4)"), QStringLiteral("am01"));
    int error = 0;
    w.Lookup(admin, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(w.text(QStringLiteral("txt(4)")), QStringLiteral("AM01"));
    EXPECT_EQ(w.text(QStringLiteral("pnl(4)")), QStringLiteral("Condominio Aurora"));
}

TEST_P(ScheduleWindows, GridPopupOffersTheStandardEntriesAndFiltersThroughThem) {
    ASSERT_TRUE(dispatcher.RunCommand(QStringLiteral("contab\\scadview")));
    frmScadView& w = view();
    DataGrid& grid = w.scheduleGrid();
    const auto entry = [](const std::vector<test::ShownPopupEntry>& shown, const char* key) {
        for (const test::ShownPopupEntry& e : shown)
            if (e.name == QLatin1String(key)) return std::optional<test::ShownPopupEntry>(e);
        return std::optional<test::ShownPopupEntry>();
    };
    const auto popup = [&] { emit grid.customContextMenuRequested(QPoint(1, 1)); };

    // Two rows selected: the standard entries, "&Copia", the row entries off.
    select(grid, {0, 2});
    test::ScriptedPopups popups;
    popups.dismiss();
    popup();
    ASSERT_EQ(popups.shown().size(), 1u);
    const std::vector<test::ShownPopupEntry>& two = popups.shown()[0];
    EXPECT_EQ(two.front().name, QStringLiteral("pop\\ordup"));
    for (const char* key : {"pop\\orddown", "pop\\filtrosel", "pop\\X_filtrolike", "pop\\nofiltri", "pop\\copy"}) {
        ASSERT_TRUE(entry(two, key)) << key;
        EXPECT_TRUE(entry(two, key)->enabled) << key;
    }
    EXPECT_FALSE(entry(two, "pop\\cut"));
    EXPECT_FALSE(entry(two, "pop\\paste"));
    EXPECT_FALSE(entry(two, "apridoc")->enabled);
    EXPECT_FALSE(entry(two, "archivi\\clienti\\000001")->enabled);
    EXPECT_FALSE(entry(two, "selezionatutti"));

    // One row, its client column current: "Filtro per" the typed code, then
    // every filter dropped; the filtered totals follow.
    const int code = grid.columnPosition(QStringLiteral("CodAnag"));
    grid.clearSelection();
    grid.setCurrentCell(2, code);
    grid.selectionModel()->select(grid.model()->index(2, code), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    popups.type(QStringLiteral("pop\\X_filtrolike"), QStringLiteral("000002"));
    popup();
    ASSERT_EQ(popups.shown().size(), 2u);
    EXPECT_TRUE(entry(popups.shown()[1], "apridoc")->enabled);
    EXPECT_TRUE(entry(popups.shown()[1], "archivi\\clienti\\000002")->enabled);
    EXPECT_EQ(shownIds(grid), (std::vector<long long>{ids[4], ids[2]}));
    EXPECT_EQ(w.totalText(1, 0), QStringLiteral("120,00"));
    EXPECT_EQ(w.totalText(0, 0), QStringLiteral("320,50"));
    EXPECT_FALSE(w.filterText().isEmpty());

    popups.choose(QStringLiteral("pop\\nofiltri"));
    popup();
    EXPECT_EQ(shownIds(grid).size(), 4u);
    EXPECT_EQ(w.totalText(1, 0), QStringLiteral("320,50"));
    EXPECT_TRUE(w.filterText().isEmpty());
    EXPECT_EQ(popups.pending(), 0);
}

TEST_P(ScheduleWindows, EditorLocksByStateAndRights) {
    struct Case {
        int instalment;
        const char* level;
        bool dueDateLocked, paidLocked, settledEnabled, confirmEnabled;
    };
    const std::vector<Case> cases = {
        {0, "", false, false, true, true},
        {3, "", true, true, false, true},   // settled
        {4, "", true, true, false, true},   // suspended
        {0, "VIEW", true, true, false, false},
    };
    for (const Case& k : cases) {
        db.host.level = QString::fromLatin1(k.level);
        withEditor(QStringLiteral("contab\\scadenzeexec\\VIEW\\%1").arg(ids[size_t(k.instalment)]),
                   [&](frmScadRata& e) {
                       const auto readOnly = [&](const char* key) {
                           auto* box = qobject_cast<QLineEdit*>(e.control(QString::fromLatin1(key)));
                           return !box || box->isReadOnly() || !box->isEnabled();
                       };
                       SCOPED_TRACE(k.instalment);
                       EXPECT_EQ(readOnly("txt(0)"), k.dueDateLocked);
                       EXPECT_EQ(readOnly("txt(6)"), k.dueDateLocked);  // the rate, as the due date
                       EXPECT_EQ(readOnly("txt(8)"), k.paidLocked);
                       EXPECT_TRUE(readOnly("txt(1)"));
                       EXPECT_EQ(e.control(QStringLiteral("chk(0)"))->isEnabled(), k.settledEnabled);
                       EXPECT_EQ(e.readOnly(), !k.confirmEnabled);
                   });
    }
}

// The profile lowered to "visualizza" while the editor is open: Conferma
// reads the level at the write, refuses naming the right, and saves nothing.
TEST_P(ScheduleWindows, EditorReadsTheRightAtTheWrite) {
    withEditor(QStringLiteral("contab\\scadenzeexec\\VIEW\\%1").arg(ids[0]), [this](frmScadRata& e) {
        ASSERT_FALSE(e.readOnly());
        auto* due = qobject_cast<QLineEdit*>(e.control(QStringLiteral("txt(0)")));
        due->setText(QStringLiteral("01/09/2026"));
        emit due->textEdited(due->text());
        db.host.level = QStringLiteral("VIEW");
        prompts.answer(PromptAnswer::Ok);
        EXPECT_FALSE(e.Confirm());
        ASSERT_FALSE(prompts.asked().empty());
        EXPECT_TRUE(test::IsRefusal(prompts.asked().back().text)) << (prompts.asked().back().text).toStdString();
        db.host.level.clear();
        e.reject();
    });
    EXPECT_EQ(row(ids[0]).dateTime("DataScad").date(), QDate(2026, 3, 1));
}

TEST_P(ScheduleWindows, EditorSavesFlagAndReminderOrDiscardsOnExit) {
    const QString key = QStringLiteral("contab\\scadenzeexec\\VIEW\\%1").arg(ids[0]);
    withEditor(key, [](frmScadRata& e) {
        auto* due = qobject_cast<QLineEdit*>(e.control(QStringLiteral("txt(0)")));
        due->setText(QStringLiteral("01/09/2026"));
        emit due->textEdited(due->text());
        e.reject();  // "&Esci" keeps nothing
    });
    EXPECT_EQ(row(ids[0]).dateTime("DataScad").date(), QDate(2026, 3, 1));

    withEditor(key, [](frmScadRata& e) {
        auto* due = qobject_cast<QLineEdit*>(e.control(QStringLiteral("txt(0)")));
        due->setText(QStringLiteral("01/09/2026"));
        emit due->textEdited(due->text());
        qobject_cast<QCheckBox*>(e.control(QStringLiteral("chk(2)")))->setChecked(true);
        EXPECT_TRUE(e.Confirm());
    });
    db::Recordset saved = row(ids[0]);
    EXPECT_EQ(saved.dateTime("DataScad").date(), QDate(2026, 9, 1));
    EXPECT_TRUE(saved.boolean("Flg2"));

    // The rate of an open instalment is kept and converts its amounts.
    withEditor(key, [this](frmScadRata& e) {
        auto* rate = qobject_cast<QLineEdit*>(e.control(QStringLiteral("txt(6)")));
        rate->setText(QStringLiteral("0"));
        prompts.answer(PromptAnswer::Ok);  // "Il cambio deve essere un numero maggiore di zero"
        EXPECT_FALSE(e.Confirm());
        rate->setText(QStringLiteral("1,5"));
        emit rate->textEdited(rate->text());
        EXPECT_TRUE(e.Confirm());
    });
    saved = row(ids[0]);
    EXPECT_EQ(saved.decimal("Cambio"), *Decimal8::parse("1.5"));
    EXPECT_EQ(saved.money("c_Importo"), *Money::parse("150"));
    EXPECT_EQ(saved.integer("Sollecito"), 1);

    withEditor(key, [this](frmScadRata& e) {
        prompts.answer(PromptAnswer::Ok);  // the bank that does not exist
        qobject_cast<QLineEdit*>(e.control(QStringLiteral("txt(12)")))->setText(QStringLiteral("NOBANK"));
        EXPECT_FALSE(e.Confirm());
    });
    EXPECT_TRUE(row(ids[0]).text("BancaAppoggio").isEmpty());
}

// A number beyond what its column holds is refused at its field, on both
// engines alike, and nothing is stored: neither a wrapped nor a zeroed value.
TEST_P(ScheduleWindows, EditorRefusesNumbersItsColumnsCannotHold) {
    struct Case {
        const char* key;
        const char* typed;
    };
    const std::vector<Case> cases = {
        {"txt(13)", "99999"},              // the list's fiscal year, a short integer
        {"txt(14)", "99999999999"},        // the list's number, a long one
        {"txt(8)", "99999999999999999"},   // the amount paid
    };
    const QString key = QStringLiteral("contab\\scadenzeexec\\VIEW\\%1").arg(ids[0]);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        const size_t asked = prompts.asked().size();
        withEditor(key, [&](frmScadRata& e) {
            qobject_cast<QLineEdit*>(e.control(QString::fromLatin1(k.key)))->setText(QString::fromLatin1(k.typed));
            prompts.answer(PromptAnswer::Ok);
            EXPECT_FALSE(e.Confirm());
        });
        ASSERT_EQ(prompts.asked().size(), asked + 1);
        EXPECT_TRUE(prompts.asked().back().text.contains(QStringLiteral("troppo grande"))) <<
            prompts.asked().back().text.toStdString();
        db::Recordset stored = row(ids[0]);
        EXPECT_EQ(stored.integer("DistEsercizio"), 0);
        EXPECT_EQ(stored.integer("DistNumero"), 0);
        EXPECT_EQ(stored.money("Pagato"), Money());
    }
    withEditor(key, [](frmScadRata& e) {
        qobject_cast<QLineEdit*>(e.control(QStringLiteral("txt(13)")))->setText(QStringLiteral("32767"));
        qobject_cast<QLineEdit*>(e.control(QStringLiteral("txt(14)")))->setText(QStringLiteral("2.147.483.647"));
        EXPECT_TRUE(e.Confirm());
    });
    EXPECT_EQ(row(ids[0]).integer("DistEsercizio"), 32767);
    EXPECT_EQ(row(ids[0]).integer("DistNumero"), 2147483647);
}

// A settled instalment stored without a rate (older archives) shows the rate
// a save counts, 1, so its note can still be changed though the rate is locked.
TEST_P(ScheduleWindows, ASettledInstalmentWithoutARateStillSavesItsNote) {
    db.connection().execute(QStringLiteral("UPDATE ScadRighe SET Cambio = NULL WHERE IDRec = ?"), {Value(ids[3])});
    withEditor(QStringLiteral("contab\\scadenzeexec\\VIEW\\%1").arg(ids[3]), [](frmScadRata& e) {
        EXPECT_EQ(e.text(QStringLiteral("txt(6)")), QStringLiteral("1"));
        qobject_cast<QPlainTextEdit*>(e.control(QStringLiteral("txt(10)")))->setPlainText(QStringLiteral("Saldata in contanti"));
        EXPECT_TRUE(e.Confirm());
    });
    db::Recordset stored = row(ids[3]);
    EXPECT_EQ(stored.text("Note"), QStringLiteral("Saldata in contanti"));
    EXPECT_EQ(stored.decimal("Cambio"), Decimal8::fromInt(1));
    EXPECT_EQ(stored.money("c_Importo"), test::M("70"));
    EXPECT_TRUE(prompts.asked().empty());
}

// An instalment settled by hand, or paid as typed, moves its note's state as
// its collections say, as "Ripristina stato" would: a note of 122,00 (100,00
// and VAT 22 %) in two instalments of 61,00 is partly collected (7) with one
// of them, collected (10) with both, its row still to bill (7) and billed
// nothing (no invoice made from it); a change that leaves what was collected
// alone leaves the state alone.
TEST_P(ScheduleWindows, AnInstalmentSettledByHandMovesItsNotesState) {
    addNoteType();
    test::StoredDoc note{20, QDate(2026, 3, 1), "", {{"1", "100"}}};
    note.tipoDoc = "NOTA";
    db.storeDocument(note);
    const long long first = db.add({20, 1, QDate(2026, 4, 1), "61"});
    const long long second = db.add({20, 2, QDate(2026, 5, 1), "61"});
    const QString view = QStringLiteral("contab\\scadenzeexec\\VIEW\\%1");

    withEditor(view.arg(first), [&](frmScadRata& e) {
        qobject_cast<QCheckBox*>(e.control(QStringLiteral("chk(0)")))->click();  // "Saldata"
        confirm(e);
    });
    EXPECT_TRUE(row(first).boolean("flg1"));
    EXPECT_EQ(states(20), "7|7");
    EXPECT_EQ(db.connection()
                  .query(QStringLiteral("SELECT ImpEvaso FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = 20"))
                  .money("ImpEvaso"),
              test::M("0"));

    withEditor(view.arg(second), [&](frmScadRata& e) {
        type(e, "txt(7)", "10/06/2026");
        type(e, "txt(8)", "61");
        confirm(e);
    });
    EXPECT_EQ(row(second).money("c_Pagato"), test::M("61"));
    EXPECT_EQ(states(20), "10|7");

    // The state set otherwise stays while only the note changes.
    db.connection().execute(QStringLiteral("UPDATE MovMagTestata SET Stato = 7 WHERE Esercizio = 1 AND Numero = 20"));
    withEditor(view.arg(second), [&](frmScadRata& e) {
        type(e, "txt(10)", "Bonifico");
        confirm(e);
    });
    EXPECT_EQ(row(second).text("Note"), QStringLiteral("Bonifico"));
    EXPECT_EQ(states(20), "7|7");
}

// Only the state of a client's document of the category the company records
// collections on (notes, unless it chose invoices) follows its collections. A
// supplier's invoice whose only instalment is ticked "Saldata" stays open to
// changes; a payment typed or taken back on an invoice locked with "Blocca
// documento" or printed keeps the lock and the printed mark, on the header
// and on its rows.
TEST_P(ScheduleWindows, AnInvoicesStateIsNeverMovedByItsInstalments) {
    struct Case {
        const char* what;
        long long numero;
        const char* partyType;
        const char* party;
        const char* paid;  // already recorded on the instalment
        int state;         // set before the instalment is edited
        bool rows;         // the state set on the rows too
        bool tick;         // "Saldata" ticked, else the payment typed below
        const char* typed;
        const char* expected;
    } cases[] = {
        {"supplier's invoice settled", 30, "F", "F001", "0", 0, false, true, "", "0|0"},
        {"locked invoice, payment taken back", 31, "C", "000001", "61", 10, true, false, "0", "10|10"},
        {"locked invoice, payment typed", 32, "C", "000001", "0", 10, true, false, "61", "10|10"},
        {"printed invoice, payment typed", 33, "C", "000001", "0", 2, false, false, "122", "2|0"},
        {"printed invoice settled", 34, "C", "000001", "0", 2, false, true, "", "2|0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::StoredDoc invoice{k.numero, QDate(2026, 3, 1), "", {{"1", "100"}}};
        invoice.partyType = k.partyType;
        invoice.party = k.party;
        db.storeDocument(invoice);
        const long long id = db.add({k.numero, 1, QDate(2026, 4, 1), "122", k.party, k.partyType, k.paid});
        if (k.state != 0)
            ASSERT_EQ(documents::ModificaStatoDocumento(db.context(), 1, k.numero, k.state, k.rows, QStringLiteral("prova")),
                      0);
        withEditor(QStringLiteral("contab\\scadenzeexec\\VIEW\\%1").arg(id), [&](frmScadRata& e) {
            if (k.tick) {
                qobject_cast<QCheckBox*>(e.control(QStringLiteral("chk(0)")))->click();
            } else {
                auto* paid = qobject_cast<QLineEdit*>(e.control(QStringLiteral("txt(8)")));
                paid->clear();
                if (std::string(k.typed) != "0") type(e, "txt(7)", "10/06/2026");
                type(e, "txt(8)", k.typed);
            }
            confirm(e);
        });
        EXPECT_EQ(row(id).boolean("flg1"), k.tick);
        if (!k.tick) EXPECT_EQ(row(id).money("Pagato"), test::M(k.typed));
        EXPECT_EQ(states(k.numero), k.expected);
    }

    // A company recording its collections on invoices: a client's invoice follows them.
    db.connection().execute(QStringLiteral("UPDATE Ditta SET TipoGestioneIncassi = 'FA'"));
    db.storeDocument({35, QDate(2026, 3, 1), "", {{"1", "100"}}});
    const long long id = db.add({35, 1, QDate(2026, 4, 1), "122"});
    withEditor(QStringLiteral("contab\\scadenzeexec\\VIEW\\%1").arg(id), [&](frmScadRata& e) {
        qobject_cast<QCheckBox*>(e.control(QStringLiteral("chk(0)")))->click();
        confirm(e);
    });
    EXPECT_EQ(states(35), "10|10");
}

// The list key on the fields opens their lists; "&Stampa" and "&Azioni" are
// popup menus of the page shown.
TEST_P(ScheduleWindows, FieldListsAndThePrintAndActionsMenus) {
    db::Connection& c = db.connection();
    c.execute("INSERT INTO TabBanch (Codice_Banca, Descrizione_Banca, BancaPropria) VALUES ('OWN', 'Nostra', ?)",
              {Value(true)});
    c.execute("INSERT INTO TabBanch (Codice_Banca, Descrizione_Banca, BancaPropria) VALUES ('THEIRS', 'Altrui', ?)",
              {Value(false)});
    ASSERT_TRUE(dispatcher.RunCommand(QStringLiteral("contab\\scadview")));
    frmScadView& w = view();

    std::map<QString, forms::FieldList> opened;
    forms::SetFieldListOpener([&](QWidget* control, const forms::FieldList& list, int, int) {
        opened[forms::ControlKey(control)] = list;
        // The choice is checked like a typed code: a client for the client fields, an own bank for the bank.
        if (list.source != QLatin1String("CALENDAR"))
            qobject_cast<QLineEdit*>(control)->setText(list.title == QLatin1String("Banche nostre") ? QStringLiteral("OWN")
                                                                                                   : QStringLiteral("000002"));
        return true;
    });
    for (const char* key : {"txt(0)", "txt(1)", "txt(5)"}) w.Browse(w.control(QString::fromLatin1(key)));
    QWidget* client = w.control(QStringLiteral("txt(3)"));  // a double click opens the list too
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(2, 2), client->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(client, &twice);
    forms::SetFieldListOpener({});
    EXPECT_EQ(opened[QStringLiteral("txt(0)")].title, QStringLiteral("Clienti"));
    EXPECT_EQ(c.query(opened[QStringLiteral("txt(0)")].source).recordCount(),
              c.query(QStringLiteral("SELECT cmclcodcli FROM TbClient")).recordCount());
    EXPECT_EQ(opened[QStringLiteral("txt(0)")].targets, QStringLiteral("txt(0)"));
    EXPECT_EQ(w.text(QStringLiteral("txt(0)")), QStringLiteral("000002"));
    EXPECT_EQ(opened[QStringLiteral("txt(1)")].source, QStringLiteral("CALENDAR"));
    EXPECT_EQ(opened[QStringLiteral("txt(3)")].targets, QStringLiteral("txt(3)"));
    const db::Recordset banks = c.query(opened[QStringLiteral("txt(5)")].source);
    EXPECT_EQ(opened[QStringLiteral("txt(5)")].title, QStringLiteral("Banche nostre"));
    ASSERT_EQ(banks.recordCount(), 1);
    EXPECT_EQ(banks.text("Codice"), QStringLiteral("OWN"));

    const auto click = [&](const char* caption) {
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(caption)) return b->click();
        ADD_FAILURE() << caption;
    };
    const auto customKeys = [](const std::vector<test::ShownPopupEntry>& shown) {
        QStringList keys;
        for (const auto& e : shown)
            if (e.caption != QLatin1String("&Annulla") && e.controlType != ToolKind::Separator) keys << e.name;
        return keys;
    };
    test::ScriptedPopups popups;
    popups.dismiss().dismiss();
    click("&Stampa");
    w.ShowPage(QStringLiteral("solleciti"));
    click("&Stampa");
    ASSERT_EQ(popups.shown().size(), 2u);
    EXPECT_EQ(customKeys(popups.shown()[0]), (QStringList{"PRT001", "PRT002"}));
    EXPECT_EQ(customKeys(popups.shown()[1]), (QStringList{"SOLLECITO1", "SOLLECITO2"}));

    // "Esporta in Excel..." writes the grid of the page shown where the user says.
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("solleciti.xlsx"));
    test::ScriptedFileDialogs files;
    files.answer(book);
    popups.choose(QStringLiteral("grd2xls"));
    click("&Azioni");
    EXPECT_EQ(customKeys(popups.shown().back()), (QStringList{"grd2xls"}));
    EXPECT_TRUE(QFile::exists(book));
}

VELMARP_ON_BOTH_ENGINES(ScheduleWindows);

// On a real X display (the test command runs the "OnScreen" cases under
// Xvfb, elsewhere they are skipped): in the editor Enter moves on like Tab,
// and F8 on a date opens the calendar, whose chosen day fills the date and
// moves on.
class ScheduleEditorKeys : public ScheduleWindows {
protected:
    static void press(QWidget* target, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    // F8 on the field; in the calendar it opens, `move` then Enter. The date
    // the calendar opened on; invalid when none showed.
    static QDate pickInCalendar(QWidget* field, int move) {
        QDate shown;
        QTimer::singleShot(0, [&] {
            QCalendarWidget* calendar = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* c = top->findChild<QCalendarWidget*>(); c && c->isVisible()) calendar = c;
            if (!calendar) return;
            shown = calendar->selectedDate();
            if (auto* days = calendar->findChild<QAbstractItemView*>()) press(days, move);
            press(calendar->window(), Qt::Key_Return);
        });
        press(field, Qt::Key_F8);
        return shown;
    }
};

TEST_P(ScheduleEditorKeys, EnterMovesOnAndF8OpensTheCalendarOnScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    withEditor(QStringLiteral("contab\\scadenzeexec\\VIEW\\%1").arg(ids[0]), [&](frmScadRata& e) {
        QWidget* due = e.control(QStringLiteral("txt(0)"));
        QWidget* amount = e.control(QStringLiteral("txt(1)"));
        e.activateWindow();
        due->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::WaitUntil([&] { return QApplication::focusWidget() == due; }));
        press(due, Qt::Key_Return);
        EXPECT_TRUE(test::WaitUntil([&] { return QApplication::focusWidget() == amount; }));
        EXPECT_FALSE(e.changed());

        due->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::WaitUntil([&] { return QApplication::focusWidget() == due; }));
        EXPECT_EQ(pickInCalendar(due, Qt::Key_Right), QDate(2026, 3, 1));  // then the next day
        EXPECT_EQ(e.text(QStringLiteral("txt(0)")), QStringLiteral("02/03/2026"));
        EXPECT_TRUE(test::WaitUntil([&] { return QApplication::focusWidget() == amount; }));
        EXPECT_TRUE(e.changed());
    });
}

// In the view a date typed into "Scadenza al" and accepted with Enter reloads
// the page; F8 opens the calendar on that date and the chosen day reloads it again.
TEST_P(ScheduleEditorKeys, TheViewsDueDateFilterByKeyboardAndCalendarOnScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    InstallLookupWindows();  // as the session does
    ASSERT_TRUE(dispatcher.RunCommand(QStringLiteral("contab\\scadview")));
    frmScadView& w = view();
    w.show();
    w.activateWindow();
    auto* date = qobject_cast<QLineEdit*>(w.control(QStringLiteral("txt(1)")));
    date->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::WaitUntil([&] { return QApplication::focusWidget() == date; }));
    date->setText(QStringLiteral("01/03/2026"));
    press(date, Qt::Key_Return);
    EXPECT_TRUE(test::WaitUntil([&] { return QApplication::focusWidget() != date; }));
    EXPECT_EQ(shownIds(w.scheduleGrid()), (std::vector<long long>{ids[4], ids[0]}));

    date->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::WaitUntil([&] { return QApplication::focusWidget() == date; }));
    EXPECT_EQ(pickInCalendar(date, Qt::Key_Left), QDate(2026, 3, 1));  // then the day before
    EXPECT_EQ(w.text(QStringLiteral("txt(1)")), QStringLiteral("28/02/2026"));
    EXPECT_TRUE(test::WaitUntil([&] { return QApplication::focusWidget() != date; }));
    EXPECT_EQ(shownIds(w.scheduleGrid()), (std::vector<long long>{ids[4]}));
    forms::SetFieldListOpener({});
}

INSTANTIATE_TEST_SUITE_P(SQLite, ScheduleEditorKeys, ::testing::Values(db::Engine::SQLite), test::EngineTestName);

}  // namespace
}  // namespace velmarp::collections
