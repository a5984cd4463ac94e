// The service catalogue's data: the price arithmetic, the save of a service
// with its client prices (dated rows, vanished rows, the one C.P.A. service,
// a failure half-way), the delete, the merchandise groups, and the three
// bulk updates (price lists, VAT code, C.P.A. code): counts, rounding, a
// failure injected half-way leaving everything as it was, and a rerun.
#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QTemporaryDir>

#include "catalogue/CpaReplacement.h"
#include "catalogue/GroupStore.h"
#include "catalogue/PriceListUpdate.h"
#include "catalogue/PriceMath.h"
#include "catalogue/ReplacementLog.h"
#include "catalogue/ServiceStore.h"
#include "catalogue/VatReplacement.h"
#include "core/AppError.h"
#include "db/Recordset.h"
#include "files/TextFiles.h"
#include "registries/CatalogueTestSupport.h"
#include "support/ScriptedPrompter.h"
#include "text/TypedEntry.h"

namespace velmarp::registries {
namespace {

// Checks the catalogue's functions at two levels: the arithmetic and the reading of typed numbers
// without a database, then the stores and bulk updates against a test database for each engine.
// The save tests follow one path: read a service's client prices, change them in memory, save, and
// compare the stored rows. Failures are provoked with db.Refuse, with an answer queued in the
// prompter first, and db.Mend lifts the refusal before a rerun. Replacements builds on the
// CatalogueData fixture with VAT codes and documents and compares whole snapshots before and
// after. D dereferences the parse result, so its text must be a valid number.
Decimal8 D(const char* text) { return *Decimal8::parse(text); }

TEST(CataloguePrices, ExactArithmeticAndTypedNumbers) {
    EXPECT_EQ(VatInclusivePrice(D("100"), D("22")), D("122"));
    // The result is not cut to cents: 10.01 × 1.22 = 12.2122.
    EXPECT_EQ(VatInclusivePrice(D("10.01"), D("22")), D("12.2122"));
    EXPECT_EQ(VatInclusivePrice(D("0.1"), D("10")), D("0.11"));  // no single-precision rate
    struct Raise {
        const char* price;
        const char* percent;
        int decimals;
        const char* expected;
    };
    // The raised price is rounded to the given decimals: 33.33 plus 10 % is 36.663, so 37 with
    // none. Halves go upwards and not away from zero: 10.005 becomes 10.01, but -10.005 becomes
    // -10.00.
    for (const Raise& r : {Raise{"10.005", "0", 2, "10.01"}, Raise{"33.33", "10", 0, "37"},
                           Raise{"100", "-100", 2, "0"}, Raise{"80", "2.5", 2, "82"}, Raise{"15.555", "0", 8, "15.555"},
                           Raise{"-10.005", "0", 2, "-10.00"}})
        EXPECT_EQ(RaisedPrice(D(r.price), D(r.percent), r.decimals), D(r.expected)) << r.price << " " << r.percent;
    // Money keeps four decimals here: 4 % of 333.33 is 13.3332. Rounding to cents is a separate
    // step, seen in the C.P.A. rows further down.
    EXPECT_EQ(PercentOfAmount(*Money::parse("333.33"), D("4")), *Money::parse("13.3332"));
    // An empty entry means a raise of zero and is not an error, so callers can tell it from a
    // refused text, which gives no value.
    EXPECT_EQ(ParseUpdatePercent(""), Decimal8());
    // -100 is the lowest percentage accepted, as it brings a price to exactly 0; -100,01 below
    // would turn it negative and is refused.
    EXPECT_EQ(ParseUpdatePercent("-100"), D("-100"));
    EXPECT_EQ(ParseUpdatePercent("2,5"), D("2.5"));
    for (const char* bad : {"-100,01", "abc", "1.2.3"}) EXPECT_FALSE(ParseUpdatePercent(bad)) << bad;
    // Empty means no decimals, and the accepted range ends at 8. A fraction such as 2,5 is refused
    // rather than rounded.
    EXPECT_EQ(ParseUpdateDecimals(""), 0);
    EXPECT_EQ(ParseUpdateDecimals("8"), 8);
    for (const char* bad : {"9", "-1", "2,5", "x"}) EXPECT_FALSE(ParseUpdateDecimals(bad)) << bad;
    // Typed numbers use the dot for thousands and the comma for decimals. Unlike the percentage
    // above, an empty entry gives no number at all.
    EXPECT_EQ(ReadNumberEntry(Value(QStringLiteral("1.234,5"))), D("1234.5"));
    EXPECT_FALSE(ReadNumberEntry(Value(QString())));
    // Both places that name the percentage are changed, the one in the text and the one in
    // brackets.
    EXPECT_EQ(ProposedCpaDescription("Contributo C.P.A. 2% (CPA 2%)"), "Contributo C.P.A. 4% (CPA 4%)");
    // Three closing zeros alone do not make a heading: 01000 ends in them too but is shorter and
    // is not taken as one.
    EXPECT_TRUE(IsAccountHeading("0101000"));
    EXPECT_FALSE(IsAccountHeading("0101001"));
    EXPECT_FALSE(IsAccountHeading("01000"));
}

// GoogleTest builds a new fixture object for each test, so the database, the queued answers and
// the log folder start afresh and a test may alter the data without restoring it.
class CatalogueData : public ::testing::TestWithParam<db::Engine> {
protected:
    test::CatalogueDatabase db{GetParam()};
    test::ScriptedPrompter prompter;
    QTemporaryDir logs;
    db::Connection& c() { return db.connection(); }


