#include <gtest/gtest.h>

#include "ReportFixtures.h"
#include "core/Clock.h"
#include "engine/FormulaLiteral.h"
#include "engine/ReportError.h"
#include "engine/ReportRequest.h"

using namespace velmarp;
using namespace velmarp::reports;
using namespace velmarp::reports::test;

namespace {

DrawnReport Render(MemoryRowSource& src, const ReportRequest& req,
                   const QString& file = QStringLiteral("movimenti.rpt")) {
    ReportTemplate t = ReadTemplateFile(ReportFixture(file));
    ApplyRequest(t, req, src);
    return RenderReport(t, src);
}

ReportRequest ForPc1() {
    ReportRequest r;
    r.formulas = QStringList{FormulaAssignment("IDPC", Value("PC1"))};
    return r;
}

QStringList AllTexts(const DrawnReport& r) {
    QStringList out;
    for (int p = 0; p < int(r.pages.size()); ++p) out << r.texts(p);
    return out;
}

// The texts of a page without its page header and footer.
QStringList Body(const DrawnReport& r, int page) {
    QStringList t = r.texts(page);
    t.removeFirst();
    t.removeLast();
    return t;
}

}  // namespace

TEST(ReportLayout, GroupsTotalsSelectionAndPageNumbers) {
    MemoryRowSource src = MovementsSource(2);
    const DrawnReport r = Render(src, ForPc1());
    // 3 groups x (header + 2 rows x 2 items + footer) + grand total = 19 texts in 13 blocks of 5 mm,
    // 8 blocks to a page; the header of B (block 8) keeps with its first row.
    ASSERT_EQ(r.pages.size(), 2u);
    EXPECT_EQ(r.texts(0).first(), "Elenco PC1");
    EXPECT_EQ(r.texts(0).last(), "Pagina 1 di 2");
    EXPECT_EQ(r.texts(1).last(), "Pagina 2 di 2");
    EXPECT_EQ(Body(r, 0), (QStringList{"Cliente: Alfa srl", "996", "10,50", "997", "9,50", "Totale A: 20,00 (2)",
                                       "Cliente: Beta \"la migliore\"", "994", "10,50", "995", "9,50",
                                       "Totale B: 20,00 (2)"}));
    EXPECT_EQ(Body(r, 1), (QStringList{"Cliente: Gamma & figli", "998", "10,50", "999", "9,50",
                                       "Totale C: 20,00 (2)", "Totale generale: 60,00"}));
    EXPECT_FALSE(AllTexts(r).join("|").contains("999,00"));  // the other workstation's row
    // Items sit where the template puts them: detail number at the left margin, 5 mm rows.
    const auto& items = r.pages[0].items;
    EXPECT_NEAR(items[2].rect.left(), 5 * kPointsPerMm, 1e-6);
    EXPECT_NEAR(items[2].rect.top(), 15 * kPointsPerMm, 1e-6);
    EXPECT_NEAR(items[4].rect.top(), 20 * kPointsPerMm, 1e-6);
    EXPECT_EQ(items[3].align & Qt::AlignRight, Qt::AlignRight);
}

TEST(ReportLayout, PageBreaksKeepHeadersWithTheirRows) {
    MemoryRowSource src = MovementsSource(5);
    const DrawnReport r = Render(src, ForPc1());
    // 3 x (1 + 5 + 1) + 1 = 22 blocks; no page may end with a group header.
    for (size_t p = 0; p < r.pages.size(); ++p) {
        const QStringList body = Body(r, int(p));
        ASSERT_FALSE(body.isEmpty());
        EXPECT_FALSE(body.last().startsWith("Cliente:")) << p;
    }
    EXPECT_EQ(r.texts(int(r.pages.size()) - 1).last(),
              QString("Pagina %1 di %1").arg(r.pages.size()));
    EXPECT_EQ(AllTexts(r).filter("Totale generale").value(0), "Totale generale: 172,50");
}

TEST(ReportLayout, KeepTogetherAndRepeatedHeaders) {
    // Groups of 5 blocks, 8 blocks to a page.
    MemoryRowSource src = MovementsSource(3);
    ReportTemplate t = ReadTemplateFile(ReportFixture("movimenti.rpt"));
    ApplyRequest(t, ForPc1(), src);
    DrawnReport r = RenderReport(t, src);
    EXPECT_EQ(Body(r, 0).last(), "10,50");  // B starts on page 1 and is split

    t.groups[0].keepTogether = true;
    r = RenderReport(t, src);
    ASSERT_EQ(r.pages.size(), 3u);
    EXPECT_EQ(Body(r, 0).last(), "Totale A: 31,50 (3)");
    EXPECT_EQ(Body(r, 1).first(), "Cliente: Beta \"la migliore\"");
    EXPECT_EQ(Body(r, 1).last(), "Totale B: 31,50 (3)");

    // A group longer than a page still flows; its header comes back on each new page.
    MemoryRowSource big = MovementsSource(10);
    t.groups[0].repeatHeader = true;
    r = RenderReport(t, big);
    ASSERT_GT(r.pages.size(), 3u);
    for (size_t p = 0; p < r.pages.size(); ++p) {
        const QString first = Body(r, int(p)).first();
        EXPECT_TRUE(first.startsWith("Cliente:") || first.startsWith("Totale")) << p;
    }
}

