/*
 * Checks the statistics and commission fills against amounts added up by hand, on each database
 * engine. SetUp writes one set of eight documents; year gives a filter for 2024, and rows commits
 * a fill for workstation PC1 and returns the chosen columns as text. One test instead runs the
 * whole statistic, with an extension's reply and a scripted print dialog. The expectations share
 * the same documents, so a changed amount, causal or agent in SetUp shifts the sums of several
 * tests.
 */
#include <gtest/gtest.h>

#include "PrintsFixture.h"
#include "call/cReport.h"
#include "dialogs/ModalRunner.h"
#include "db/Recordset.h"
#include "db/Transaction.h"
#include "db/TypedValue.h"
#include "forms/FormHooks.h"
#include "prints/StatFill.h"
#include "prints/StatKinds.h"
#include "prints/StatRun.h"
#include "support/ScriptedPrompter.h"
#include "windows/frmPrint.h"

namespace velmarp::reports::test {
namespace {

// Revenue of 2024 worked by hand. Counting causals: VEN (+1), NCV (-1); PRO
// and XXX count for nothing. Taxable amounts of the rows (quantity, commission %):
//   NOTA 1  C1 zone Z1 agent A1  CONS 100 (1, 10%)  CPA 4 (1)        01/02
//   NOTA 2  C1 Z1 A1             DICH 400 (2, 5%)                    02/02
//   NC 3    C2 Z2 A1  (NCV)      CONS 50 (1, 10%)                    01/03
//   PROF 4  C2        (PRO)      CONS 1000                           04/02
//   NOTA 5  C2        (XXX)      CONS 70                             05/02
//   NOTA 6  C2 Z2 A1             CONS 200 (3, 10%)  DICH 300 (1, 0%) 06/02
//   NOTA 7  supplier F1          CONS 30                             07/02
//   NOTA 8  C2 Z2 (no agent)     CONS 50 (1)                         02/03
class Statistics : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        CreateCompany(c());
        PrintsData d(c());
        d.type(QStringLiteral("NOTA"), QStringLiteral("Notula"), QStringLiteral("PA"));
        d.type(QStringLiteral("NC"), QStringLiteral("Nota di credito"), QStringLiteral("NC"));
        d.type(QStringLiteral("PROF"), QStringLiteral("Pro-forma"), QStringLiteral("PF"));
        // VEN and XXX share the sign 1 and differ in the flag alone, so XXX's 70 staying out of
        // the sums shows that the flag decides, not the sign.
        d.causal(QStringLiteral("VEN"), true, 1);
        d.causal(QStringLiteral("NCV"), true, -1);
        d.causal(QStringLiteral("PRO"), false, 0);
        d.causal(QStringLiteral("XXX"), false, 1);
        d.client(QStringLiteral("C1"), QStringLiteral("Uno"), QStringLiteral("T1"), {}, 0, QStringLiteral("Z1"));
        d.client(QStringLiteral("C2"), QStringLiteral("Due"), QStringLiteral("T2"), {}, 0, QStringLiteral("Z2"));
        d.supplier(QStringLiteral("A1"), QStringLiteral("Agente Uno"), true);
        d.supplier(QStringLiteral("F1"), QStringLiteral("Fornitore"), false);
        d.zone(QStringLiteral("Z1"), QStringLiteral("Nord"));
        d.zone(QStringLiteral("Z2"), QStringLiteral("Sud"));
        d.service(QStringLiteral("CONS"), QStringLiteral("Consulenza"));
        d.service(QStringLiteral("DICH"), QStringLiteral("Dichiarazione"));
        // CPA, the contribution, is left out of the plain sums by the default filter: C1 comes to
        // 500 there, not 504.
        d.service(QStringLiteral("CPA"), QStringLiteral("Contributo"), 2);
        // The margin tests multiply these standard costs by the quantity: 4 pieces of CONS at 30
        // cost 120, 3 of DICH at 100 cost 300.
        c().execute(QStringLiteral("UPDATE Articoli SET CostoStd = ?, PctRicalcolo = ? WHERE CodArt = 'CONS'"),
                    {Value(Decimal8::fromInt(30)), Value(Decimal8::fromInt(0))});
        c().execute(QStringLiteral("UPDATE Articoli SET CostoStd = ? WHERE CodArt = 'DICH'"), {Value(Decimal8::fromInt(100))});
        c().execute(QStringLiteral("UPDATE Articoli SET PctRicalcolo = ? WHERE CodArt = 'CPA'"), {Value(Decimal8::fromInt(4))});
        const QString C = QStringLiteral("C"), A1 = QStringLiteral("A1"), Z1 = QStringLiteral("Z1"), Z2 = QStringLiteral("Z2");
        const QString nota = QStringLiteral("NOTA"), ven = QStringLiteral("VEN");
        // A row lists service, amount, quantity and, after a 0, the commission percentage. The
        // amount is for the whole row, so 400 with quantity 2 counts as 400, not 800.
        d.document(nota, 1, QDate(2024, 2, 1), C, "C1", {{"CONS", "100", "1", 0, "10"}, {"CPA", "4", "1"}}, 0, ven, {}, A1, Z1);
        d.document(nota, 2, QDate(2024, 2, 2), C, "C1", {{"DICH", "400", "2", 0, "5"}}, 0, ven, {}, A1, Z1);
        d.document(QStringLiteral("NC"), 3, QDate(2024, 3, 1), C, "C2", {{"CONS", "50", "1", 0, "10"}}, 0,
                   QStringLiteral("NCV"), {}, A1, Z2);
        d.document(QStringLiteral("PROF"), 4, QDate(2024, 2, 4), C, "C2", {{"CONS", "1000", "1"}}, 0, QStringLiteral("PRO"));
        d.document(nota, 5, QDate(2024, 2, 5), C, "C2", {{"CONS", "70", "1"}}, 0, QStringLiteral("XXX"));
        d.document(nota, 6, QDate(2024, 2, 6), C, "C2", {{"CONS", "200", "3", 0, "10"}, {"DICH", "300", "1", 0, "0"}}, 0, ven,
                   {}, A1, Z2);
        d.document(nota, 7, QDate(2024, 2, 7), QStringLiteral("F"), "F1", {{"CONS", "30", "1"}}, 0, ven);
        // With the same 50 and quantity 1 as credit note 3, this document cancels the note in the
        // sums by client and by service. It has no agent, so it does not cancel the note in the
        // commissions, which are split by agent.
        d.document(nota, 8, QDate(2024, 3, 2), C, "C2", {{"CONS", "50", "1"}}, 0, ven, {}, {}, Z2);
    }