    // Describes a service to be saved as new, without prices. Tests that save an existing code set
    // isNew to false themselves, because a new save of a taken code is refused.
    ServiceSave newService(const QString& code, int type = ServiceFee) {
        ServiceSave s;
        s.code = code;
        s.type = type;
        s.currency = QStringLiteral("EUR");
        // The callback is run later, by SaveService on the row to be written, so it holds its own
        // copy of the code instead of a reference to the parameter.
        s.fill = [code](db::Recordset& row) {
            row.setValue(QStringLiteral("Descrizione"), Value(QStringLiteral("Servizio ") + code));
            row.setValue(QStringLiteral("CodUM"), Value(QStringLiteral("NR")));
        };
        return s;
    }
    // Gives one text per price row, the columns joined by a bar and a Null shown as nothing, so
    // "C.000001|||0|" is a row with a recurrence of 0 and no price, quantity or date. Ordering by
    // IDRec within a list keeps dated rows in a fixed order.
    QStringList listRows(const QString& service) {
        return db.rows(QStringLiteral("SELECT CodLis, Prezzo, Qta, Ricorrenza, dt1 FROM Listini WHERE CodArt = ? "
                                      "ORDER BY CodLis, IDRec"),
                       {Value(service)});
    }
    // Reads the first row found, without an order, so it suits a list that holds a single row for
    // the service.
    Decimal8 price(const QString& list, const QString& service) {
        return c().query(QStringLiteral("SELECT Prezzo FROM Listini WHERE CodLis = ? AND CodArt = ?"),
                         {Value(list), Value(service)})
            .value(0)
            .toDecimal();
    }
};

// The result combines clients and price rows: a client with an own list appears once for each
// dated row of the service, or once with an empty row when it has none.
TEST_P(CatalogueData, ClientPricesShowEveryDatedRowAndOnlyActiveOwnListClients) {
    // 000002 gets an own list with two dated rows of CONS; 000004 (insolvent) and a Null-state client stay out.
    c().execute("UPDATE TbClient SET cmcllistinoadhoc = ? WHERE cmclcodcli IN ('000002', '000004')", {Value(true)});
    // The state is Null rather than 0, which shows that a missing state does not count as active.
    c().execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmcllistinoadhoc, Stato) VALUES ('000009', 'Senza stato', ?, NULL)",
                {Value(true)});
    // The July row goes in before the January row, so the order expected below can only come from
    // the start date and not from the order of insertion.
    c().execute("INSERT INTO Listini (CodLis, CodArt, Prezzo, dt1) VALUES ('C.000002', 'CONS', ?, ?), "
                "('C.000002', 'CONS', ?, ?)",
                {Value(D("95")), Value(QDate(2026, 7, 1)), Value(D("90")), Value(QDate(2026, 1, 1))});
    const std::vector<ServicePriceRow> rows = ReadServicePrices(c(), "CONS");
    // One row of 000001 and the two dated rows of 000002 make three.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].client, "000001");
    EXPECT_EQ(rows[0].price.toDecimal(), D("80"));
    EXPECT_TRUE(rows[0].recurrence.toInt() == 1);
    EXPECT_EQ(rows[1].client, "000002");
    EXPECT_EQ(rows[1].price.toDecimal(), D("90"));  // by start date
    EXPECT_EQ(rows[2].price.toDecimal(), D("95"));
    // A client with no row for the service gets one empty row.
    const std::vector<ServicePriceRow> none = ReadServicePrices(c(), "CPA");
    ASSERT_EQ(none.size(), 2u);
    // An idRec of 0 marks a row that is not in the database yet; a save has to insert it if
    // something is typed in it.
    EXPECT_EQ(none[1].idRec, 0);
    EXPECT_TRUE(none[1].isEmpty());
}

// Covers the ways a price row can fare in a save: emptied, left alone, changed, and added for a
// new service.
TEST_P(CatalogueData, ServiceSaveWritesItsPricesByRowAndMakesTheListHeaders) {
    c().execute("UPDATE TbClient SET cmcllistinoadhoc = ? WHERE cmclcodcli = '000002'", {Value(true)});
    c().execute("INSERT INTO Listini (CodLis, CodArt, Prezzo, dt1) VALUES ('C.000002', 'CONS', ?, ?), "
                "('C.000002', 'CONS', ?, ?)",
                {Value(D("90")), Value(QDate(2026, 1, 1)), Value(D("95")), Value(QDate(2026, 7, 1))});
    ServiceSave save = newService("CONS");
    // Without this the save would count as a new service and be refused, because the code CONS is
    // already taken.
    save.isNew = false;
    save.prices = ReadServicePrices(c(), "CONS");
    ASSERT_EQ(save.prices.size(), 3u);
    // All three values have to be emptied for the row to be deleted. A recurrence left behind
    // would keep it, as the NEW1 case below shows.
    save.prices[0].price = Value::null();  // 000001: emptied, its recurrence too
    save.prices[0].quantity = Value::null();
    save.prices[0].recurrence = Value::null();
    // The price is given as typed text with a comma, and the save stores it as the number 99.5.
    // The other dated row of the same list must not be touched.
    save.prices[2].price = Value(QStringLiteral("99,5"));  // the July row only
    EXPECT_EQ(SaveService(c(), save, "Tester").result, ServiceSaveResult::Saved);
    // The January row, left as it was, is not written again: its stored "(nessuna)" stays 0.
    EXPECT_ROWS(listRows("CONS"), (QStringList{"C.000002|90||0|2026-01-01 00:00:00", "C.000002|99.5|||2026-07-01 00:00:00"}));

    // A new service priced for one client makes that client's header; a row of "(nessuna)" alone is kept.
    c().execute("DELETE FROM TabLis WHERE Codice = 'C.000002'");
    // The header of C.000002 was deleted just above, so the one found afterwards must come from
    // this save.
    ServiceSave fresh = newService("NEW1");
    fresh.prices = ReadServicePrices(c(), "NEW1");
    // A recurrence of 0 is a choice and differs from Null, so this row is not empty and is written
    // even without a price.
    fresh.prices[0].recurrence = Value(0);
    fresh.prices[1].price = Value(D("12"));
    EXPECT_EQ(SaveService(c(), fresh, "Tester").result, ServiceSaveResult::Saved);
    EXPECT_ROWS(listRows("NEW1"), (QStringList{"C.000001|||0|", "C.000002|12|||"}));
    // The header takes its name from the client's code and has the same currency as the save, EUR.
    EXPECT_ROWS(db.rows("SELECT Descrizione, CodVal, Tipo FROM TabLis WHERE Codice = 'C.000002'"),
              QStringList{"Listino personalizzato 000002|EUR|1"});
    // The callback sets only CodUM, so the equal sales unit CodUMVen is added by the save itself.
    EXPECT_ROWS(db.rows("SELECT CodUMVen, NoMag, TipoZaru FROM Articoli WHERE CodArt = 'NEW1'"), QStringList{"NR|1|0"});
    // The same code saved again as new: taken meanwhile, nothing written.
    EXPECT_EQ(SaveService(c(), newService("NEW1"), "Tester").result, ServiceSaveResult::TakenMeanwhile);
}