// A page that holds no more of a group than its footer is still a page the
// group continues on: its header comes back above the footer.
TEST(ReportLayout, ARepeatedHeaderComesBackAboveAFooterAlone) {
    // A group's header and 7 rows fill a page of 8 blocks: its footer goes to the next.
    MemoryRowSource src = MovementsSource(7);
    ReportTemplate t = ReadTemplateFile(ReportFixture("movimenti.rpt"));
    ApplyRequest(t, ForPc1(), src);
    t.groups[0].repeatHeader = true;
    const DrawnReport r = RenderReport(t, src);
    ASSERT_GE(r.pages.size(), 2u);
    EXPECT_EQ(Body(r, 1).mid(0, 3), (QStringList{"Cliente: Alfa srl", "Totale A: 87,50 (7)", "Cliente: Beta \"la migliore\""}));
}

TEST(ReportLayout, FormulasSelectionAndSortFromTheCaller) {
    MemoryRowSource src = MovementsSource(2);
    ReportRequest req;
    // The first assignment of a name wins; a name in other letter case or unknown changes nothing.
    req.formulas = QStringList{"", FormulaAssignment("IDPC", Value("PC2")), FormulaAssignment("IDPC", Value("PC1")),
                               "idpc=\"PC1\"", "Manca=1",
                               "Titolo=" + FormulaText("Lista \"speciale\" dell'ufficio")};
    DrawnReport r = Render(src, req);
    EXPECT_EQ(r.texts(0).first(), "Lista \"speciale\" dell'ufficio");
    EXPECT_EQ(Body(r, 0), (QStringList{"Cliente: Alfa srl", "1", "999,00", "Totale A: 999,00 (1)",
                                       "Totale generale: 999,00"}));

    // A selection replaces the template's; sort fields replace its sort (descending groups stay).
    req = ForPc1();
    req.selection = "{Movimenti.IDPC} = \"PC1\" and {Movimenti.Cliente} <> \"B\" and {@Netto} > 9.5";
    req.sortFields = QStringList{"{Clienti.Nome}", "{Movimenti.Manca}", "{Nessuna.Tabella}"};
    r = Render(src, req);
    EXPECT_EQ(Body(r, 0), (QStringList{"Cliente: Alfa srl", "996", "10,50", "Totale A: 10,50 (1)",
                                       "Cliente: Gamma & figli", "998", "10,50", "Totale C: 10,50 (1)",
                                       "Totale generale: 21,00"}));
}

TEST(ReportLayout, CallerMistakesAreErrorsWithNumbers) {
    MemoryRowSource src = MovementsSource(1);
    struct Case { QStringList formulas; QString selection; QStringList sort; long number; };
    const Case cases[] = {
        {{"IDPC"}, "", {}, kFormulaAssignment},
        {{"IDPC=\"PC1\" or"}, "", {}, kFormulaSyntax},
        {{"IDPC=\"PC1\" \"PC2\""}, "", {}, kFormulaSyntax},   // one expression only
        {{}, "{Movimenti.IDPC} = ", {}, kFormulaSyntax},
        {{}, "", {"Numero"}, kSortFieldName},
        {{"Netto={Movimenti.Manca}"}, "", {}, kDataSource},
    };
    for (const auto& c : cases) {
        ReportRequest req;
        req.formulas = c.formulas;
        req.selection = c.selection;
        if (!c.sort.isEmpty()) req.sortFields = c.sort;
        try {
            Render(src, req);
            ADD_FAILURE() << c.formulas.join(",").toStdString() << c.selection.toStdString();
        } catch (const ReportError& e) {
            EXPECT_EQ(e.number(), c.number) << e.description().toStdString();
        }
    }
}

TEST(ReportLayout, SortFieldsThatAllFailLeaveNoSort) {
    MemoryRowSource src = MovementsSource(2);
    ReportTemplate t = ReadTemplateFile(ReportFixture("movimenti.rpt"));
    t.groups.clear();
    ReportRequest req = ForPc1();
    req.sortFields = QStringList{"{Movimenti.Manca}"};
    ApplyRequest(t, req, src);
    EXPECT_TRUE(t.sort.empty());
    const DrawnReport r = RenderReport(t, src);
    const QStringList body = Body(r, 0);
    EXPECT_EQ(body.mid(0, 4), (QStringList{"999", "9,50", "998", "10,50"}));  // the source's order
}