    db::Connection& c() { return database.connection(); }

    // Leaves the remaining fields at their defaults. The code has a meaning only together with the
    // mode: code 0 groups by client in one mode and by agent and client in the other.
    StatFilter year(StatMode mode, int code) const {
        StatFilter f;
        f.mode = mode;
        f.code = code;
        f.from = QDate(2024, 1, 1);
        f.to = QDate(2024, 12, 31);
        return f;
    }

    // The workstation's rows, each as the listed columns joined by "|" (money in plain form).
    QStringList rows(const StatFilter& f, const QString& columns) {
        {
            // Committed before the rows are read. Tests call this many times, so a fill has to
            // leave only its own rows for PC1.
            db::Transaction t = c().transaction();
            FillStatistic(c(), QStringLiteral("PC1"), f, QStringLiteral("#,0.00"));
            t.commit();
        }
        QStringList out;
        // The column list goes into the SQL text as it stands, so it must be a constant of the
        // test. The expected lists are written in ID order, which also lets running totals be
        // compared row by row.
        c().forEachRow(QStringLiteral("SELECT %1 FROM zTEMP_Statistiche WHERE IDPC = 'PC1' ORDER BY ID").arg(columns), {},
                       [&](const db::RowView& r) {
                           QStringList values;
                           for (int i = 0; i < r.fieldCount(); ++i) {
                               const Value v = r.value(i);
                               // A null becomes a dash, so that an absent percentage can be told
                               // from a zero or from an empty text.
                               values << (v.kind() == Value::Kind::Money ? QString::fromStdString(v.toMoney().toString())
                                          : v.kind() == Value::Kind::Decimal ? QString::fromStdString(v.toDecimal().toString())
                                          : v.isNull() ? QStringLiteral("-") : v.toText());
                           }
                           out << values.join(QLatin1Char('|'));
                           return true;
                       });
        return out;
    }

    velmarp::test::TestDatabase database{GetParam()};
};

