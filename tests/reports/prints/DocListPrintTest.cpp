/*
 * Tests the lists of documents in two stages. DocListPrint creates a company with a few fee notes,
 * fills the work table zTEMP_StampaDoc and reads its lines back, which carry the workstation's
 * IDPC and a running ID. DocListOutput builds on it with a report object and a print context, and
 * plays the user in the output dialog, then looks at the PDF, the viewer or the prompts. The
 * database engine is the test parameter of both fixtures.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include "PrintsFixture.h"
#include "call/cReport.h"
#include "db/Recordset.h"
#include "db/Transaction.h"
#include "db/TypedValue.h"
#include "dialogs/ModalRunner.h"
#include "lookup/ReportFileLookup.h"
#include "prints/DocListFill.h"
#include "prints/DocPrintRun.h"
#include "support/PdfText.h"
#include "support/ScriptedPrompter.h"
#include "windows/ReportViewer.h"
#include "windows/frmPrint.h"

namespace velmarp::reports::test {
namespace {

// Fee notes of January 2024: NOTA 1 and 2 for Bianchi (two and one rows),
// NOTA 3 without rows for Azzurri, NOTA 4 paid in part, and an invoice.
class DocListPrint : public ::testing::TestWithParam<db::Engine> {
protected:
    // Types, clients and services go in before the documents that name them by code.
    void SetUp() override {
        CreateCompany(c());
        PrintsData data(c());
        data.type(QStringLiteral("NOTA"), QStringLiteral("Notula"), QStringLiteral("PA"));
        data.type(QStringLiteral("FATT"), QStringLiteral("Fattura"), QStringLiteral("FA"));
        // Only this client has category K1 and visit day 2; those two filter cases rely on it.
        data.client(QStringLiteral("C1"), QStringLiteral("Bianchi S.r.l."), QStringLiteral("T1"), QStringLiteral("K1"), 2);
        // The ampersand and the quotes have to come out of the work table unchanged.
        data.client(QStringLiteral("C2"), QStringLiteral("Azzurri & \"figli\""), QStringLiteral("T2"));
        data.service(QStringLiteral("CONS"), QStringLiteral("Consulenza"));
        data.service(QStringLiteral("DICH"), QStringLiteral("Dichiarazione"));
        // NOTA 1's row of this service is the only source of the 4,00 that the contribution column
        // shows.
        data.service(QStringLiteral("CPA"), QStringLiteral("Contributo"), 2);
        // The last number of a row is its state. NOTA 1 mixes 0 and 7, so a filter on state 7
        // keeps CPA and drops CONS. The two amounts make its taxable 104,00.
        data.document(QStringLiteral("NOTA"), 1, QDate(2024, 1, 10), QStringLiteral("C"), QStringLiteral("C1"),
                      {{"CONS", "100", "1", 0}, {"CPA", "4", "1", 7}});
        data.document(QStringLiteral("NOTA"), 2, QDate(2024, 1, 12), QStringLiteral("C"), QStringLiteral("C1"),
                      {{"DICH", "400", "1", 7}});
        data.document(QStringLiteral("NOTA"), 3, QDate(2024, 1, 15), QStringLiteral("C"), QStringLiteral("C2"), {});
        // The final 7 is the document's own state. The row's amount is already the whole amount:
        // 250.5 beside a "2" gives 250,50, not 501,00. The date is the last day of january(), so
        // it also shows that the end of the period is included.
        data.document(QStringLiteral("NOTA"), 4, QDate(2024, 1, 31), QStringLiteral("C"), QStringLiteral("C2"),
                      {{"CONS", "250.5", "2", 7}}, 7);
        // Same month and client as the notes, so only the document type keeps it out of the lists.
        data.document(QStringLiteral("FATT"), 1, QDate(2024, 1, 20), QStringLiteral("C"), QStringLiteral("C1"),
                      {{"CONS", "80", "1"}});
    }

    db::Connection& c() { return database.connection(); }

    // The base selection. The other filters keep their defaults, so a test changes just the one it
    // is about.
    DocSelection january() const {
        DocSelection s;
        s.tipoDoc = QStringLiteral("NOTA");
        s.from = QDate(2024, 1, 1);
        s.to = QDate(2024, 1, 31);
        return s;
    }

    // Replaces the workstation's lines and returns how many were written. FillDocList runs inside
    // the caller's transaction, so its lines are kept only by the commit.
    int fill(int listType, const DocSelection& s, const QString& idpc = QStringLiteral("PC1")) {
        db::Transaction t = c().transaction();
        const int lines = FillDocList(c(), idpc, listType, s, QStringLiteral("#,0.00"));
        t.commit();
        return lines;
    }

    // Column values of the workstation's lines in their order.
    QStringList column(const QString& name, const QString& idpc = QStringLiteral("PC1")) {
        QStringList values;
        // A column name cannot be a bound parameter, so it is put into the text; pass only
        // literals here. The workstation is bound.
        c().forEachRow(QStringLiteral("SELECT %1 FROM zTEMP_StampaDoc WHERE IDPC = ? ORDER BY ID").arg(name),
                       {Value(idpc)}, [&](const db::RowView& r) {
                           values << r.value(0).toText();
                           return true;
                       });
        return values;
    }

    velmarp::test::TestDatabase database{GetParam()};
    velmarp::test::ScriptedPrompter prompts;
};

TEST_P(DocListPrint, SummaryHasOneLinePerDocumentAndRunningTotalsEndAtTheColumnSums) {
    // The invoice is left out and NOTA 3 counts although it has no rows.
    ASSERT_EQ(fill(1, january()), 4);
    EXPECT_EQ(column(QStringLiteral("NumDoc")), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(column(QStringLiteral("ID")), QStringList({"1", "2", "3", "4"}));
    // The header's amounts, not the rows' sums: NOTA 1 has 104 taxable over two rows.
    EXPECT_EQ(column(QStringLiteral("fmtImponibile")), QStringList({"104,00", "400,00", "0,00", "250,50"}));
    // Each line adds its own amount to the one before: 104, then 504, still 504 after the empty
    // NOTA 3, then 754,50.
    EXPECT_EQ(column(QStringLiteral("fmtImponibile2")), QStringList({"104,00", "504,00", "504,00", "754,50"}));
    EXPECT_EQ(column(QStringLiteral("RagSoc")).value(2), QStringLiteral("Azzurri & \"figli\""));
    EXPECT_EQ(column(QStringLiteral("DesTipo")).value(0), QStringLiteral("Notula"));
    const db::Recordset sums = c().query(
        QStringLiteral("SELECT SUM(c_Imponibile), SUM(c_Imposta), SUM(c_Totale), SUM(c_TotImpRit), SUM(c_TotRit), "
                       "SUM(c_Contributo) FROM zTEMP_StampaDoc WHERE IDPC = 'PC1'"));
    const db::Recordset last = c().query(
        QStringLiteral("SELECT c_Imponibile2, c_Imposta2, c_Totale2, c_TotImpRit2, c_TotRit2, c_Contributo2 "
                       "FROM zTEMP_StampaDoc WHERE IDPC = 'PC1' AND ID = 4"));
    // The two queries name their columns in the same order, so index i compares a sum with its
    // running total on the last line. Both are turned into money first, so the type an engine
    // gives to SUM does not matter.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(db::MoneyOf(last.value(i)), db::MoneyOf(sums.value(i))) << i;
    EXPECT_EQ(last.value(5).toMoney(), Money()) << "the summary never fills the contribution";
}

TEST_P(DocListPrint, DetailListsTheRowsOfTheChosenRowStates) {
    ASSERT_EQ(fill(2, january()), 5) << "four rows and one line for the document without rows";
    DocSelection s = january();
    // From here on NOTA 1 loses its CONS row, which has state 0, while the rows of NOTA 2 and 4
    // have state 7 and stay.
    s.rowStates = QStringLiteral("7");
    fill(2, s);
    // A document whose rows are all left out keeps one line with empty row columns.
    EXPECT_EQ(column(QStringLiteral("NumDoc")), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(column(QStringLiteral("Articolo")), QStringList({"CPA", "DICH", "", "CONS"}));
    EXPECT_EQ(column(QStringLiteral("Descrizione")).value(1), QStringLiteral("Riga 1 di 2"));
}

TEST_P(DocListPrint, TheContributionColumnComesFromTheContributionRows) {
    fill(4, january());
    // A document without a contribution gets an empty text here, not "0,00".
    EXPECT_EQ(column(QStringLiteral("fmtContributo")), QStringList({"4,00", "", "", ""}));
    // The running total is filled on those lines too, and stays at 4,00.
    EXPECT_EQ(column(QStringLiteral("fmtContributo2")), QStringList({"4,00", "4,00", "4,00", "4,00"}));
}

TEST_P(DocListPrint, SelectionFiltersAndOrders) {
    // The set function changes a fresh january(); numbers are the documents expected, in print
    // order.
    struct Case {
        const char* what;
        std::function<void(DocSelection&)> set;
        int listType;
        QStringList numbers;
    };
    // Clients are ordered by name, not code: Azzurri is C2 but comes before Bianchi, giving 3, 4,
    // 1, 2. A service filter selects whole documents having such a row, so CONS finds NOTA 1 and
    // 4. StatesOfEntry takes the state from a combo entry such as "7: Parz. pagato". Equal range
    // ends select that one client.
    const std::vector<Case> cases = {
        {"whole month", [](DocSelection&) {}, 1, {"1", "2", "3", "4"}},
        {"state 7 only", [](DocSelection& s) { s.states = StatesOfEntry(QStringLiteral("7: Parz. pagato")); }, 1, {"4"}},
        {"states 0 and 7", [](DocSelection& s) { s.states = QStringLiteral("0,7"); }, 1, {"1", "2", "3", "4"}},
        {"from number only", [](DocSelection& s) { s.numberFrom = 3; }, 1, {"3", "4"}},
        {"to number only", [](DocSelection& s) { s.numberTo = 2; }, 1, {"1", "2"}},
        {"client range", [](DocSelection& s) { s.clientFrom = s.clientTo = QStringLiteral("C2"); }, 1, {"3", "4"}},
        {"period", [](DocSelection& s) { s.from = QDate(2024, 1, 12), s.to = QDate(2024, 1, 15); }, 1, {"2", "3"}},
        {"category", [](DocSelection& s) { s.category = QStringLiteral("K1"); }, 1, {"1", "2"}},
        {"typology", [](DocSelection& s) { s.typology = QStringLiteral("T2"); }, 1, {"3", "4"}},
        {"visit day", [](DocSelection& s) { s.visitDay = 2; }, 1, {"1", "2"}},
        {"service on the summary", [](DocSelection& s) { s.service = QStringLiteral("CONS"); }, 1, {"1", "4"}},
        {"service on the contribution list", [](DocSelection& s) { s.service = QStringLiteral("CONS"); }, 4, {"1", "4"}},
        {"service on the notice", [](DocSelection& s) { s.service = QStringLiteral("DICH"); }, 3, {"2"}},
        {"client order", [](DocSelection& s) { s.orderByClient = true; }, 1, {"3", "4", "1", "2"}},
        {"notice by client code", [](DocSelection&) {}, 3, {"1", "2", "3", "4"}},
        {"a quote in a value", [](DocSelection& s) { s.clientFrom = s.clientTo = QStringLiteral("C' OR 1=1 --"); }, 1, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DocSelection s = january();
        k.set(s);
        // Each fill must first clear the lines of the case before. The last case matches nothing
        // after one that left four lines, so it also proves that an empty selection still clears
        // them.
        fill(k.listType, s);
        EXPECT_EQ(column(QStringLiteral("NumDoc")), k.numbers);
    }
}

TEST_P(DocListPrint, TwoWorkstationsPrintingAtOnceKeepTheirLinesApart) {
    std::unique_ptr<db::Connection> other = database.openAnother();
    other->setCatalogue(&schema::CompanyCatalogue());
    // A new connection has to get its catalogue and then its own work tables before FillDocList
    // can write through it.
    db::CreateSessionWorkTables(*other, schema::CompanyCatalogue());
    DocSelection mine = january();
    DocSelection theirs = january();
    theirs.clientFrom = theirs.clientTo = QStringLiteral("C2");
    // Leaves lines of PC1 in place, so the next fill for PC1 has something to replace.
    fill(1, mine);
    {
        // Both fills under way at once: each deletes and writes only its own lines.
        db::Transaction first = c().transaction();
        FillDocList(c(), QStringLiteral("PC1"), 1, mine, QStringLiteral("#,0.00"));
        first.commit();
        db::Transaction second = other->transaction();
        FillDocList(*other, QStringLiteral("PC2"), 1, theirs, QStringLiteral("#,0.00"));
        second.commit();
    }
    // The four lines of PC1 must survive the fill for PC2, which selects only client C2.
    EXPECT_EQ(column(QStringLiteral("NumDoc")), QStringList({"1", "2", "3", "4"}));
    QStringList others;
    other->forEachRow(QStringLiteral("SELECT NumDoc FROM zTEMP_StampaDoc WHERE IDPC = 'PC2' ORDER BY ID"), {},
                      [&](const db::RowView& r) {
                          others << r.value(0).toText();
                          return true;
                      });
    EXPECT_EQ(others, QStringList({"3", "4"}));
}

TEST_P(DocListPrint, DataSelectionNamesTypePeriodAndFilters) {
    DocSelection s = january();
    s.from = QDate(2024, 1, 1);
    s.to = QDate(2024, 12, 31);
    s.category = QStringLiteral("K1");
    s.visitDay = 2;
    // Only the filters that are set are named. Visit days count from Sunday as 1, so 2 reads as
    // lunedì.
    EXPECT_EQ(DocListDataSelection(QStringLiteral("Notula"), s),
              QString::fromUtf8("Tipo documenti: Notula  -  Dal 01/01/2024 al 31/12/2024 - Categoria: K1 - Visita: lunedì"));
    EXPECT_EQ(VisitDayName(1), QStringLiteral("domenica"));
    // A number past the seven days gives an empty name instead of an error.
    EXPECT_EQ(VisitDayName(8), QString());
}

// Parameterized tests run only for a fixture that is instantiated, and a derived fixture is not
// covered by its base: DocListOutput needs its own line below.
VELMARP_ON_BOTH_ENGINES(DocListPrint);

// The prints through the report object, the output dialog played by the user.
class DocListOutput : public DocListPrint {
protected:
    void SetUp() override {
        // The base creates the company first, since the report object is made on that connection
        // and database path.
        DocListPrint::SetUp();
        report = CreateReportObject(c(), database.settings().path, nullptr, nullptr);
        report->PDF_ShowUI = false;
        context.connection = &c();
        context.report = report.get();
        context.idpc = QStringLiteral("PC1");
        context.reportsPath = reports.path();
    }

    // The output dialog answered with a PDF file.
    ScopedModalRunner choosePdf(const QString& path) {
        // The runner answers dialogs only while the returned object lives, so callers must keep it
        // in a variable. The path is captured by value because the function runs after choosePdf
        // has returned. The reference cast throws if some other dialog comes up.
        return ScopedModalRunner([path](QDialog& dialog) {
            auto& window = dynamic_cast<frmPrint&>(dialog);
            window.chooseTile(3);
            window.pdfPathField().setText(path);
            // Keeps the finished file from being opened in a viewer on the test machine.
            window.openPdfBox().setChecked(false);
            window.confirm();
            return dialog.result();
        });
    }
    ScopedModalRunner choosePreview() {
        return ScopedModalRunner([](QDialog& dialog) {
            // Choosing this tile is enough to finish the dialog; the PDF tile needs its path and
            // then confirm().
            dynamic_cast<frmPrint&>(dialog).chooseTile(2);
            return dialog.result();
        });
    }

    QTemporaryDir reports, out;
    std::unique_ptr<cReport> report;
    // Points at the report and the connection without owning them. It is declared after the
    // report, so it goes first, and the base's database outlives both.
    PrintContext context;
};

TEST_P(DocListOutput, EveryListPrintsItsTitleSelectionAndTotals) {
    for (int type = 1; type <= 5; ++type) {
        SCOPED_TRACE(type);
        const QString pdf = out.filePath(QStringLiteral("elenco%1.pdf").arg(type));
        // Lives until the end of the pass, so each list gets its own dialog answer and its own
        // file.
        const auto dialog = choosePdf(pdf);
        // Must be queued before printing, which ends with a message to the user.
        prompts.answer(PromptAnswer::Ok);
        // Only type 5 gets a title from the caller, and its quotes must reach the page intact; the
        // others print the title of their list type.
        ASSERT_TRUE(PrintDocumentList(context, type, january(), type == 5 ? QStringLiteral("Il mio \"titolo\"") : QString(),
                                      QStringLiteral("Notula"), nullptr));
        const QString text = velmarp::test::PdfText(pdf);
        EXPECT_TRUE(text.contains(type == 5 ? QStringLiteral("Il mio \"titolo\"")
                                            : QStringLiteral("Stampa ") + DocListTypeOf(type)->title))
            << text.toStdString();
        // pdftotext reads the two blanks around the dash as one.
        EXPECT_TRUE(text.contains(QStringLiteral("Tipo documenti: Notula - Dal 01/01/2024 al 31/01/2024")));
        // The sum over the four notes: 104 + 400 + 0 + 250,50.
        EXPECT_TRUE(text.contains(QStringLiteral("754,50"))) << "the taxable total";
        // The user is told where the file went.
        ASSERT_EQ(prompts.asked().size(), size_t(type));
        EXPECT_TRUE(prompts.asked().back().text.endsWith(QDir::toNativeSeparators(pdf))) << prompts.asked().back().text.toStdString();
    }
}

TEST_P(DocListOutput, ACancelledDialogWritesNothing) {
    const ScopedModalRunner cancel([](QDialog& dialog) {
        dialog.reject();
        return dialog.result();
    });
    EXPECT_FALSE(PrintDocumentList(context, 1, january(), QString(), QStringLiteral("Notula"), nullptr));
    // A cancelled print must not leave lines in the work table either.
    EXPECT_TRUE(column(QStringLiteral("ID")).isEmpty());
}

TEST_P(DocListOutput, SeveralDocumentsPreviewInOneWindowAndAFailureAnsweredNoStops) {
    const QString layout = QStringLiteral("elenco.generico.rpt");
    ReportViewer viewer;
    report->ImpostaViewer(&viewer);
    std::vector<long long> printed;
    // No document has this number, so the first run has no failure.
    long failOn = -1;
    // Stands in for the printing of a single document and records the order of the calls. It
    // captures locals of this test by reference, so the context must not be used with it after the
    // test ends.
    context.docPrint = [&](int, long long numero, const QString& path, short destination, short) -> long {
        EXPECT_EQ(path, FindReportFile(reports.path(), QString(), layout, true));
        printed.push_back(numero);
        // Any result other than 0 counts as a failed document and brings up the question whether
        // to go on.
        if (numero == failOn) return 1;
        // No workstation is called "nessuno", so each report comes out without rows on a single
        // page, and the page count equals the number of documents.
        return report->StampaReport(FindReportFile(QString(), QString(), layout, true),
                                    QStringLiteral("Documento %1").arg(numero),
                                    QStringList{QStringLiteral("IDPC=\"nessuno\"")}, destination);
    };
    {
        const auto dialog = choosePreview();
        EXPECT_TRUE(PrintSelectedDocuments(context, january(), layout));
    }
    EXPECT_EQ(printed, (std::vector<long long>{1, 2, 3, 4}));
    ASSERT_TRUE(viewer.report());
    EXPECT_EQ(viewer.pageCount(), 4) << "one preview for all four documents";
    EXPECT_EQ(viewer.report()->texts(0).contains(QStringLiteral("Documento 1")), true);
    // The last page belongs to the last document, so the reports are appended in print order.
    EXPECT_EQ(viewer.report()->texts(3).contains(QStringLiteral("Documento 4")), true);

    printed.clear();
    failOn = 2;
    // NOTA 2 fails and the answer is No, so NOTA 3 and 4 must never reach the callback.
    prompts.answer(PromptAnswer::No);
    {
        const auto dialog = choosePreview();
        PrintSelectedDocuments(context, january(), layout);
    }
    EXPECT_EQ(printed, (std::vector<long long>{1, 2}));
    // The first run asked nothing; this one question comes from the failure.
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].text, QStringLiteral("Errore durante la stampa. Proseguire con la procedura?"));
    // The viewer is local to this test while the report object belongs to the fixture and outlives
    // it, so the link is cut here.
    report->ImpostaViewer(nullptr);
}

TEST_P(DocListOutput, AnEmptySelectionAndATypeWithoutLayoutsAreSaid) {
    DocSelection none = january();
    // The notes end at number 4, so nothing matches.
    none.numberFrom = 99;
    // Answers are used up in order, one for each of the two messages.
    prompts.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    {
        const auto dialog = choosePreview();
        // The layout is empty here too, yet the message is about missing documents: that check
        // comes first.
        EXPECT_FALSE(PrintSelectedDocuments(context, none, QString()));
    }
    {
        const auto dialog = choosePreview();
        // Now there are documents, but no layout was passed and the type NOTA has none linked to
        // it.
        EXPECT_FALSE(PrintSelectedDocuments(context, january(), QString()));
    }
    ASSERT_EQ(prompts.asked().size(), 2u);
    EXPECT_EQ(prompts.asked()[0].text, QStringLiteral("Nessun documento da stampare nella selezione corrente!"));
    EXPECT_TRUE(prompts.asked()[1].text.startsWith(QStringLiteral("Nessun report associato")));
}

VELMARP_ON_BOTH_ENGINES(DocListOutput);

}  // namespace
}  // namespace velmarp::reports::test
