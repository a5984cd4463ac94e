// Price look-ups: the price kinds with the client's own list, contract lists
// and supplier costs; the price of a service for a client on a day; list
// headers, quantity breaks and the client's general list.

#include <gtest/gtest.h>

#include "core/Clock.h"
#include "db/Connection.h"
#include "documents/DocumentsDatabase.h"
#include "prices/ArticlePrice.h"
#include "prices/PriceLists.h"
#include "prices/ServicePrice.h"

namespace velmarp::documents {
namespace {

// Checks which of several competing prices wins for an item. SetUp fills one small catalogue in
// which nearly every source has a different figure, so the number returned tells where it came
// from. The tests then ask for it at several levels: RecuperoPrezzoArticolo gives price and
// discounts apart, ArticoliGetPrezzo the net price, GetPrezzoServizio the price for a client on a
// day, and GetPrezzoListino a list's price with its quantity break. Changing a figure in SetUp
// therefore affects expectations in several tests.
Decimal8 D(const char* text) { return *Decimal8::parse(text); }

// A new database per test, filled by SetUp; c refers into db, so db has to be declared first.
class Prices : public ::testing::TestWithParam<db::Engine> {
protected:
    test::DocumentsDatabase db{GetParam()};
    db::Connection& c = db.connection();

    void SetUp() override {
        // Warehouse balances are kept by year, and the look-ups of last and average prices read
        // the year set here.
        db.context().currentFiscalYear = 2;
        c.execute(QStringLiteral("INSERT INTO Articoli (CodArt, PrezzoStd, CostoStd, CostoListino, CostoNetto, PrezzoNetto) "
                                 "VALUES ('ONO', ?, ?, ?, ?, ?)"),
                  {D("100"), D("60"), D("70"), D("65"), D("122")});
        c.execute(QStringLiteral("INSERT INTO Articoli (CodArt, PrezzoStd) VALUES ('SPE', ?)"), {D("40")});
        // Year 1 gets every balance doubled, so a look-up that takes the wrong year shows at once:
        // 220 instead of 110 for the last sale price.
        for (const auto& [year, factor] : {std::pair{1, "2"}, std::pair{2, "1"}})
            c.execute(QStringLiteral("INSERT INTO SaldiMagazzino (Esercizio, Deposito, CodArt, UltimoPrezzo, UltimoCosto, "
                                     "PrezzoMedio, CostoMedio) VALUES (?, 'SEDE', 'ONO', ?, ?, ?, ?)"),
                      {Value(year), multiply<8>(D("110"), D(factor), Rounding::HalfUp),
                       multiply<8>(D("58"), D(factor), Rounding::HalfUp), multiply<8>(D("105"), D(factor), Rounding::HalfUp),
                       multiply<8>(D("59"), D(factor), Rounding::HalfUp)});
        // The client's own list: a dated row before, one after, and an undated row.
        row("C.000001", "ONO", "90", "0", "0", QDate(2026, 3, 1));
        // A client's own list is named "C." plus the client code. With this row and the one above,
        // the price is 90 from 1 March and 80 from 1 June.
        row("C.000001", "ONO", "80", "0", "0", QDate(2026, 6, 1));
        row("C.000001", "ONO", "95", "0", "0", QDate());
        // L1 holds the item twice; the first row is expected to win, and the 999 below would
        // expose a look-up taking the other.
        row("L1", "ONO", "120", "5", "2", QDate());
        row("L1", "ONO", "999", "0", "0", QDate());
        // A list row with price 0 means no price rather than free: the standard price is used for
        // the service.
        row("L0", "ONO", "0", "0", "0", QDate());
        // The K lists serve as contracts: K1 has discounts without a price, K2 a price without
        // discounts, K3 two equal discounts for the net price.
        row("K1", "ONO", "0", "10", "5", QDate());
        row("K2", "ONO", "75", "0", "0", QDate());
        row("K3", "ONO", "0", "10", "10", QDate());
        // Seven decimals, one more than the look-up keeps, so that the rounding to 61.123457 can
        // be seen.
        c.execute(QStringLiteral("INSERT INTO ArticoliExt (CodArt, Tipo, CodSub, str30a, sng1) "
                                 "VALUES ('ONO', 'FORNITORE', 'F001', 'X-77', ?)"),
                  {D("61.1234567")});
        // The breaks are 5 % up to 10, 8 % up to 50 and 12 % up to 100. The end of validity is
        // left out on purpose of the header test, which expects it invalid.
        c.execute(QStringLiteral("INSERT INTO TabLis (Codice, Descrizione, CodVal, Cambio, ValidoDal, sc1qta, sc1pct, "
                                 "sc2qta, sc2pct, sc3qta, sc3pct, flgContratto) "
                                 "VALUES ('L1', 'Listino base', 'EUR', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {D("1"), Value(QDate(2026, 1, 1)), D("10"), D("5"), D("50"), D("8"), D("100"), D("12"), Value(false)});
        // One client for each way to a price: an own list, a general list, a general list with
        // price 0, and no list at all.
        client("000001", true, "");
        client("000002", false, "L1");
        client("000003", false, "L0");
        client("000004", false, "");
    }

    // An invalid date makes the row undated.
    void row(const char* list, const char* article, const char* price, const char* sc1, const char* sc2, QDate dt1) {
        c.execute(QStringLiteral("INSERT INTO Listini (CodLis, CodArt, Prezzo, sc1, sc2, dt1) VALUES (?, ?, ?, ?, ?, ?)"),
                  {Value(list), Value(article), D(price), D(sc1), D(sc2), Value(dt1)});
    }
    // The code also serves as the name.
    void client(const char* code, bool ownList, const char* list) {
        c.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmcllistinoadhoc, cmclcolist) "
                                 "VALUES (?, ?, ?, ?)"),
                  {Value(code), Value(code), Value(ownList), Value(list)});
    }
};

// The kind picks the starting price, the client's own list may replace it, and the contract comes
// last. A contract row always brings its own discounts, zeros included: K2 wipes out the 5 and 2
// of L1. Its price counts only when it is not 0, so K1 over the own list gives 90 with discounts
// 10 and 5.
TEST_P(Prices, KindsListsContractsAndSupplierCosts) {
    struct Case {
        const char* what;
        const char* article;
        int kind;
        const char* list;
        const char* contract;
        const char* supplier;
        const char* client;
        QDate date;
        const char* price;
        const char* sc1;
        const char* sc2;
    };
    // Chosen around the own list's rows of 1 March and 1 June: between the two, before both, and
    // on the very day of the second.
    const QDate spring(2026, 4, 15), winter(2026, 2, 1), june(2026, 6, 1);
    const Case cases[] = {
        {"no kind", "ONO", 0, "", "", "", "", {}, "0", "0", "0"},
        {"standard price", "ONO", 1, "", "", "", "", {}, "100", "0", "0"},
        {"own list: the dated row before the date wins", "ONO", 1, "", "", "", "000001", spring, "90", "0", "0"},
        {"own list: the undated row when no dated row is due", "ONO", 1, "", "", "", "000001", winter, "95", "0", "0"},
        {"own list: a row dated that very day", "ONO", 1, "", "", "", "000001", june, "80", "0", "0"},
        {"own list needs a date", "ONO", 1, "", "", "", "000001", {}, "100", "0", "0"},
        {"document list: its first row", "ONO", 7, "L1", "", "", "", {}, "120", "5", "2"},
        {"document list: undated own rows do not count", "ONO", 7, "L1", "", "", "000001", winter, "120", "5", "2"},
        {"document list: a dated own row replaces the price only", "ONO", 7, "L1", "", "", "000001", spring, "90", "5", "2"},
        {"standard cost", "ONO", 2, "", "", "", "", {}, "60", "0", "0"},
        {"the supplier's cost to six places", "ONO", 2, "", "", "F001", "", {}, "61.123457", "0", "0"},
        {"another supplier keeps the standard cost", "ONO", 2, "", "", "F002", "", {}, "60", "0", "0"},
        {"last sale price of the current year", "ONO", 3, "", "", "", "", {}, "110", "0", "0"},
        {"last cost", "ONO", 4, "", "", "", "", {}, "58", "0", "0"},
        {"average sale price", "ONO", 5, "", "", "", "", {}, "105", "0", "0"},
        {"average cost", "ONO", 6, "", "", "", "", {}, "59", "0", "0"},
        {"list cost", "ONO", 8, "", "", "", "", {}, "70", "0", "0"},
        {"net cost", "ONO", 9, "", "", "", "", {}, "65", "0", "0"},
        {"price with VAT", "ONO", 10, "", "", "", "", {}, "122", "0", "0"},
        {"contract of price 0 keeps the price, gives its discounts", "ONO", 1, "", "K1", "", "", {}, "100", "10", "5"},
        {"contract price and no discounts replace the list's", "ONO", 7, "L1", "K2", "", "", {}, "75", "0", "0"},
        {"contract over an own-list price", "ONO", 1, "", "K1", "", "000001", spring, "90", "10", "5"},
        {"a contract without the item changes nothing", "SPE", 1, "", "K1", "", "", {}, "40", "0", "0"},
        {"an item that does not exist", "NONE", 1, "L1", "", "", "000001", spring, "0", "0", "0"},
    };
    for (const Case& k : cases) {
        const ArticlePrice p = RecuperoPrezzoArticolo(db.context(), k.article, "SEDE", k.list, k.kind, k.contract,
                                                      k.supplier, k.client, k.date);
        EXPECT_EQ(p.price, D(k.price)) << k.what;
        EXPECT_EQ(p.discount1, D(k.sc1)) << k.what;
        EXPECT_EQ(p.discount2, D(k.sc2)) << k.what;
    }
    // The answer is 0, not the balance of SEDE or the standard price.
    EXPECT_EQ(RecuperoPrezzoArticolo(db.context(), "ONO", "ALTRO", "", 3, "", "", "", {}).price, Decimal8())
        << "no balance in that warehouse";
}

TEST_P(Prices, NetPriceAppliesBothDiscountsInCascade) {
    EXPECT_EQ(ArticoliGetPrezzo(db.context(), "ONO", "SEDE", "", 1, "K3"), D("81"));
    EXPECT_EQ(ArticoliGetPrezzo(db.context(), "ONO", "SEDE", "L1", 7, ""), D("111.72"));
}

// The order is the client's own list, the general list, then the standard price. A missing client,
// a missing list row or a price of 0 leads on to the standard price; only a service that does not
// exist ends at 0.
TEST_P(Prices, ServicePriceForAClientOnADay) {
    struct Case {
        const char* what;
        const char* article;
        const char* client;
        QDate date;
        const char* price;
    };
    const Case cases[] = {
        {"own list, dated row", "ONO", "000001", QDate(2026, 4, 15), "90"},
        {"own list, undated row before any dated one is due", "ONO", "000001", QDate(2026, 2, 1), "95"},
        {"general list", "ONO", "000002", QDate(2026, 4, 15), "120"},
        {"list row of price 0: the standard price", "ONO", "000003", QDate(2026, 4, 15), "100"},
        {"no list: the standard price", "ONO", "000004", QDate(2026, 4, 15), "100"},
        {"a client that does not exist", "ONO", "999999", QDate(2026, 4, 15), "100"},
        {"a service missing from the list", "SPE", "000002", QDate(2026, 4, 15), "40"},
        {"a service that does not exist", "NONE", "000001", QDate(2026, 4, 15), "0"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(GetPrezzoServizio(db.context(), k.article, k.client, k.date), D(k.price)) << k.what;

    // With the date left out the look-up goes by the application clock, fixed here to a day before
    // the first dated row, so the undated 95 applies.
    FixedClock clock(QDateTime(QDate(2026, 2, 10), QTime(9, 0)));
    SetClock(&clock);
    EXPECT_EQ(GetPrezzoServizio(db.context(), "ONO", "000001"), D("95")) << "no date is today";
    // The time of day plays no part: a row dated 1 March counts for all of that day.
    clock.set(QDateTime(QDate(2026, 3, 1), QTime(18, 30)));
    EXPECT_EQ(GetPrezzoServizio(db.context(), "ONO", "000001"), D("90")) << "a row starting today";
    // The clock is a local object, so the global pointer has to be cleared before the test ends.
    // The checks above are EXPECT, which do not leave the test early and so cannot skip this line.
    SetClock(nullptr);
}

TEST_P(Prices, ListHeaderAndQuantityBreaks) {
    const auto header = GetListino(db.context(), "L1");
    // The header is dereferenced from here on, so the test has to stop if it is missing.
    ASSERT_TRUE(header);
    EXPECT_EQ(header->Descrizione, "Listino base");
    EXPECT_EQ(header->CodVal, "EUR");
    EXPECT_EQ(header->Cambio, D("1"));
    EXPECT_EQ(header->ValidoDal.date(), QDate(2026, 1, 1));
    EXPECT_FALSE(header->ValidoAl.isValid());
    // The array counts from 0, so breaks[1] is the pair sc2qta and sc2pct.
    EXPECT_EQ(header->breaks[1].quantity, D("50"));
    EXPECT_EQ(header->breaks[2].percent, D("12"));
    EXPECT_FALSE(header->flgContratto);
    EXPECT_FALSE(GetListino(db.context(), "NONE"));

    struct Case {
        const char* what;
        const char* list;
        const char* article;
        const char* quantity;
        int result;
        const char* price;
        const char* discount;
    };
    // A break's quantity is the highest it covers: 10 still gets 5 %, 30 falls under the break at
    // 50 and gets 8 %, and 120 is past the last one at 100. An item missing from an existing list
    // still returns 0; -1 is kept for a list that does not exist.
    const Case cases[] = {
        {"the second break", "L1", "ONO", "30", 0, "120", "8"},
        {"up to the first break", "L1", "ONO", "10", 0, "120", "5"},
        {"beyond every break: discount unchanged", "L1", "ONO", "120", 0, "120", "3"},
        {"quantity 0 never touches the discount", "L1", "ONO", "0", 0, "120", "3"},
        {"no row of the item: both unchanged", "L1", "SPE", "30", 0, "7", "3"},
        {"a list that does not exist", "NONE", "ONO", "30", -1, "7", "3"},
    };
    for (const Case& k : cases) {
        // Starting values found nowhere in the list, so an argument left untouched can be told
        // from one that was written.
        Decimal8 price = D("7"), discount = D("3");
        EXPECT_EQ(GetPrezzoListino(db.context(), k.list, k.article, D(k.quantity), price, discount), k.result) << k.what;
        EXPECT_EQ(price, D(k.price)) << k.what;
        EXPECT_EQ(discount, D(k.discount)) << k.what;
    }
}

// The result is 0 for a missing client too, so the caller can tell only by the list code, which
// then keeps its earlier value.
TEST_P(Prices, ClientGeneralList) {
    QString list = "X";
    EXPECT_EQ(GetListinoCliente(db.context(), "000002", list), 0);
    EXPECT_EQ(list, "L1");
    list = "X";
    EXPECT_EQ(GetListinoCliente(db.context(), "999999", list), 0);
    EXPECT_EQ(list, "X");
}

VELMARP_ON_BOTH_ENGINES(Prices);

}  // namespace
}  // namespace velmarp::documents
