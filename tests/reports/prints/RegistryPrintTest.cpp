/*
 * Checks how a choice of clients, suppliers or agents turns into a printed list. RegistryRequest
 * makes from the selection a report file, a selection formula, a sort field and a subtitle, which
 * the first test compares word for word without a database. The second test hands such a request
 * to the report object on each engine and reads the PDF. Clients are the default mode; suppliers
 * and agents both come from TbFornitori and differ by the mode letter.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "PrintsFixture.h"
#include "call/cReport.h"
#include "engine/FormulaLiteral.h"
#include "lookup/ReportFileLookup.h"
#include "prints/RegistryPrint.h"
#include "support/PdfText.h"

namespace velmarp::reports::test {
namespace {

TEST(RegistryPrint, SelectionSortSubtitleAndFileByMode) {
    RegistrySelection c;
    c.codeFrom = QStringLiteral("C1");
    c.zoneFrom = QStringLiteral("Z1");
    c.typology = QStringLiteral("T1");
    c.typologyName = QStringLiteral("Studi");
    c.agent = QStringLiteral("A1");
    c.agentName = QStringLiteral("Agente Uno");
    RegistryPrintRequest r = RegistryRequest(c);
    // One zone bound is enough to switch to the report by zone; without any, clients use
    // clienti.rpt, as the next case shows.
    EXPECT_EQ(r.file, QStringLiteral("clienti.zona.rpt"));
    // The conditions use the codes A1 and T1, while the subtitle shows the names. State 0 is
    // demanded although nobody chose it, and the subtitle leaves it out.
    EXPECT_EQ(r.selection, QStringLiteral("{TbClient.cmclcodcli} >= \"C1\" AND {TbClient.CodZona} >= \"Z1\" AND "
                                          "{TbClient.CmClCoAgent} = \"A1\" AND {TbClient.CodTipo} = \"T1\" AND "
                                          "{TbClient.Stato} = 0"));
    EXPECT_EQ(r.sortField, QStringLiteral("{TbClient.cmclcodcli}"));
    EXPECT_EQ(r.subTitle, QStringLiteral("DaCodice='C1'; DaZona=Z1; Agente='Agente Uno'; Tipologia=Studi; "));
    // Clears the earlier bounds, so that the next formula shows only what is set from here on.
    c = {};
    c.byName = true;
    c.state = -3;
    c.stateText = QStringLiteral("-3: Non solvente");
    // A double quote inside the value would end the formula's string, so it is doubled there:
    // O"Hara becomes "O""Hara". The subtitle of the request keeps the single quote.
    c.codeTo = QStringLiteral("O\"Hara");
    r = RegistryRequest(c);
    EXPECT_EQ(r.file, QStringLiteral("clienti.rpt"));
    EXPECT_EQ(r.sortField, QStringLiteral("{TbClient.cmclragsoc}"));
    EXPECT_EQ(r.selection, QStringLiteral("{TbClient.cmclcodcli} <= \"O\"\"Hara\" AND {TbClient.Stato} = -3"));
    EXPECT_EQ(r.subTitle, QStringLiteral("ACodice='O\"Hara'; Stato=-3: Non solvente; "));

    RegistrySelection f;
    f.mode = QLatin1Char('F');
    // Each flag left unset adds a condition that excludes that kind of supplier.
    EXPECT_EQ(RegistryRequest(f).selection,
              QStringLiteral("{TbFornitori.Stato} = 0 AND {TbFornitori.cmfopercipiente} = false AND "
                             "{TbFornitori.cmfoFlagAgente} = false AND {TbFornitori.cmfoFlagSpedizioniere} = false"));
    // A flag that is set drops its condition and does not demand true, so with all three set only
    // the state remains.
    f.recipients = f.agents = f.carriers = true;
    f.state = -1;
    f.stateText = QStringLiteral("-1: Bloccato");
    EXPECT_EQ(RegistryRequest(f).selection, QStringLiteral("{TbFornitori.Stato} = -1"));
    EXPECT_EQ(RegistryRequest(f).subTitle, QStringLiteral("Stato=-1: Bloccato; ")) << "suppliers name the state too";
    RegistrySelection a;
    a.mode = QLatin1Char('A');
    a.zoneFrom = QStringLiteral("Z1");  // not a field of agents
    EXPECT_EQ(RegistryRequest(a).file, QStringLiteral("fornitori.rpt"));
    // Agents are the suppliers with the agent flag; the recipient and carrier flags play no part,
    // so an agent who is also one of these is still listed.
    EXPECT_EQ(RegistryRequest(a).selection, QStringLiteral("{TbFornitori.Stato} = 0 AND {TbFornitori.cmfoFlagAgente} = true"));
    EXPECT_EQ(RegistryCaption(QLatin1Char('A')), QStringLiteral("Stampa anagrafica agenti"));
}

class RegistryPrintOutput : public ::testing::TestWithParam<db::Engine> {
protected:
    velmarp::test::TestDatabase database{GetParam()};
    QTemporaryDir out;
};

TEST_P(RegistryPrintOutput, TheSelectedPartiesPrintInTheirOrder) {
    db::Connection& c = database.connection();
    CreateCompany(c);
    PrintsData d(c);
    // The names run against the codes: by code Zeta comes first, by name Alfa. The order in the
    // PDF therefore shows which sort was used.
    d.client(QStringLiteral("C1"), QStringLiteral("Zeta"), {}, {}, 0, QStringLiteral("Z1"));
    d.client(QStringLiteral("C2"), QStringLiteral("Alfa O'Brien"), {}, {}, 0, QStringLiteral("Z1"));
    d.client(QStringLiteral("C3"), QStringLiteral("Fuori zona"), {}, {}, 0, QStringLiteral("Z2"));
    d.zone(QStringLiteral("Z1"), QStringLiteral("Nord"));
    d.supplier(QStringLiteral("A1"), QStringLiteral("Agente Uno"), true);
    d.supplier(QStringLiteral("F1"), QStringLiteral("Fornitore Uno"), false);
    auto report = CreateReportObject(c, database.settings().path, nullptr, nullptr);
    report->PDF_ShowUI = false;
    auto print = [&](const RegistrySelection& s, const QString& name) {
        const RegistryPrintRequest r = RegistryRequest(s);
        // One report object serves both prints, so Init comes before the new selection and sort
        // are set.
        report->Init();
        report->SelectionFormula = r.selection;
        report->SortFields = QStringList{r.sortField};
        const QString pdf = out.filePath(name);
        // The subtitle is passed as a formula, so it goes through FormulaAssignment, which makes
        // it a literal the report can read. A result of 0 means that the print succeeded.
        EXPECT_EQ(report->StampaReport(FindReportFile(QString(), QString(), r.file, false), RegistryCaption(s.mode),
                                       QStringList{FormulaAssignment(QStringLiteral("SubTitle"), Value(r.subTitle))},
                                       DestinationPdf, 0, pdf),
                  0);
        return velmarp::test::PdfText(pdf).simplified();
    };
    RegistrySelection byZone;
    // Equal bounds narrow the range to the one zone, which leaves out C3 in Z2.
    byZone.zoneFrom = byZone.zoneTo = QStringLiteral("Z1");
    byZone.byName = true;
    const QString zone = print(byZone, QStringLiteral("zona.pdf"));
    // The client holds only the code Z1; the name Nord comes from TabZone.
    EXPECT_TRUE(zone.contains(QStringLiteral("Zona: Z1 - Nord"))) << zone.toStdString();
    EXPECT_LT(zone.indexOf(QStringLiteral("Alfa O'Brien")), zone.indexOf(QStringLiteral("Zeta")));
    EXPECT_FALSE(zone.contains(QStringLiteral("Fuori zona")));
    EXPECT_TRUE(zone.contains(QStringLiteral("DaZona=Z1; AZona=Z1;")));
    RegistrySelection agents;
    agents.mode = QLatin1Char('A');
    const QString text = print(agents, QStringLiteral("agenti.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Agente Uno")));
    // F1 was written with the agent flag false, and that alone keeps it off the list.
    EXPECT_FALSE(text.contains(QStringLiteral("Fornitore Uno")));
}

VELMARP_ON_BOTH_ENGINES(RegistryPrintOutput);

}  // namespace
}  // namespace velmarp::reports::test
