// Periodic services from the clients' own price lists: the due-month rule,
// the period reference, the proposals and their registration on both engines.

#include <gtest/gtest.h>

#include <thread>

#include "db/Connection.h"
#include "imports/PeriodicServices.h"
#include "services/ImportsData.h"

namespace velmarp::services {
namespace {

TEST(PeriodicDueMonths, RecurrenceCountsCalendarMonthsFromTheStart) {
    const QDate feb10(2024, 2, 10);
    const struct {
        int ricorrenza;
        QDate dt1, dt2, reference;
        bool due;
    } cases[] = {
        {3, feb10, {}, {2024, 2, 29}, true},
        {3, feb10, {}, {2024, 3, 31}, false},
        {3, feb10, {}, {2024, 5, 31}, true},
        {3, feb10, {}, {2024, 11, 30}, true},
        {3, feb10, {}, {2025, 2, 28}, true},
        {3, feb10, {}, {2024, 1, 31}, false},           // before the start
        {3, feb10, {2024, 8, 15}, {2024, 5, 31}, true},
        {3, feb10, {2024, 8, 15}, {2024, 8, 31}, false}, // ended on the 15th
        {3, feb10, {2024, 8, 31}, {2024, 8, 31}, true},
        {1, {}, {}, {2024, 7, 31}, true},               // no start: from December 1899
        {12, {}, {}, {2024, 12, 31}, true},
        {12, {}, {}, {2024, 11, 30}, false},
        {0, feb10, {}, {2024, 2, 29}, false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(IsDueInMonth(k.ricorrenza, k.dt1, k.dt2, k.reference), k.due)
            << k.ricorrenza << " " << k.reference.toString(Qt::ISODate).toStdString();
}

TEST(PeriodicSuffixes, PeriodReferenceWithContainmentWords) {
    const struct {
        int ricorrenza;
        const char* description;
        QDate reference;
        const char* suffix;
    } cases[] = {
        {1, "Contabilità", {2024, 3, 31}, " marzo 2024"},
        {2, "Paghe", {2024, 4, 30}, " 2° bim. 2024"},
        {2, "Paghe BIMESTRALI", {2024, 12, 31}, " 6° 2024"},
        {3, "Iva", {2024, 8, 31}, " 3° trim. 2024"},
        {3, "Iva trimestrale", {2024, 10, 31}, " 4° 2024"},
        {6, "Revisione", {2024, 6, 30}, " 1° semestre 2024"},
        {6, "Revisione semestrale", {2024, 7, 31}, " 2° 2024"},
        {12, "Bilancio", {2024, 12, 31}, " anno 2024"},
        {12, "Canone ANNO", {2024, 12, 31}, " 2024"},
        {4, "Quadrimestre", {2024, 4, 30}, ""},
    };
    for (const auto& k : cases)
        EXPECT_EQ(PeriodSuffix(k.ricorrenza, QString::fromUtf8(k.description), k.reference), QString::fromUtf8(k.suffix))
            << k.description;
    EXPECT_EQ(PeriodicRegistrationMessage(0), "Nessun servizio è stato registrato");
    EXPECT_EQ(PeriodicRegistrationMessage(1), "E' stato registrato automaticamente 1 servizio.");
    EXPECT_EQ(PeriodicRegistrationMessage(3), "Sono stati registrati automaticamente 3 servizi.");
}

class PeriodicServices : public testing::TestWithParam<db::Engine> {
protected:
    PeriodicServices() : database_(GetParam()) {
        test::AddImportsData(c());
        // ROSSI: CONS quarterly from 10 February 2024 with quantity 0, CED
        // yearly; a list of no client and a list of a client that is gone.
        addRow("C.000001", "CED", "120", "2", 12, QDate(2024, 12, 1), {});
        addRow("C.000001", "CONS", "30", "0", 3, QDate(2024, 2, 10), {});
        addRow("C.000002", "SPESE", "5", "1", 1, QDate(2024, 1, 1), {});
        addRow("GENERALE", "CONS", "40", "1", 1, QDate(2024, 1, 1), {});
        addRow("C.000099", "CONS", "40", "1", 1, QDate(2024, 1, 1), {});
    }
    db::Connection& c() { return database_.connection(); }
    void addRow(const char* list, const char* service, const char* price, const char* qta, int ricorrenza,
                const QDate& dt1, const QDate& dt2) {
        c().execute(QStringLiteral("INSERT INTO Listini (CodLis, CodArt, Prezzo, Qta, Ricorrenza, dt1, dt2) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {Value(list), Value(service), Value(test::D(price)), Value(test::D(qta)), Value(ricorrenza),
                     Value(dt1), Value(dt2)});
    }
    std::vector<PeriodicProposal> propose(int month, int year, const QString& client = kAllClients) {
        return ProposePeriodicServices(database_.context(), {client, month, year, true});
    }
    long long services() { return database_.count(QStringLiteral("SELECT COUNT(*) FROM Servizi")); }

    test::ServicesDatabase database_;
};

TEST_P(PeriodicServices, ProposalsOfTheMonthFromOwnListsOfExistingClients) {
    std::vector<PeriodicProposal> p = propose(2, 2025);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].codAnag, "000001");
    EXPECT_EQ(p[0].codArt, "CONS");
    EXPECT_EQ(p[0].desArt, "Consulenza fiscale 1° trim. 2025");
    EXPECT_EQ(p[0].data, QDate(2025, 2, 28));
    EXPECT_EQ(p[0].qta, test::D("1"));  // quantity 0 → 1
    EXPECT_EQ(p[0].importo, Money::fromInt(30));
    EXPECT_EQ(p[1].codAnag, "000002");
    EXPECT_EQ(p[1].desArt, "Spese di invio febbraio 2025");
    EXPECT_EQ(database_.count(QStringLiteral("SELECT COUNT(*) FROM zTEMP_ServiziAuto WHERE IDPC = 'PC1'")), 2);

    p = propose(12, 2024, QStringLiteral("000001"));
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].codArt, "CED");
    EXPECT_EQ(p[0].importo, Money::fromInt(240));
    EXPECT_EQ(database_.count(QStringLiteral("SELECT COUNT(*) FROM zTEMP_ServiziAuto WHERE IDPC = 'PC1'")), 1);
}

