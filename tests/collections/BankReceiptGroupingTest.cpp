// Grouping of bank receipts: which receipts are grouped, the grouped
// registration and its instalment, the receipts it replaces, and a counter
// that cannot give a number.

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "collections/ScheduleFixture.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "duedates/DueDateGeneration.h"
#include "payments/BankReceiptGrouping.h"
#include "records/OperationResult.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::collections {
namespace {

using test::M;

// Each test gets a newly built fixture with its own ScheduleDatabase for the engine GetParam()
// names. The helpers write receipts that differ in one property and read back what became of them.
class BankReceiptGrouping : public ::testing::TestWithParam<db::Engine> {
protected:
    // Turns grouping on for client 000001 alone; the first test relies on the receipts of 000002
    // staying single.
    void SetUp() override {
        db.connection().execute(QStringLiteral("UPDATE TbClient SET RaggruppaRiba = ? WHERE cmclcodcli = '000001'"),
                                {Value(true)});
    }
    // A receipt of its own document (registration = document number).
    long long receipt(long long numero, const char* client, QDate due, const char* amount,
                      QDate issued = QDate(), const char* bank = "BPM01") {
        const long long id = db.add({numero, 1, due, amount, client, "C", "0", false, false, 0, "RB"});
        // Bank and issue date belong to the instalment, so they are set by its id. Without an
        // issued argument the bound value is an invalid QDate, the case of a receipt with no issue
        // date.
        db.connection().execute(QStringLiteral("UPDATE ScadRighe SET BancaAppoggio = ?, DataEmissione = ? WHERE IDRec = ?"),
                                {Value(bank), Value(issued), Value(id)});
        // Finding the header by Numero alone works because each receipt is given a number of its
        // own. Both totals get the same amount, so the two stay equal even where a test sets
        // another CodVal later.
        db.connection().execute(QStringLiteral("UPDATE Scadenze SET CodBanca = 'CLI1', TotScad = ?, c_TotScad = ? "
                                               "WHERE Numero = ?"),
                                {Value(M(amount)), Value(M(amount)), Value(numero)});
        return id;
    }
    // "settled/IDEffetto" of an instalment.
    std::string state(long long id) {
        db::Recordset rs = db.connection().query(QStringLiteral("SELECT flg1, IDEffetto FROM ScadRighe WHERE IDRec = ?"),
                                                 {Value(id)});
        return std::string(rs.boolean("flg1") ? "settled" : "open") + '/' + std::to_string(rs.integer("IDEffetto"));
    }
    long long headers() {
        return db.connection().query(QStringLiteral("SELECT COUNT(*) AS N FROM Scadenze")).integer("N");
    }