// A save that may not write the clients' price lists: with their prices as
// read it saves the service; a price changed, emptied or added refuses the
// whole save, naming the client, with nothing written.
TEST_P(CatalogueData, ServiceSaveWritesNoClientsPriceListItMayNotWrite) {
    // With an own list but no stored row for CONS, 000002 offers an empty price row, which the
    // third change below fills.
    c().execute("UPDATE TbClient SET cmcllistinoadhoc = ? WHERE cmclcodcli = '000002'", {Value(true)});
    const QStringList before = listRows("CONS");
    ServiceSave untouched = newService("CONS");
    untouched.isNew = false;
    // The missing permission blocks changes to prices, not the save as such: prices handed back
    // just as they were read let the service through.
    untouched.mayWriteClientPrices = false;
    untouched.prices = ReadServicePrices(c(), "CONS");
    ASSERT_EQ(untouched.prices.size(), 2u);
    EXPECT_EQ(SaveService(c(), untouched, "Tester").result, ServiceSaveResult::Saved);
    EXPECT_EQ(listRows("CONS"), before);
    // One change for each way to alter a list: a new price in a stored row, a stored row emptied,
    // and a price typed in an empty row.
    const std::function<void(ServiceSave&)> changes[] = {
        [](ServiceSave& s) { s.prices[0].price = Value(D("81")); },
        [](ServiceSave& s) {
            s.prices[0].price = Value::null();
            s.prices[0].quantity = Value::null();
            s.prices[0].recurrence = Value::null();
        },
        [](ServiceSave& s) { s.prices[1].price = Value(D("5")); },
    };
    for (const auto& change : changes) {
        // Each round starts from a copy of the unchanged save, so the changes do not add up.
        ServiceSave save = untouched;
        change(save);
        save.fill = [](db::Recordset& row) { row.setValue(QStringLiteral("Descrizione"), Value(QStringLiteral("Cambiata"))); };
        // Finds the client whose price was altered by comparing the first row with the untouched
        // save. The first two changes alter row 0, so 000001 is expected; the third leaves row 0
        // equal, so it is row 1 and 000002.
        const QString client = save.prices[save.prices[0].price == untouched.prices[0].price ? 1 : 0].client;
        const ServiceSaveOutcome refused = SaveService(c(), save, "Tester");
        EXPECT_EQ(refused.result, ServiceSaveResult::ClientPricesRefused);
        EXPECT_EQ(refused.other, client);
        EXPECT_EQ(listRows("CONS"), before);
        // The callback would have written this description, so finding none shows that the service
        // row was held back together with the prices.
        EXPECT_EQ(db.count("SELECT CodArt FROM Articoli WHERE Descrizione = 'Cambiata'"), 0);
        // The third change would have needed a header for 000002's list, and the refusal must not
        // leave one behind.
        EXPECT_EQ(db.count("SELECT Codice FROM TabLis WHERE Codice = 'C.000002'"), 0);
    }
}

// Two ways a save can break off: a price row read earlier no longer exists under its IDRec, or the
// database rejects an insert.
TEST_P(CatalogueData, ServiceSaveRefusesAVanishedPriceRowAndRollsBackAFailure) {
    ServiceSave save = newService("CONS");
    save.isNew = false;
    save.prices = ReadServicePrices(c(), "CONS");
    save.prices[0].price = Value(D("81"));
    const QStringList before = listRows("CONS");
    const QStringList service = db.rows("SELECT * FROM Articoli WHERE CodArt = 'CONS'");
    // The client was saved from the client window meanwhile: its rows were written again.
    c().execute("UPDATE Listini SET IDRec = IDRec + 1000 WHERE CodLis = 'C.000001' AND CodArt = 'CONS'");
    // Read after the rows got their new numbers, so the comparison below shows what the refused
    // save itself did.
    const QStringList moved = listRows("CONS");
    const ServiceSaveOutcome gone = SaveService(c(), save, "Tester");
    // The changed row is looked for by the IDRec it was read with. Since that number is gone, the
    // save is refused instead of the price being added as a second row.
    EXPECT_EQ(gone.result, ServiceSaveResult::PriceRowGone);
    EXPECT_EQ(gone.other, "000001");
    EXPECT_EQ(listRows("CONS"), moved);
    // The comparison covers all columns of the service, so no field filled by the callback may
    // remain from the refused save.
    EXPECT_EQ(db.rows("SELECT * FROM Articoli WHERE CodArt = 'CONS'"), service);

    // A new service whose price row the database refuses: neither the row, nor the header, nor the service.
    c().execute("UPDATE TbClient SET cmcllistinoadhoc = ? WHERE cmclcodcli = '000002'", {Value(true)});
    ServiceSave fresh = newService("NEW2");
    fresh.prices = ReadServicePrices(c(), "NEW2");
    fresh.prices[0].price = Value(D("1"));
    fresh.prices[1].price = Value(D("2"));
    // Only the row of 000002 is rejected; the one for 000001 is acceptable. The checks below
    // therefore show that valid parts of the save are undone too.
    db.Refuse("INSERT", "Listini", "NEW.CodLis = 'C.000002'");
    // The failure is reported through the prompter, so its answer has to be queued before the save
    // is called.
    prompter.answer(PromptAnswer::Ok);
    EXPECT_EQ(SaveService(c(), fresh, "Tester").result, ServiceSaveResult::Failed);
    EXPECT_EQ(db.count("SELECT CodArt FROM Articoli WHERE CodArt = 'NEW2'"), 0);
    EXPECT_EQ(db.count("SELECT CodArt FROM Listini WHERE CodArt = 'NEW2'"), 0);
    EXPECT_EQ(db.count("SELECT Codice FROM TabLis WHERE Codice = 'C.000002'"), 0);
    db.Mend();
    // The same object is saved a second time, so a failed save must leave it fit for another
    // attempt.
    EXPECT_EQ(SaveService(c(), fresh, "Tester").result, ServiceSaveResult::Saved);
    EXPECT_EQ(listRows("NEW2").size(), 2);
    Q_UNUSED(before)
}