// Running totals are checked as well as sums. For client C2, CONS is 200 less the credit note's 50
// plus the 50 of document 8, so 200 again, with quantity 3 - 1 + 1 = 3; DICH's 300 brings the
// client to 500. In kind 0 Valore2 runs on across clients (500, then 1000), while Valore3 starts
// again at each client (500, 500).
TEST_P(Statistics, TheTenKindsAgainstSumsWorkedByHand) {
    struct Case {
        int code;
        const char* columns;
        QStringList expected;
    };
    // Kind 10 gives shares of the grand totals: CONS is 300 of 1000, so 30 %, and 4 of 7 pieces,
    // so 57.14285714 % at eight decimals. Kind 5 includes the contribution: for C1 100 + 400 + 4 =
    // 504, tax at 22 % 110.88, total 614.88, while the withholding is 20 % of 500, without the
    // contribution. In kinds 1 and 8 the running columns restart with the next client.
    const std::vector<Case> cases = {
        {0, "Contropartita, Valore, Valore2, Valore3, fmtValore2", {"C1|500|500|500|500,00", "C2|500|1000|500|1.000,00"}},
        {1, "Contropartita, Articolo, Qta, Valore, Qta3, Valore3",
         {"C1|CONS|1|100|1|100", "C1|DICH|2|400|3|500", "C2|CONS|3|200|3|200", "C2|DICH|1|300|4|500"}},
        {4, "Articolo, Descrizione, UM, Qta, Valore, Qta2, Valore2",
         {"CONS|Consulenza|NR|4|300|4|300", "DICH|Dichiarazione|NR|3|700|7|1000"}},
        {7, "CodTipo, Contropartita, Valore, Valore4", {"T1|C1|500|500", "T2|C2|500|500"}},
        {8, "CodTipo, Contropartita, Articolo, Valore, Valore3, Valore4",
         {"T1|C1|CONS|100|100|100", "T1|C1|DICH|400|500|500", "T2|C2|CONS|200|200|200", "T2|C2|DICH|300|500|500"}},
        {9, "Articolo, Valore", {"CONS|300", "DICH|700"}},
        {10, "Articolo, Pct5, Qta5, Qta6, ValoreRif",
         {"CONS|30|57.14285714|7|1000", "DICH|70|42.85714286|7|1000"}},
        {11, "Articolo, Pct5", {"CONS|30", "DICH|70"}},
        {12, "CodTipo, Contropartita, Valore", {"T1|C1|500", "T2|C2|500"}},
        // Extended totals: taxable, contribution, tax, total, subject to withholding, withholding.
        {5, "Contropartita, Valore, Valore2, Valore3, Valore4, Valore5, Valore6",
         {"C1|504|4|110.88|614.88|500|100", "C2|500|0|110|610|500|100"}},
        {2, "CodZona, DesZona, Contropartita, Valore, Valore4", {"Z1|Nord|C1|500|500", "Z2|Sud|C2|500|500"}},
    };
    for (const Case& k : cases) {
        // The trace names the failing code, because EXPECT_EQ lets the loop go on to the next
        // kind.
        SCOPED_TRACE(k.code);
        EXPECT_EQ(rows(year(StatMode::Statistics, k.code), QString::fromLatin1(k.columns)), k.expected);
    }
}