TEST(ReportLayout, SubReportRowsFollowTheirMasterRow) {
    MemoryRowSource src = MovementsSource(2);
    ReportTemplate t = ReadTemplateFile(ReportFixture("clienti-con-movimenti.rpt"));
    ReportRequest req = ForPc1();
    ApplyRequest(t, req, src);
    const DrawnReport r = RenderReport(t, src);
    QStringList texts = AllTexts(r);
    EXPECT_EQ(texts, (QStringList{"Alfa srl", "997", "10,00", "996", "11,00", "fine Alfa srl",
                                  "Beta \"la migliore\"", "995", "10,00", "994", "11,00", "fine Beta \"la migliore\"",
                                  "Gamma & figli", "999", "10,00", "998", "11,00", "fine Gamma & figli"}));
    // Sub-report items are placed at the sub-report's x, below the master's part of the band.
    const auto& items = r.pages[0].items;
    EXPECT_NEAR(items[1].rect.left(), (10 + 10) * kPointsPerMm, 1e-6);
    EXPECT_NEAR(items[1].rect.top(), (10 + 6) * kPointsPerMm, 1e-6);
    EXPECT_NEAR(items[5].rect.top(), (10 + 6 + 8) * kPointsPerMm, 1e-6);
}

// What a band draws above its sub-report heads the sub-report's rows: a page
// that has room for it but not for the first row does not end with it.
TEST(ReportLayout, WhatHeadsASubReportKeepsWithItsFirstRow) {
    MemoryRowSource src = MovementsSource(2);
    ReportTemplate t = ReadTemplateFile(ReportFixture("clienti-con-movimenti.rpt"));
    ApplyRequest(t, ForPc1(), src);
    // A client takes 6 + 2 x 4 + 6 mm: the body of 28 mm has room for the
    // second client's name (20 to 26 mm), not for its first movement.
    t.page.size = QPageSize(QSizeF(100, 48), QPageSize::Millimeter);
    const DrawnReport r = RenderReport(t, src);
    ASSERT_GE(r.pages.size(), 2u);
    EXPECT_EQ(r.texts(0), (QStringList{"Alfa srl", "997", "10,00", "996", "11,00", "fine Alfa srl"}));
    EXPECT_EQ(r.texts(1).mid(0, 3), (QStringList{"Beta \"la migliore\"", "995", "10,00"}));
}

// A group whose rows come from a sub-report (a document and its rows) names
// itself again on every page its rows continue on.
TEST(ReportLayout, ARepeatedGroupHeaderComesBackOverItsSubReportRows) {
    MemoryRowSource src = MovementsSource(10);
    const DrawnReport r = RenderReport(ReadTemplateFile(ReportFixture("clienti-righe.rpt")), src);
    ASSERT_GT(r.pages.size(), 4u);
    QStringList numbers;
    for (size_t p = 0; p < r.pages.size(); ++p) {
        const QStringList body = Body(r, int(p));
        ASSERT_FALSE(body.isEmpty()) << p;
        EXPECT_TRUE(body.first().startsWith("Cliente: ")) << p << ": " << body.join('|').toStdString();
        for (const QString& text : body)
            if (!text.startsWith("Cliente: ")) numbers << text;
    }
    EXPECT_EQ(numbers.size(), 30) << "every row once: " << numbers.join('|').toStdString();
    EXPECT_EQ(numbers.first(), "980");
}

TEST(ReportLayout, GrowingFieldsWrapAndSuppressedItemsVanish) {
    MemoryRowSource src;
    src.addTable("Lettera", {"Testo", "Firma"},
                 {{Value(QString("parola ").repeated(40).trimmed() + "\nultima riga"), Value("")}});
    ReportTemplate t = ReadTemplateFile(ReportFixture("lettera.rpt"));
    const DrawnReport r = RenderReport(t, src);
    ASSERT_EQ(r.pages.size(), 1u);
    const auto& items = r.pages[0].items;
    ASSERT_EQ(items.size(), 2u);  // the empty signature is suppressed
    const DrawItem& body = items[0];
    EXPECT_TRUE(body.wrap);
    EXPECT_GT(body.text.count('\n'), 2);
    EXPECT_TRUE(body.text.endsWith("\nultima riga"));
    EXPECT_GT(body.rect.height(), 10 * kPointsPerMm);
    // The closing text is in the same band, above the growth: it keeps its place.
    EXPECT_EQ(items[1].text, "Distinti saluti");
}