// A price typed for a client that another workstation deleted after the
// service was read makes no own list for that code: the save is refused,
// naming the client, with nothing written.
TEST_P(CatalogueData, ServiceSaveWritesNoPriceForAClientDeletedMeanwhile) {
    c().execute("UPDATE TbClient SET cmcllistinoadhoc = ? WHERE cmclcodcli = '000002'", {Value(true)});
    ServiceSave save = newService("NEW3");
    // The prices are read while the client still exists; the deletion further down then comes
    // between reading and saving.
    save.prices = ReadServicePrices(c(), "NEW3");
    ASSERT_EQ(save.prices.size(), 2u);
    ASSERT_EQ(save.prices[1].client, "000002");
    save.prices[1].price = Value(D("7"));
    c().execute("DELETE FROM TbClient WHERE cmclcodcli = '000002'");
    const ServiceSaveOutcome gone = SaveService(c(), save, "Tester");
    // The row typed for 000002 was never stored, so no IDRec can be missing. The save has to check
    // the client itself, and it reports this with the same result as a vanished row.
    EXPECT_EQ(gone.result, ServiceSaveResult::PriceRowGone);
    EXPECT_EQ(gone.other, "000002");
    EXPECT_EQ(db.count("SELECT CodArt FROM Articoli WHERE CodArt = 'NEW3'"), 0);
    // Neither prices nor a list header may remain under the code of a client that no longer
    // exists.
    EXPECT_EQ(db.count("SELECT CodLis FROM Listini WHERE CodLis = 'C.000002'"), 0);
    EXPECT_EQ(db.count("SELECT Codice FROM TabLis WHERE Codice = 'C.000002'"), 0);
}

TEST_P(CatalogueData, OneCpaServiceAlsoFromTwoWorkstations) {
    EXPECT_EQ(OtherCpaService(c(), "CPA"), std::nullopt);  // saving the C.P.A. service itself passes
    EXPECT_EQ(OtherCpaService(c(), "CPA5"), "CPA");
    // The save is called directly, without asking OtherCpaService first, so the refusal comes from
    // the check inside SaveService.
    const ServiceSaveOutcome second = SaveService(c(), newService("CPA5", ServiceCpa), "Tester");
    EXPECT_EQ(second.result, ServiceSaveResult::SecondCpa);
    EXPECT_EQ(second.other, "CPA");
    EXPECT_EQ(db.count("SELECT CodArt FROM Articoli WHERE CodArt = 'CPA5'"), 0);
    // Both workstations passed the window's check while none existed; the second save is refused inside.
    c().execute("UPDATE Articoli SET TipoZaru = 0 WHERE CodArt = 'CPA'");
    auto other = db.openAnother();
    EXPECT_EQ(SaveService(c(), newService("CPA6", ServiceCpa), "Tester").result, ServiceSaveResult::Saved);
    // The second connection sees CPA6, which the first one has just saved, and is refused. Without
    // the check inside the save there would be two services of type 2.
    EXPECT_EQ(SaveService(*other, newService("CPA7", ServiceCpa), "Altro").result, ServiceSaveResult::SecondCpa);
    EXPECT_ROWS(db.rows("SELECT CodArt FROM Articoli WHERE TipoZaru = 2"), QStringList{"CPA6"});
}

// Refusals come back as the message to show, and an empty text means the service may be deleted.
// DeleteService is called only after such an answer.
TEST_P(CatalogueData, DeleteRefusalsAndCascade) {
    c().execute("INSERT INTO Servizi (Tipo, Codice, CodArt, Stato) VALUES ('C', '000001', 'CONS', 0)");
    EXPECT_EQ(ServiceDeleteRefusal(c(), "CONS", true).toStdString(),
              "Impossibile eliminare il servizio CONS in quanto è presente in uno o più servizi.");
    // CPA can be deleted at this point. The same call is refused once the Distinta row below
    // carries its code.
    EXPECT_EQ(ServiceDeleteRefusal(c(), "CPA", true), "");
    c().execute("INSERT INTO Distinta (Codice, CodSub, Tipo, Variante) VALUES ('CPA', 'X', 'D', 0)");
    EXPECT_EQ(ServiceDeleteRefusal(c(), "CPA", true),
              "Impossibile eliminare il servizio CPA in quanto è presente in una o più movimentazioni.");
    c().execute("INSERT INTO SaldiMagazzino (Esercizio, Deposito, CodArt) VALUES (1, 'D', 'DICH')");
    // A stock balance does not stand in the way of a deletion, unlike a registered service or a
    // Distinta row; it is removed together with the service.
    ASSERT_EQ(ServiceDeleteRefusal(c(), "DICH", true), "");
    ASSERT_TRUE(DeleteService(c(), "DICH"));
    for (const char* table : {"Articoli", "Listini", "SaldiMagazzino"})
        EXPECT_EQ(db.count(QStringLiteral("SELECT CodArt FROM %1 WHERE CodArt = 'DICH'").arg(table)), 0) << table;
    // The deletion takes the service's price rows out of the client's list but keeps the list
    // header, which the other services still need.
    EXPECT_EQ(db.count("SELECT Codice FROM TabLis WHERE Codice = 'C.000001'"), 1);
}