TEST_P(PeriodicServices, RegisteredOnceAndNotProposedAgain) {
    c().execute(QStringLiteral("UPDATE Articoli SET DescAgg = 'a forfait' WHERE CodArt = 'CONS'"));
    std::vector<PeriodicProposal> p = propose(2, 2025);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].desAgg, "a forfait");
    EXPECT_EQ(p[1].desAgg, "");
    EXPECT_EQ(database_.count(QStringLiteral("SELECT COUNT(*) FROM zTEMP_ServiziAuto WHERE DesAgg = 'a forfait'")), 1);
    p[0].qta = test::D("2");
    p[0].prezzo = Money::fromInt(35);
    p[1].selected = false;
    EXPECT_EQ(RegisterPeriodicServices(database_.context(), p).inserted, 1);
    const db::Recordset s = c().query(QStringLiteral("SELECT Codice, Data, CodArt, Qta, Prz, CodIVA, Aliquota, Stato, "
                                                     "RicorrenzaTipo, Sospeso, Note, PeriodoDal, PeriodoAl FROM Servizi"));
    EXPECT_EQ(s.text("Codice"), "000001");
    // The quarterly CONS of February 2025 charges the first quarter.
    EXPECT_EQ(s.dateTime("PeriodoDal").date(), QDate(2025, 1, 1));
    EXPECT_EQ(s.dateTime("PeriodoAl").date(), QDate(2025, 3, 31));
    EXPECT_EQ(s.text("Note"), "a forfait");
    EXPECT_EQ(s.decimal("Qta"), test::D("2"));
    EXPECT_EQ(s.decimal("Prz"), test::D("35"));
    EXPECT_EQ(s.decimal("Aliquota"), test::D("22"));
    EXPECT_EQ(s.text("RicorrenzaTipo"), "d");
    // The same proposals registered again (a window left open) add nothing.
    p[1].selected = true;
    const PeriodicRegistration again = RegisterPeriodicServices(database_.context(), p);
    EXPECT_EQ(again.inserted, 1);
    EXPECT_EQ(again.skipped, 1);
    EXPECT_EQ(services(), 2);
    EXPECT_TRUE(propose(2, 2025).empty());
    // The monthly SPESE charges February 2025 alone.
    const db::Recordset spese = c().query(QStringLiteral("SELECT PeriodoDal, PeriodoAl FROM Servizi WHERE CodArt = 'SPESE'"));
    EXPECT_EQ(spese.dateTime("PeriodoDal").date(), QDate(2025, 2, 1));
    EXPECT_EQ(spese.dateTime("PeriodoAl").date(), QDate(2025, 2, 28));
}