    test::ScheduleDatabase db{GetParam()};
    const QDate due{2026, 7, 31};
};

TEST_P(BankReceiptGrouping, SameKeyReceiptsBecomeOneRegistration) {
    const long long a = receipt(101, "000001", due, "100");
    const long long b = receipt(102, "000001", due, "150", QDate(2026, 6, 15));  // issued on the run's date
    const long long c = receipt(103, "000001", due, "250");
    // Receipts 105 and 106 match each other, so they would form a pair if the client's setting
    // were ignored; 107 would join a, b and c if its issue date did not count. 104 and 108 have no
    // partner on their key.
    const std::vector<long long> apart = {
        receipt(104, "000001", QDate(2026, 8, 31), "70"),                        // other due date
        receipt(105, "000002", due, "80"), receipt(106, "000002", due, "90"),  // client not grouping
        receipt(107, "000001", due, "60", QDate(2026, 6, 1)),                  // issued on another date
        receipt(108, "000001", due, "50", QDate(), "UNIC01"),                  // other bank, alone
    };
    ASSERT_EQ(AccorpaRiba(db.context(), QDate(2026, 6, 15)), 0);

    db::Recordset head = db.connection().query(
        QStringLiteral("SELECT * FROM Scadenze WHERE NumRegMag = 0 ORDER BY Numero"));
    ASSERT_EQ(head.recordCount(), 1);
    const long long idEffetto = head.integer("IDRec");
    EXPECT_EQ(head.text("CodPag"), QStringLiteral("RB"));
    EXPECT_EQ(head.text("Riferimento"), QStringLiteral("FT 101-102-103"));
    EXPECT_EQ(head.money("TotScad"), M("500"));
    EXPECT_EQ(head.text("CodAnag"), QStringLiteral("000001"));
    // An instalment is tied to its header by fiscal year and number together. Its amount must
    // repeat the header's total: 100 + 150 + 250 = 500.
    db::Recordset rata = db.connection().query(
        QStringLiteral("SELECT * FROM ScadRighe WHERE Esercizio = ? AND Numero = ?"),
        {Value(head.integer("Esercizio")), Value(head.integer("Numero"))});
    ASSERT_EQ(rata.recordCount(), 1);
    EXPECT_EQ(rata.integer("NRata"), 1);
    EXPECT_EQ(rata.money("Importo"), M("500"));
    EXPECT_EQ(rata.money("c_Importo"), M("500"));
    EXPECT_EQ(rata.text("Note"), QStringLiteral("Fattura n. 101, Fattura n. 102, Fattura n. 103"));
    EXPECT_EQ(rata.text("BancaAppoggio"), QStringLiteral("BPM01"));
    EXPECT_FALSE(rata.boolean("flg1"));
    // The replaced receipts are not deleted: they are flagged settled and hold the IDRec of the
    // registration that took their place.
    for (long long id : {a, b, c}) EXPECT_EQ(state(id), "settled/" + std::to_string(idEffetto));
    for (long long id : apart) EXPECT_EQ(state(id), "open/0");

    // A second run finds nothing more to group.
    const long long before = headers();
    // The grouped receipt is itself open, with the client, due date and bank of the ones it
    // replaced; a run that turned it into yet another registration would raise the header count.
    ASSERT_EQ(AccorpaRiba(db.context(), QDate(2026, 6, 15)), 0);
    EXPECT_EQ(headers(), before);
}

// Receipts alike but for their currency make one receipt per currency, each
// adding amounts of its own currency: the company's currency named or left
// empty is one currency.
TEST_P(BankReceiptGrouping, ReceiptsOfTwoCurrenciesAreGroupedApart) {
    receipt(101, "000001", due, "100");
    receipt(102, "000001", due, "150");
    receipt(103, "000001", due, "40");
    receipt(104, "000001", due, "60");
    // Receipt 101 keeps its empty currency while 102 names the company's euro, so this pair must
    // still be added up as one currency.
    db.connection().execute(QStringLiteral("UPDATE Scadenze SET CodVal = 'EUR' WHERE Numero = 102"));
    db.connection().execute(QStringLiteral("UPDATE Scadenze SET CodVal = 'USD' WHERE Numero IN (103, 104)"));
    ASSERT_EQ(AccorpaRiba(db.context(), QDate(2026, 6, 15)), 0);

    std::vector<std::string> grouped;
    db.connection().forEachRow(QStringLiteral("SELECT s.Riferimento, s.CodVal, r.Importo FROM Scadenze s JOIN ScadRighe r "
                                              "ON r.Esercizio = s.Esercizio AND r.Numero = s.Numero "
                                              "WHERE s.NumRegMag = 0 ORDER BY s.Riferimento"),
                               {}, [&](const db::RowView& v) {
                                   // One text per group: reference, currency and amount. An empty
                                   // currency leaves two spaces in a row, which the expected text
                                   // contains.
                                   grouped.push_back((db::TextOf(v.value(0)) + ' ' + db::TextOf(v.value(1)) + ' ' +
                                                      db::MoneyOf(v.value(2)).toItalian(2))
                                                         .toStdString());
                                   return true;
                               });
    // 100 + 150 in euro; 40 + 60 in dollars.
    EXPECT_EQ(grouped, (std::vector<std::string>{"FT 101-102  250,00", "FT 103-104 USD 100,00"}));
}

TEST_P(BankReceiptGrouping, ACounterWithoutNumbersGroupsNothing) {
    const long long a = receipt(101, "000001", due, "100");
    const long long b = receipt(102, "000001", due, "150");
    // The counter has handed out its last number.
    long long last = 0;
    // One number is taken first so that the SCAD counter has a stored value; the query below then
    // overwrites last with what the table holds.
    ASSERT_EQ(documents::RunOperationForResult(db.connection(), QStringLiteral("Contatore"),
                                               [&] { last = TakeRegistrationNumber(db.context(), 1); }),
              0);
    last = db.connection()
               .query(QStringLiteral("SELECT MAX(CTUltimoNumero) AS N FROM Contatori WHERE CTQuale = 'SCAD'"))
               .integer("N");
    // Both branches refuse a stored counter above last: if the table holds 5, writing 6 fails. The
    // CHECK can be added to the filled table because the present SCAD rows do not exceed their own
    // maximum.
    if (GetParam() == db::Engine::SQLite)
        db.connection().execute(QStringLiteral("CREATE TRIGGER NoMoreNumbers BEFORE UPDATE ON Contatori WHEN "
                                               "NEW.CTUltimoNumero > %1 BEGIN SELECT RAISE(ABORT, 'no more numbers'); END")
                                    .arg(last));
    else
        db.connection().execute(
            QStringLiteral("ALTER TABLE Contatori ADD CONSTRAINT NoMoreNumbers CHECK (CTQuale <> 'SCAD' OR CTUltimoNumero <= %1)").arg(last));
    const long long before = headers();
    // The failed run must show exactly one message, answered here with Ok, and leave neither a new
    // header nor a receipt linked to one.
    test::ScriptedPrompter prompts;
    prompts.answer(PromptAnswer::Ok);
    EXPECT_NE(AccorpaRiba(db.context(), QDate(2026, 6, 15)), 0);
    EXPECT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(headers(), before);
    EXPECT_EQ(state(a), "open/0");
    EXPECT_EQ(state(b), "open/0");
}

TEST_P(BankReceiptGrouping, TwoWorkstationsAtOnceGroupEachReceiptOnce) {
    const std::vector<long long> receipts = {receipt(101, "000001", due, "100"), receipt(102, "000001", due, "150"),
                                             receipt(103, "000001", QDate(2026, 8, 31), "70"),
                                             receipt(104, "000001", QDate(2026, 8, 31), "30")};
    // Each thread needs its own connection to the shared database. These owners outlive the
    // threads, so the raw pointers taken below stay valid.
    std::unique_ptr<db::Connection> first = db.database().openAnother(), second = db.database().openAnother();
    int answers[2] = {-1, -1};
    std::vector<std::thread> workstations;
    db::Connection* connections[2] = {first.get(), second.get()};
    // w is captured by value because the loop changes it while the threads run. Each thread writes
    // its own element of answers, so the array needs no lock, and join() comes before it is read.
    for (int w = 0; w < 2; ++w)
        workstations.emplace_back([&, w] {
            connections[w]->setCatalogue(db.connection().catalogue());
            const documents::DocumentContext context{*connections[w], QStringLiteral("utente%1").arg(w),
                                                     QStringLiteral("PC%1").arg(w)};
            answers[w] = AccorpaRiba(context, QDate(2026, 6, 15));
        });
    for (std::thread& t : workstations) t.join();
    EXPECT_EQ(answers[0], 0);
    EXPECT_EQ(answers[1], 0);
    db::Recordset groups = db.connection().query(
        QStringLiteral("SELECT IDRec, Numero FROM Scadenze WHERE NumRegMag = 0 ORDER BY Numero"));
    ASSERT_EQ(groups.recordCount(), 2);  // one per due date, numbers distinct by the key
    std::set<long long> effects;
    for (long long id : receipts) {
        const std::string s = state(id);
        EXPECT_EQ(s.substr(0, 8), "settled/");
        // The prefix "settled/" is eight characters long, so the text from index 8 is the
        // IDEffetto number. Four receipts with two distinct numbers match the two due dates.
        effects.insert(std::stoll(s.substr(8)));
    }
    EXPECT_EQ(effects.size(), 2u);
}

VELMARP_ON_BOTH_ENGINES(BankReceiptGrouping);

}  // namespace
}  // namespace velmarp::collections