TEST_P(CatalogueData, GroupsAndLines) {
    // The row with an empty line is the group itself; rows with a line code belong under it and
    // share its group code.
    EXPECT_TRUE(ReadGroupRow(c(), "FIS", ""));
    EXPECT_EQ(ReadGroupRow(c(), "FIS", "DICH")->value("DesLinea").toText(), "Dichiarativi");
    EXPECT_ROWS(db.rows("SELECT grMerc1, grMerc2 FROM Articoli WHERE CodArt = 'CONT'"), QStringList{"CON|ORD"});
    // The group's own row is saved before its line, because a line whose group is not in the table
    // is refused, as the end of this test shows.
    ASSERT_TRUE(SaveGroupRow(c(), "NUO", "", [](db::Recordset& row) {
        row.setValue("DesGruppo", Value(QStringLiteral("Nuovo")));
    }));
    ASSERT_TRUE(SaveGroupRow(c(), "NUO", "L1", [](db::Recordset& row) {
        row.setValue("DesGruppo", Value(QStringLiteral("Nuovo")));
        row.setValue("DesLinea", Value(QStringLiteral("Linea 1")));
        row.setValue("ContoRic", Value(QStringLiteral("0501001")));
    }));
    EXPECT_ROWS(db.rows("SELECT Gruppo, Linea, DesGruppo, DesLinea, ContoRic FROM GruppiMerceologici WHERE Gruppo = 'NUO' "
                      "ORDER BY Linea"),
              (QStringList{"NUO||Nuovo||", "NUO|L1|Nuovo|Linea 1|0501001"}));
    EXPECT_TRUE(GroupHasLines(c(), "NUO"));
    EXPECT_FALSE(GroupHasLines(c(), "VAR"));
    // With a line code a single row goes: the group FIS keeps its own row and the line DICH, which
    // makes two.
    ASSERT_TRUE(DeleteGroupRows(c(), "FIS", "CONS"));
    EXPECT_EQ(db.count("SELECT Linea FROM GruppiMerceologici WHERE Gruppo = 'FIS'"), 2);
    // An empty line code deletes the group's own row and the lines still under it, not just the
    // row whose line is empty.
    ASSERT_TRUE(DeleteGroupRows(c(), "FIS", ""));
    EXPECT_EQ(db.count("SELECT Linea FROM GruppiMerceologici WHERE Gruppo = 'FIS'"), 0);
    // Services keep the codes of a deleted group.
    EXPECT_ROWS(db.rows("SELECT grMerc1 FROM Articoli WHERE CodArt = 'DICH'"), QStringList{"FIS"});
    // A line typed under the group before another workstation deleted it is not written under no group.
    prompter.answer(PromptAnswer::Ok);
    EXPECT_FALSE(SaveGroupRow(c(), "FIS", "NUOV", [](db::Recordset& row) {
        row.setValue("DesLinea", Value(QStringLiteral("Linea nuova")));
    }));
    // A single message in the whole test also shows that the earlier saves and deletions raised
    // none.
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, "Salvataggio gruppi merceologici");
    EXPECT_TRUE(prompter.asked()[0].text.contains("Il gruppo merceologico FIS non esiste in archivio."))
        << prompter.asked()[0].text.toStdString();
    EXPECT_EQ(db.count("SELECT Linea FROM GruppiMerceologici WHERE Gruppo = 'FIS'"), 0);
}

// Goes from the list of clients to choose from, through the count shown beforehand, to the update.
// The count and the number of rows updated have to agree.
TEST_P(CatalogueData, PriceListUpdateCountsRoundsAndRollsBackWhole) {
    c().execute("UPDATE TbClient SET cmcllistinoadhoc = ? WHERE cmclcodcli = '000002'", {Value(true)});
    c().execute("INSERT INTO Listini (CodLis, CodArt, Prezzo) VALUES ('C.000002', 'CONS', ?), ('C.000002', 'DICH', ?), "
                "('C.000003', 'CONS', ?)",
                {Value(D("10.005")), Value(D("33.33")), Value(D("50"))});
    // The dialect quotes the column name, so the same statements run on both engines.
    const QString time = c().dialect().identifier("Time");
    c().execute(QStringLiteral("UPDATE Listini SET %1 = ? WHERE CodLis = 'C.000002' AND CodArt = 'CONS'").arg(time),
                {Value(LocalDateTime(QDate(2026, 3, 2), QTime(10, 0)))});
    c().execute(QStringLiteral("UPDATE Listini SET %1 = ? WHERE CodLis = 'C.000002' AND CodArt = 'DICH'").arg(time),
                {Value(LocalDateTime(QDate(2026, 2, 1), QTime(8, 0)))});
    db::Recordset clients = OpenPriceListClients(c());
    // The active clients only, each with its own list's rows and their latest change:
    // 000001 the four of the demonstration company, never changed; 000002 the two
    // above, the later on 02/03/2026 at 10:00 (000003's list belongs to no active client).
    QStringList listed;
    for (clients.moveFirst(); !clients.eof(); clients.moveNext())
        listed << clients.text("codcli") + " " + QString::number(clients.value("vocilistino").toInt()) + " " +
                      (clients.value("lastupdate").isBlank()
                           ? QStringLiteral("-")
                           : clients.value("lastupdate").toDateTime().toString("dd/MM/yyyy hh:mm"));
    EXPECT_ROWS(listed, (QStringList{"000001 4 -", "000002 2 02/03/2026 10:00"}));

    // No client chosen means no rows, not all lists. The update then answers 0, which differs from
    // the empty result of a failure.
    PriceListUpdate none;
    EXPECT_EQ(CountPriceListRows(c(), none), 0);
    EXPECT_EQ(UpdatePriceLists(c(), none, "Tester"), 0);

    // A raise of 0 % still rounds the prices: 10.005 becomes 10.01 with two decimals.
    PriceListUpdate zero{{"000002"}, Decimal8(), 2, {}};
    EXPECT_EQ(CountPriceListRows(c(), zero), 2);
    db.clock().set(LocalDateTime(QDate(2026, 5, 4), QTime(9, 30)));
    EXPECT_EQ(UpdatePriceLists(c(), zero, "Tester"), 2);
    EXPECT_EQ(price("C.000002", "CONS"), D("10.01"));
    // A single distinct user shows that both rows were stamped, also the one at 33.33 that
    // rounding left at the same price.
    EXPECT_ROWS(db.rows("SELECT DISTINCT \"user\" FROM Listini WHERE CodLis = 'C.000002'"), QStringList{"Tester"});

    // The service code is typed in small letters and still finds DICH. 33.33 plus 10 % is 36.663,
    // which becomes 37 without decimals.
    PriceListUpdate oneService{{"000001", "000002"}, D("10"), 0, "dich"};
    EXPECT_EQ(CountPriceListRows(c(), oneService), 2);
    EXPECT_EQ(UpdatePriceLists(c(), oneService, "Tester"), 2);
    EXPECT_EQ(price("C.000002", "DICH"), D("37"));
    EXPECT_EQ(price("C.000001", "DICH"), D("440"));
    // The service filter keeps the other prices of the chosen lists, and the list of 000003, which
    // was not chosen, stays as well.
    EXPECT_EQ(price("C.000001", "CONS"), D("80"));
    EXPECT_EQ(price("C.000003", "CONS"), D("50"));

    // The database refuses the second row: every price stays as it was; the rerun raises each once.
    const QStringList before = db.rows("SELECT IDRec, Prezzo FROM Listini ORDER BY IDRec");
    // The lowest IDRec plus one is the second row of the list, as its rows are numbered one after
    // the other. Refusing that one lets the first update pass before the failure.
    const long long second =
        c().query("SELECT IDRec FROM Listini WHERE CodLis = 'C.000001' ORDER BY IDRec").value(0).toInt() + 1;
    db.Refuse("UPDATE", "Listini", QStringLiteral("NEW.IDRec = %1").arg(second));
    prompter.answer(PromptAnswer::Ok);
    PriceListUpdate raise{{"000001"}, D("5"), 2, {}};
    // A failure gives no number at all, so it cannot be mistaken for an update that found nothing
    // to do.
    EXPECT_EQ(UpdatePriceLists(c(), raise, "Tester"), std::nullopt);
    EXPECT_EQ(db.rows("SELECT IDRec, Prezzo FROM Listini ORDER BY IDRec"), before);
    db.Mend();
    EXPECT_EQ(UpdatePriceLists(c(), raise, "Tester"), 4);
    // 80 raised by 5 % once is 84. Had the failed run left its raise behind, this would be 88.2.
    EXPECT_EQ(price("C.000001", "CONS"), D("84"));
    EXPECT_EQ(price("C.000001", "DICH"), D("462"));
}