TEST_P(Statistics, FiltersPartyTypesAndTheContribution) {
    // The blocks of this test start from a fresh filter, so that no restriction carries over to
    // the next one.
    StatFilter f = year(StatMode::Statistics, 0);
    f.excludeContribution = false;
    // C1 gains the contribution: 100 + 400 + 4. C2 has no contribution row and stays at 500.
    EXPECT_EQ(rows(f, QStringLiteral("Contropartita, Valore")), QStringList({"C1|504", "C2|500"}));
    f = year(StatMode::Statistics, 0);
    // N takes in both clients and suppliers: F1 joins with the 30 of document 7, which the default
    // party type leaves out.
    f.partyType = QLatin1Char('N');
    EXPECT_EQ(rows(f, QStringLiteral("TipoControparte, Contropartita, Valore")),
              QStringList({"C|C1|500", "C|C2|500", "F|F1|30"}));
    // A document type given counts its documents whatever their causal says.
    f = year(StatMode::Statistics, 0);
    // The pro-forma is found, hence the line for C2, but with PRO's sign of 0 its 1000 adds
    // nothing. Without the type given, the document takes no part at all.
    f.tipoDoc = QStringLiteral("PROF");
    EXPECT_EQ(rows(f, QStringLiteral("Contropartita, Valore")), QStringList({"C2|0"})) << "PRO counts for nothing";
    f = year(StatMode::Statistics, 0);
    f.codeTo = QStringLiteral("C1");
    EXPECT_EQ(rows(f, QStringLiteral("Contropartita")), QStringList({"C1"}));
    // Bounds that are set are named and open ones are not: with no lower code, just the upper one
    // appears. Each part closes with a semicolon and a space, the last one too.
    EXPECT_EQ(StatSelectionDescription(f), QStringLiteral("A codice C1; Dal 01/01/2024 al 31/12/2024; "));
    f = year(StatMode::Statistics, 0);
    f.typeTo = QStringLiteral("T1");
    EXPECT_EQ(rows(f, QStringLiteral("Contropartita")), QStringList({"C1"}));
    f = year(StatMode::Statistics, 4);
    // The upper bound is open; CONS sorts before DICH and drops out. DICH is 400 from document 2
    // plus 300 from document 6, both of agent A1.
    f.serviceFrom = QStringLiteral("DICH");
    f.agentFrom = f.agentTo = QStringLiteral("A1");
    EXPECT_EQ(rows(f, QStringLiteral("Articolo, Valore")), QStringList({"DICH|700"}));
    f = year(StatMode::Statistics, 0);
    // A range from this code to itself holds neither Z1 nor Z2, so nothing may come back. Were the
    // first quote to end the literal, the OR would let rows through.
    f.zoneFrom = f.zoneTo = QStringLiteral("Z1' OR '1'='1");
    EXPECT_TRUE(rows(f, QStringLiteral("Contropartita")).isEmpty()) << "a quote stays in its value";
}

TEST_P(Statistics, PercentagesOfANothingTotalStayEmptyAndMarginsUseTheReferenceCost) {
    StatFilter f = year(StatMode::Statistics, 10);
    // These two days hold just credit note 3 and document 8: 50 - 50 in value and 1 - 1 in
    // quantity. The line for CONS stays, but with totals of zero there is nothing to divide by, so
    // both percentages are null.
    f.from = QDate(2024, 3, 1);
    f.to = QDate(2024, 3, 2);
    EXPECT_EQ(rows(f, QStringLiteral("Articolo, Valore, Pct5, Qta5, ValoreRif")), QStringList({"CONS|0|-|-|0"}));
    f = year(StatMode::Statistics, 6);
    // Choice 2 takes the standard cost. CONS: 4 x 30 = 120 and 300 - 120 = 180. DICH: 3 x 100 =
    // 300 and 700 - 300 = 400.
    f.referenceCost = 2;
    EXPECT_EQ(rows(f, QStringLiteral("Articolo, Qta, Valore, CostoRif, ValoreRif, Margine")),
              QStringList({"CONS|4|300|30|120|180", "DICH|3|700|100|300|400"}));
    EXPECT_EQ(c().query(QStringLiteral("SELECT COUNT(*) FROM zTEMP_StatisticheRif WHERE IDPC = 'PC1'")).value(0).toInt(), 3);
}