// ROSSI's quarterly CONS falls due in February, May...: February 2025
// charges the first quarter. Its start then moves from 10 February to 10
// March 2024, so the rows charge that quarter in March 2025 (due in March,
// June...; nothing due in January or February): the February charge, once
// registered, holds March off, though the March proposals were made before it
// and whatever the rows say now. A charge registered before its period was
// kept carries none: the rows alone judge its period, as they did then.
TEST_P(PeriodicServices, ARegisteredPeriodIsNotChargedAgainWhenTheRowsChange) {
    const QString rossi = QStringLiteral("000001");
    const std::vector<PeriodicProposal> february = propose(2, 2025, rossi);
    ASSERT_EQ(february.size(), 1u);
    const auto startCons = [&](const QDate& dt1) {
        c().execute(QStringLiteral("UPDATE Listini SET dt1 = ? WHERE CodLis = 'C.000001' AND CodArt = 'CONS'"),
                    {Value(dt1)});
    };
    startCons(QDate(2024, 3, 10));
    const std::vector<PeriodicProposal> march = propose(3, 2025, rossi);
    ASSERT_EQ(march.size(), 1u);
    EXPECT_EQ(march[0].desArt, "Consulenza fiscale 1° trim. 2025");
    EXPECT_EQ(RegisterPeriodicServices(database_.context(), february).inserted, 1);
    const PeriodicRegistration late = RegisterPeriodicServices(database_.context(), march);
    EXPECT_EQ(late.inserted, 0);
    EXPECT_EQ(late.skipped, 1);
    EXPECT_TRUE(propose(3, 2025, rossi).empty());
    EXPECT_EQ(propose(6, 2025, rossi).size(), 1u);  // the second quarter

    c().execute(QStringLiteral("UPDATE Servizi SET PeriodoDal = NULL, PeriodoAl = NULL"));
    EXPECT_EQ(propose(3, 2025, rossi).size(), 1u);
    startCons(QDate(2024, 2, 10));
    EXPECT_TRUE(propose(2, 2025, rossi).empty());  // its own month
    EXPECT_TRUE(propose(3, 2025, rossi).empty());  // the rows charged the quarter in February
    EXPECT_EQ(services(), 1);
}

// ROSSI's CONS (30 quarterly from February 2024) gets new prices from a
// date: a month where a row falls due is proposed once, at the price of the
// row in force at the end of the period the latest of those rows names;
// before its start the old row still holds.
TEST_P(PeriodicServices, AServiceIsProposedOnceByTheRowInForce) {
    addRow("C.000001", "CONS", "45", "1", 1, QDate(2025, 1, 1), {});
    addRow("C.000001", "CONS", "50", "1", 3, QDate(2025, 6, 1), {});
    const struct {
        int month, year;
        const char* price;  // empty: not proposed
    } cases[] = {
        {11, 2024, "30"},  // before the new prices
        {2, 2025, "45"},   // both older rows due: the newer holds
        {6, 2025, "50"},
        {7, 2025, "50"},   // the monthly row still falls due: at the June price
    };
    for (const auto& k : cases) {
        QStringList prices;
        for (const PeriodicProposal& p : propose(k.month, k.year, QStringLiteral("000001")))
            if (p.codArt == QLatin1String("CONS")) prices << Value(p.prezzo).toText();
        EXPECT_EQ(prices.join(','), QString::fromLatin1(k.price)) << k.month << "/" << k.year;
    }
}