// Two open pro-formas (one with a 20 % fee and a 0 % expense, one with other codes only), a
// completed one, a billed and an unbilled service, items with distinct purchase codes.
class Replacements : public CatalogueData {
protected:
    // Prepares old code 20 in clients, services, registered services and documents, next to rows
    // with other codes that must stay as they are. It runs before each test of this fixture.
    void SetUp() override {
        c().execute("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES ('20', 'IVA 20%', ?)",
                    {Value(D("20"))});
        c().execute("UPDATE TbClient SET cmclcoivdf = '20' WHERE cmclcodcli IN ('000001', '000003')");
        c().execute("UPDATE Articoli SET CodIVAVen = '20', CodIVAAcq = '20' WHERE CodArt = 'CONS'");
        // SPESE holds 20 as its purchase code only and DICH, below, another purchase code, so the
        // two codes of a service can be seen to be replaced separately.
        c().execute("UPDATE Articoli SET CodIVAAcq = '20' WHERE CodArt = 'SPESE'");
        c().execute("UPDATE Articoli SET CodIVAAcq = '10' WHERE CodArt = 'DICH'");
        c().execute("INSERT INTO Servizi (Tipo, Codice, CodArt, CodIVA, Aliquota, Stato) VALUES "
                    "('C', '000001', 'CONS', '20', ?, 0), ('C', '000002', 'CONS', '20', ?, 10)",
                    {Value(D("20")), Value(D("20"))});
        db.addDocument(1);
        db.addRow(1, 1, "CONS", 0, "20", 20, "1000");
        db.addRow(1, 2, "SPESE", 1, "E15", 0, "50");
        db.addRow(1, 3, "CPA", 2, "20", 20, "20");
        db.addDocument(2);
        db.addRow(2, 1, "DICH", 0, "22", 22, "333.33");
        db.addRow(2, 2, "CPA", 2, "22", 22, "6.67");
        // The second argument marks the document as completed. It has rows with the old codes,
        // which the replacements must pass over.
        db.addDocument(3, 10);
        db.addRow(3, 1, "CONS", 0, "20", 20, "100");
        db.addRow(3, 2, "CPA", 2, "20", 20, "2");
        // The rows are added without document totals, so these are worked out here; document()
        // reads them from the header and from the VAT summary.
        for (int n = 1; n <= 3; ++n) ASSERT_TRUE(db.catalogueHost().RecalcDocTotals(1, n));
    }
    // Lists a document in a fixed order: its rows by row number, one header line with the totals,
    // then one line per VAT code. Document 1 gives 3 + 1 + 2 = 6 lines, and tests that need the
    // rows alone cut the list after them.
    QStringList document(int numero) {
        return db.rows("SELECT Articolo, CodIVA, Aliquota, TotImp, TotIVA, TotRiga FROM MovimentiMagazzino WHERE "
                       "Esercizio = 1 AND Numero = ? ORDER BY NumRiga",
                       {Value(numero)}) +
               db.rows("SELECT Imponibile, Imposta, Totale FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?",
                       {Value(numero)}) +
               db.rows("SELECT e.Codice, e.dbl1, e.Dbl2 FROM MovMagExt e INNER JOIN MovMagTestata t ON t.ID = e.IDRec "
                       "WHERE e.Tipo = 'IVA' AND t.Numero = ? ORDER BY e.Codice",
                       {Value(numero)});
    }
    // A snapshot of what a replacement may touch, compared before and after a failed run. It
    // covers documents 1 to 3, so a test that adds another has to append it.
    QStringList everything() {
        QStringList all = document(1) + document(2) + document(3);
        all << db.rows("SELECT cmclcodcli, cmclcoivdf FROM TbClient ORDER BY cmclcodcli")
            << db.rows("SELECT CodArt, CodIVAVen, CodIVAAcq, TipoZaru, PctRicalcolo FROM Articoli ORDER BY CodArt")
            << db.rows("SELECT ID, CodIVA, Aliquota FROM Servizi ORDER BY ID");
        return all;
    }
    // Gives the file name and the text when exactly one file has the prefix. Otherwise it gives
    // the names found, so a failed check shows what was in the folder.
    QString log(const QString& prefix) {
        const QStringList files = QDir(logs.path()).entryList({prefix + "*"}, QDir::Files);
        return files.size() == 1 ? files.front() + "\n" + ReadTextFile(QDir(logs.path()).filePath(files.front()))
                                 : files.join(',');
    }
};