// An extension's entry answering "STATEXEC" with grouping code 6 and output
// option 3: the margins at the standard cost are shown in a view under the
// statistic's title and nothing is printed. By hand: CONS 300 sold at a cost
// of 120 keeps 180, 60 %; DICH 700 at 300 keeps 400, 57,14 %.
TEST_P(Statistics, OutputOptionThreeShowsTheMarginsInAViewAndPrintsNothing) {
    // Plays the part of an installed extension. raise gives an empty answer; broadcast fills the
    // reply for STATEXEC and returns 0, while another event gets NoExtensionAnswered and leaves
    // the reply untouched.
    struct Extension : forms::FormHookHandler {
        forms::HookAnswer raise(const QString&, QWidget*) override { return {}; }
        int broadcast(const QVariantList& event, QVariant* reply) override {
            if (event.value(0).toString() != QLatin1String("STATEXEC")) return forms::NoExtensionAnswered;
            *reply = QVariantList{1, QStringLiteral("margini.rpt"), QStringLiteral("Margini"), 3, 6, QString()};
            return 0;
        }
    } extension;
    velmarp::test::ScriptedPrompter prompts;
    // The handler is passed by address and the object lives on this test's stack, so the pointer
    // is cleared again before the first ASSERT, which could leave the test early.
    forms::SetFormHookHandler(&extension);
    auto report = CreateReportObject(c(), database.settings().path, nullptr, nullptr);
    PrintContext context;
    context.connection = &c();
    context.report = report.get();
    context.idpc = QStringLiteral("PC1");
    std::vector<std::pair<QString, QString>> shown;
    // Records the view's SQL and title instead of opening a window. The SQL is run further down to
    // read what the view would show.
    context.showView = [&](const QString& sql, const QString& title) { shown.emplace_back(sql, title); };
    // Code 0 is asked for, yet the margins come out: the grouping 6 in the extension's reply takes
    // its place.
    StatFilter f = year(StatMode::Statistics, 0);
    f.referenceCost = 2;
    {
        // Answers the print dialog in place of a user while this block lasts. The cast is to a
        // reference, so a dialog of another class throws instead of passing unnoticed.
        const ScopedModalRunner preview([](QDialog& dialog) {
            auto& print = dynamic_cast<frmPrint&>(dialog);
            print.chooseTile(2);
            print.confirm();
            return dialog.result();
        });
        EXPECT_TRUE(RunStatistic(context, f, QString(), 99, nullptr));
    }
    forms::SetFormHookHandler(nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(report->Destination, DestinationPreview) << "the output was chosen, yet nothing printed";
    // Hides the fixture's rows method from here on: these rows come from the view's own SQL, not
    // from a new fill.
    QStringList rows;
    // The columns are read by position, 5 to 9 being quantity, revenue, cost, margin and margin
    // percentage, so a new column order in the view breaks the reading. The percentage has two
    // decimals here: 400 / 700 gives 57.14, not the eight decimals of the share columns.
    c().forEachRow(shown[0].first, {}, [&](const db::RowView& r) {
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                    .arg(r.value(0).toText(), QString::fromStdString(r.value(5).toDecimal().toString()),
                         QString::fromStdString(r.value(6).toMoney().toString()),
                         QString::fromStdString(r.value(7).toMoney().toString()),
                         QString::fromStdString(r.value(8).toMoney().toString()),
                         QString::fromStdString(r.value(9).toDecimal().toString()));
        return true;
    });
    EXPECT_EQ(rows, QStringList({"CONS|4|300|120|180|60", "DICH|3|700|300|400|57.14"}));
    const std::optional<StatKind> kind = StatKindOf(StatMode::Statistics, 6, QLatin1Char('C'));
    // Must hold before the next line, which reads the title through the optional.
    ASSERT_TRUE(kind);
    // A kind without a title of its own is shown under the general one.
    EXPECT_EQ(shown[0].second, kind->title.isEmpty() ? QStringLiteral("Stampa statistiche") : kind->title);
    EXPECT_TRUE(prompts.asked().empty()) << "no template looked for, nothing printed";
}

// Commission follows the row's percentage and the document's sign: 100 at 10 % is 10, 400 at 5 %
// is 20, 200 at 10 % with 300 at 0 % is 20, and the credit note takes back 5. Agent A1 thus earns
// 30 on C1 and 20 - 5 = 15 on C2, 45 in all. The document without an agent comes first as a group
// of its own, and its 50 does not enter A1's running value of 950.
TEST_P(Statistics, TheFiveCommissionKindsAgainstSumsWorkedByHand) {
    struct Case {
        int code;
        const char* columns;
        QStringList expected;
    };
    // Kind 1 orders an agent's documents by type before date: credit note 3 of March precedes
    // document 1 of February, so the running Provv2 goes -5, 5, 25, 45. Kind 2 restarts Provv3 at
    // the next client (10, 30, then -5, 15), and kinds 3 and 4 run Provv4 within one zone and
    // agent.
    const std::vector<Case> cases = {
        {0, "CodAgente, Nominativo, Contropartita, Valore, Provv, Valore2, Provv2, Provv3, fmtProvv2",
         {"||C2|50|0|50|0|0|0,00", "A1|Agente Uno|C1|500|30|500|30|30|30,00", "A1|Agente Uno|C2|450|15|950|45|15|45,00"}},
        {1, "CodAgente, DesDoc, Contropartita, Valore, Provv, Provv2",
         {"|Notula n. 8|C2|50|0|0", "A1|Nota di credito n. 3|C2|-50|-5|-5", "A1|Notula n. 1|C1|100|10|5",
          "A1|Notula n. 2|C1|400|20|25", "A1|Notula n. 6|C2|500|20|45"}},
        {2, "CodAgente, Contropartita, DesDoc, Provv, Provv3",
         {"|C2|Notula n. 8|0|0", "A1|C1|Notula n. 1|10|10", "A1|C1|Notula n. 2|20|30",
          "A1|C2|Nota di credito n. 3|-5|-5", "A1|C2|Notula n. 6|20|15"}},
        {3, "CodZona, CodAgente, Contropartita, Valore, Provv4", {"Z1|A1|C1|500|30", "Z2||C2|50|0", "Z2|A1|C2|450|15"}},
        {4, "CodZona, CodAgente, DesDoc, Provv, Provv4",
         {"Z1|A1|Notula n. 1|10|10", "Z1|A1|Notula n. 2|20|30", "Z2||Notula n. 8|0|0",
          "Z2|A1|Nota di credito n. 3|-5|-5", "Z2|A1|Notula n. 6|20|15"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        EXPECT_EQ(rows(year(StatMode::Commissions, k.code), QString::fromLatin1(k.columns)), k.expected);
    }
}

// A document type's description of its whole width with the number, and a
// client typology's description longer than the list's column, are cut to
// the list's columns, the number kept whole: the fill refused the line and
// nothing printed.
TEST_P(Statistics, DescriptionsLongerThanTheListsColumnsAreCut) {
    const QString type = QStringLiteral("Notula per prestazioni professionali dello studio associato.");  // 60
    const QString typology = QStringLiteral("Clienti con incarico continuativo di consulenza e tenuta della "
                                            "contabilita' ordinaria");
    // The text has to fill the whole width of 60, or adding the number would not force a cut.
    ASSERT_EQ(type.size(), 60);
    c().execute(QStringLiteral("UPDATE TipiDoc SET Descrizione = ? WHERE Codice = 'NOTA'"), {Value(type)});
    // Desc is an SQL keyword, so the engine's dialect has to quote it before it can serve as a
    // column name.
    c().execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1) VALUES ('TC', 'T1', ?)")
                    .arg(c().dialect().identifier(QStringLiteral("Desc"))),
                {Value(typology)});
    // The number's text " n. 8" takes 5 of the 60 characters, which leaves 55 for the description.
    // Row 0 is the document without an agent. On an empty list value(0) gives an empty string, so
    // the comparison fails without a crash.
    EXPECT_EQ(rows(year(StatMode::Commissions, 1), QStringLiteral("DesDoc")).value(0), type.left(55) + " n. 8");
    // The typology has no number to keep, so its first 60 characters stand. Row 0 is client C1,
    // whose typology is T1.
    EXPECT_EQ(rows(year(StatMode::Statistics, 7), QStringLiteral("CodTipo, DesTipo")).value(0),
              QStringLiteral("T1|") + typology.left(60));
}

TEST_P(Statistics, FormulasCarryTheirValuesAsLiterals) {
    StatFilter f = year(StatMode::Statistics, 5);
    f.tipoDoc = QStringLiteral("NOTA");
    f.serie = QStringLiteral("A");
    // A double quote inside a value is doubled, so that it does not end the literal. The selection
    // joins the document type's description, the dates and the series; the rate 4 becomes the
    // contribution's caption, and the empty subtitle adds no formula.
    EXPECT_EQ(StatFormulas(QStringLiteral("PC1"), QStringLiteral("Fatturato \"esteso\""), QStringLiteral("Notula"), f,
                           QStringLiteral("4"), QString()),
              QStringList({"IDPC=\"PC1\"", "Title=\"Fatturato \"\"esteso\"\"\"",
                           "DataSelection=\"Notula - Dal 01/01/2024 al 31/12/2024; Serie A; \"",
                           "ContributoDes=\"Di cui 4%\""}));
    // With this kind the subtitle that is passed comes out as the last formula.
    f.code = 10;
    EXPECT_EQ(StatFormulas(QStringLiteral("PC1"), QStringLiteral("T"), QString(), f, QString(), QStringLiteral("(*)")).last(),
              QStringLiteral("subTitle=\"(*)\""));
}

VELMARP_ON_BOTH_ENGINES(Statistics);

}  // namespace
}  // namespace velmarp::reports::test