// A yearly or bimonthly period is charged once, in the first month a row
// falls due in it, at the price of the latest-dated row in force at its end,
// whatever rows fall due in it later; each month's proposals are registered
// as the window registers them.
TEST_P(PeriodicServices, AYearOrABimesterIsChargedOnceAtThePriceInForceAtItsEnd) {
    // ROSSI's CED: 120 a year (quantity 2) from December 2024, then 150 a year (quantity 1) from June 2025.
    addRow("C.000001", "CED", "150", "1", 12, QDate(2025, 6, 1), {});
    // The second client's CED: 20 every two months from January 2025, 25 from February 2025.
    addRow("C.000002", "CED", "20", "1", 2, QDate(2025, 1, 1), {});
    addRow("C.000002", "CED", "25", "1", 2, QDate(2025, 2, 1), {});
    const struct {
        const char* client;
        std::vector<std::pair<int, int>> months;  // month, year walked in order
        QStringList charged;                      // "month/year amount", the CED proposals of the walk
    } cases[] = {
        {"000001",
         {{12, 2024}, {1, 2025}, {6, 2025}, {7, 2025}, {12, 2025}, {6, 2026}, {12, 2026}},
         {"12/2024 240", "6/2025 150", "6/2026 150"}},
        {"000002", {{1, 2025}, {2, 2025}, {3, 2025}, {4, 2025}, {5, 2025}}, {"1/2025 25", "3/2025 25", "5/2025 25"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.client);
        QStringList charged;
        for (const auto& [month, year] : k.months) {
            std::vector<PeriodicProposal> p = propose(month, year, QString::fromLatin1(k.client));
            for (const PeriodicProposal& one : p)
                if (one.codArt == QLatin1String("CED"))
                    charged << QStringLiteral("%1/%2 %3").arg(month).arg(year).arg(Value(one.importo).toText());
            RegisterPeriodicServices(database_.context(), p);
        }
        EXPECT_EQ(charged, k.charged);
    }
}

// Proposals that name one client's service twice in a month write it once.
TEST_P(PeriodicServices, AMonthIsChargedOnceWhateverTheProposalsSay) {
    std::vector<PeriodicProposal> p = propose(2, 2025);
    ASSERT_EQ(p.size(), 2u);
    p.push_back(p[0]);
    p.back().prezzo = Money::fromInt(99);
    const PeriodicRegistration done = RegisterPeriodicServices(database_.context(), p);
    EXPECT_EQ(done.inserted, 2);
    EXPECT_EQ(done.skipped, 1);
    EXPECT_EQ(database_.count(QStringLiteral("SELECT COUNT(*) FROM Servizi WHERE Codice = '000001' AND CodArt = 'CONS'")),
              1);
}

TEST_P(PeriodicServices, AFailureLeavesNothingAndTwoConnectionsRegisterOnce) {
    const std::vector<PeriodicProposal> p = propose(2, 2025);
    {
        test::ServicesDatabase failing(GetParam());
        test::AddImportsData(failing.connection());
        test::RefuseServicesOf(failing.connection(), QStringLiteral("000002"));
        EXPECT_ANY_THROW(RegisterPeriodicServices(failing.context(), p));
        EXPECT_EQ(failing.count(QStringLiteral("SELECT COUNT(*) FROM Servizi")), 0);
    }
    auto other = database_.openAnother();
    ServicesContext otherContext{documents::DocumentContext{*other, QStringLiteral("anna"), QStringLiteral("PC2"),
                                                            QStringLiteral("EUR"), 1},
                                 QStringLiteral("PC2")};
    int second = 0;
    std::thread thread([&] { second = RegisterPeriodicServices(otherContext, p).inserted; });
    const int first = RegisterPeriodicServices(database_.context(), p).inserted;
    thread.join();
    EXPECT_EQ(first + second, 2);
    EXPECT_EQ(services(), 2);
}

VELMARP_ON_BOTH_ENGINES(PeriodicServices);

}  // namespace
}  // namespace velmarp::services