TEST_P(Replacements, VatCodeReplacedInOneTransaction) {
    VatReplacement r{"20", "22"};
    // The preview only counts. Document 3 has code 20 too but is completed, and SPESE is left out
    // of the services because it holds 20 only as its purchase code.
    const VatReplacementCounts preview = PreviewVatReplacement(c(), r);
    EXPECT_EQ(preview.clients, 2);
    EXPECT_EQ(preview.services, 1);
    EXPECT_EQ(preview.recorded, 1);  // the unbilled one
    EXPECT_EQ(preview.documents, 1);
    EXPECT_EQ(VatPreviewText(r, preview).toStdString(), "Clienti da aggiornare: 2\nServizi in anagrafica da aggiornare: 1\n"
                                          "Servizi registrati da aggiornare: 1\nDocumenti proforma da aggiornare: 1");

    // A failure at the document's recalculation leaves everything as it was, and no log.
    const QStringList before = everything();
    prompter.answer(PromptAnswer::Ok);
    DocumentRecalc failing = HostDocumentRecalc();
    // Only the recalculation of the totals is replaced by one that throws. By then the run has
    // reached a document, so the changes already made must be rolled back.
    failing.totals = [](int, long long) { throw AppError(5, QStringLiteral("guasto simulato")); };
    const VatReplacementRun failed = RunVatReplacement(c(), r, failing);
    EXPECT_EQ(failed.outcome, VatReplacementRun::Failed);
    EXPECT_TRUE(failed.log.isEmpty());
    EXPECT_EQ(everything(), before);

    // XX is not in the VAT table, so there is no rate to write and the run ends with its own
    // outcome, not as a failure.
    EXPECT_EQ(RunVatReplacement(c(), {"20", "XX"}, HostDocumentRecalc()).outcome, VatReplacementRun::NoRate);
    // The log's file name is made from this clock, so 4 May 2026 at 9:07 gives 260504_0907 below.
    db.clock().set(LocalDateTime(QDate(2026, 5, 4), QTime(9, 7)));
    const VatReplacementRun run = RunVatReplacement(c(), r, HostDocumentRecalc());
    ASSERT_EQ(run.outcome, VatReplacementRun::Done);
    // The rows with code 20 are worked out again at 22 %: 1000 gives 220 and 20 gives 4.4. The
    // expense under E15 keeps its zero VAT, so the document's VAT is 224.4 on a taxable 1020 out
    // of 1070.
    EXPECT_ROWS(document(1), (QStringList{"CONS|22|22|1000|220|1220", "SPESE|E15|0|50|0|50", "CPA|22|22|20|4.4|24.4",
                                         "1070|224.4|1294.4", "22|1020|224.4", "E15|50|0"}));
    const QStringList untouched = document(2) + document(3);
    EXPECT_ROWS(db.rows("SELECT cmclcodcli FROM TbClient WHERE cmclcoivdf = '22' ORDER BY cmclcodcli"),
              (QStringList{"000001", "000003"}));
    // The purchase code follows only where it held the old code.
    EXPECT_ROWS(db.rows("SELECT CodArt, CodIVAVen, CodIVAAcq FROM Articoli WHERE CodArt IN ('CONS', 'DICH', 'SPESE') "
                      "ORDER BY CodArt"),
              (QStringList{"CONS|22|22", "DICH|22|10", "SPESE|E15|22"}));
    // The rate changes together with the code. The service of 000002 is already billed and keeps
    // both, although its code is the old one.
    EXPECT_ROWS(db.rows("SELECT Codice, CodIVA, Aliquota FROM Servizi WHERE CodArt = 'CONS' ORDER BY Codice"),
              (QStringList{"000001|22|22", "000002|20|20"}));
    WriteReplacementLog(logs.path(), kVatLogPrefix, run.log);
    const QString text = log("AGGTO_IVA");
    EXPECT_TRUE(text.startsWith("AGGTO_IVA.260504_0907.log\n" + LogStars() + "\r\n        Sostituzione codice IVA 20 "
                                "con il codice 22\r\n"))
        << text.toStdString();
    for (const char* line : {"Aggiornati 2 clienti.", "Aggiornate 1 anagrafiche servizi.",
                             "Aggiornati 1 servizi registrati (da fatturare).",
                             "   Aggiornato documento PROF A1 del 02/03/2026", "Aggiornati 1 documenti."})
        EXPECT_TRUE(text.contains(line)) << line;
    // Run again: nothing left to change; documents 2 and 3 never moved.
    const VatReplacementRun again = RunVatReplacement(c(), r, HostDocumentRecalc());
    // No count can be negative, so a sum of zero means that each of the four is zero.
    EXPECT_EQ(again.counts.documents + again.counts.clients + again.counts.services + again.counts.recorded, 0);
    EXPECT_EQ(document(2) + document(3), untouched);
}

// The answer tells whether a row was added: true for the first call, false once the code exists,
// whatever its rate.
TEST_P(Replacements, DefaultVatCode21OnlyWhenFree) {
    EXPECT_TRUE(AddDefaultVatCode(c()));
    EXPECT_ROWS(db.rows("SELECT Descrizione, Aliquota FROM TabIVA WHERE Codice_IVA = '21'"), QStringList{"IVA 21%|21"});
    EXPECT_FALSE(AddDefaultVatCode(c()));
    c().execute("UPDATE TabIVA SET Aliquota = 5 WHERE Codice_IVA = '21'");
    EXPECT_FALSE(AddDefaultVatCode(c()));  // a code "21" with another rate stays alone
    EXPECT_EQ(db.count("SELECT Codice_IVA FROM TabIVA WHERE Codice_IVA = '21'"), 1);
}

TEST_P(Replacements, CpaCodeReplacedInOneTransaction) {
    EXPECT_EQ(CurrentCpaService(c()), "CPA");
    // The codes are compared without regard to case, so cpa counts as the same code as CPA.
    EXPECT_EQ(CpaCodesRefusal(c(), {"CPA", "cpa", "x", D("4")}),
              "Il nuovo codice C.P.A. deve essere diverso da quello da sostituire.");
    EXPECT_EQ(CpaCodesRefusal(c(), {"CPA", "CONS", "x", D("4")}), "Il codice 'CONS' esiste già e non è un codice C.P.A.");
    // Document 2 gets a second C.P.A. row: left as it is and listed.
    db.addDocument(4);
    db.addRow(4, 1, "CONS", 0, "22", 22, "100");
    db.addRow(4, 2, "CPA", 2, "22", 22, "4");
    // With two C.P.A. rows it is not clear which one should carry the contribution, so document 4
    // is counted as skipped and not among the documents to update.
    db.addRow(4, 3, "CPA", 2, "22", 22, "4");
    const CpaReplacement r{"CPA", "CPA5", "Contributo C.P.A. 5%", D("5")};
    const CpaReplacementCounts preview = PreviewCpaReplacement(c(), r);
    EXPECT_TRUE(preview.createsService);
    // These are documents 1 and 2. Document 3 is completed and is neither updated nor counted as
    // skipped.
    EXPECT_EQ(preview.documents, 2);
    EXPECT_EQ(preview.skipped, 1);

    const QStringList before = everything() + document(4);
    // The refusal strikes at document 2 alone, so the new service and the work on document 1 have
    // to be undone with it.
    db.Refuse("UPDATE", "MovimentiMagazzino", "NEW.Numero = 2 AND NEW.Articolo = 'CPA5'");
    prompter.answer(PromptAnswer::Ok);
    EXPECT_FALSE(RunCpaReplacement(c(), r, HostDocumentRecalc()).done);
    EXPECT_EQ(everything() + document(4), before);
    db.Mend();

    db.clock().set(LocalDateTime(QDate(2026, 5, 4), QTime(10, 0)));
    const CpaReplacementRun run = RunCpaReplacement(c(), r, HostDocumentRecalc());
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.counts.documents, 2);
    EXPECT_EQ(run.counts.skipped, 1);
    // Fees 1,000 at 5 %: 50.00, VAT 20 % 10; fees 333.33 at 5 %: 16.6665 -> 16.67, VAT 22 % 3.67 in
    // cents, as the editor works the row out.
    EXPECT_ROWS(document(1), (QStringList{"CONS|20|20|1000|200|1200", "SPESE|E15|0|50|0|50", "CPA5|20|20|50|10|60",
                                         "1100|210|1310", "20|1050|210", "E15|50|0"}));
    // The fee row is not rewritten and keeps its VAT with four decimals, 333.33 × 0.22 = 73.3326.
    // The C.P.A. row is rounded at each step: 16.67 × 0.22 = 3.6674 becomes 3.67, for a total of
    // 20.34.
    EXPECT_ROWS(document(2).mid(0, 2), (QStringList{"DICH|22|22|333.33|73.3326|406.6626", "CPA5|22|22|16.67|3.67|20.34"}));
    // The completed document 3 and the skipped document 4 still carry the old code, so the old
    // service must remain in the table.
    EXPECT_ROWS(db.rows("SELECT Articolo FROM MovimentiMagazzino WHERE Numero IN (3, 4) ORDER BY Numero, NumRiga"),
              (QStringList{"CONS", "CPA", "CONS", "CPA", "CPA"}));
    // The new service: the typed percentage, the old one's codes; the old one a fee.
    EXPECT_ROWS(db.rows("SELECT CodArt, Descrizione, TipoZaru, PctRicalcolo, CodIVAVen, CodUM, CodUMVen FROM Articoli "
                      "WHERE CodArt IN ('CPA', 'CPA5') ORDER BY CodArt"),
              (QStringList{"CPA|Contributo previdenziale C.P.A. 4%|0|4|22|NR|NR", "CPA5|Contributo C.P.A. 5%|2|5|22|NR|NR"}));
    WriteReplacementLog(logs.path(), kCpaLogPrefix, run.log);
    // The prefix includes the date and time of the clock set above, so this also checks the name
    // of the file.
    const QString text = log("AGGTO_CPA.260504_1000");
    for (const char* line : {"        Sostituzione codice CPA CPA con il codice CPA5",
                             "Creazione nuovo codice C.P.A. 'CPA5' in anagrafica servizi...",
                             "Vecchio codice CPA 'CPA' trasformato in 'onorario'.",
                             "Aggiornamento proforma non completate...", "   Aggiornato documento PROF A1 del 02/03/2026",
                             "   Aggiornato documento PROF A2 del 02/03/2026",
                             "   Non aggiornato (più righe C.P.A.) documento PROF A4 del 02/03/2026",
                             "Aggiornati 2 documenti."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();

    // Run again: the new code exists as C.P.A., nothing else to rewrite.
    const CpaReplacementRun again = RunCpaReplacement(c(), r, HostDocumentRecalc());
    ASSERT_TRUE(again.done);
    // An existing new code is accepted when it is already the C.P.A. service, unlike CONS at the
    // start of the test, and it is not created a second time.
    EXPECT_FALSE(again.counts.createsService);
    EXPECT_EQ(again.counts.documents, 0);
}

TEST_P(Replacements, CpaAtFourPercentOnRoundFees) {
    // Fees of 1,000.00 at 4 %: 40.00, at 22 % VAT 8.8, total 48.8.
    c().execute("UPDATE MovimentiMagazzino SET CodIVA = '22', Aliquota = ? WHERE Numero = 1 AND Articolo = 'CPA'",
                {Value(D("22"))});
    // The new row keeps the VAT code of the row it replaces, 22 after the update above, while the
    // same row has 20 in the test before.
    const CpaReplacementRun run = RunCpaReplacement(c(), {"CPA", "RIT4", "C.P.A. 4%", D("4")}, HostDocumentRecalc());
    ASSERT_TRUE(run.done);
    EXPECT_ROWS(db.rows("SELECT TotImp, TotIVA, TotRiga, Totale, Costounitario FROM MovimentiMagazzino WHERE Numero = 1 "
                      "AND Articolo = 'RIT4'"),
              QStringList{"40|8.8|48.8|48.8|40"});
    // 4 % of 333.33 is 13.3332, and the document row stores it in cents as 13.33.
    EXPECT_ROWS(db.rows("SELECT TotImp FROM MovimentiMagazzino WHERE Numero = 2 AND Articolo = 'RIT4'"),
              QStringList{"13.33"});
}

VELMARP_ON_BOTH_ENGINES(CatalogueData);
// The derived fixture is a suite of its own for GoogleTest, so instantiating CatalogueData does
// not cover its tests. It does not run the inherited fixture's tests again either.
VELMARP_ON_BOTH_ENGINES(Replacements);

}  // namespace
}  // namespace velmarp::registries
