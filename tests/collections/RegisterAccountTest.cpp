// The services register's documents-and-collections account over due dates
// and payments written by the collections engine: the grid's rows with the
// opening balance, totals and balance; the collections sheet with its running
// balance; the unpaid instalments chosen for the schedule prints.

#include <gtest/gtest.h>

#include "collections/CollectionsDatabase.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "duedates/DueDateGeneration.h"
#include "payments/PaymentSpreading.h"
#include "register/RegisterAccount.h"
#include "register/RegisterPrints.h"

namespace velmarp::collections {
namespace {

using services::Account;
using services::AccountFilter;
using test::M;

// Checks the account of one client or supplier as the grid, the collections sheet and the
// instalment selection see it, on data made by the collections engine itself. SetUp stores the
// documents, creates their due dates and then spreads a payment, an order that matters because the
// payment needs instalments to land on. The tests build an AccountFilter, load the account and
// compare its lines as short strings, or call a fill function and read back the temporary table it
// wrote. The fixture, with its database, is constructed anew for each test, so a test may alter
// rows by SQL before loading.
class RegisterAccount : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        db.addTerms({"U2", "RD", 2, 0, 30});
        // 1220 on 15 January in two instalments, 700 collected on 20 February;
        // 610 on 10 March; a credit note of 100 on 1 April; a supplier's
        // document under the same code.
        db.storeDocument({1, QDate(2026, 1, 15), "U2", {{"1", "1000", "22"}}});
        // 500 plus 22% gives the 610 that the tests expect for this document.
        db.storeDocument({2, QDate(2026, 3, 10), "RD", {{"1", "500", "22"}}});
        db.storeDocument({3, QDate(2026, 4, 1), "RD", {{"1", "100", "0"}}, "NC"});
        // Same code 000001 as the client's documents, told apart only by the final "F". Its 9000
        // would stand out in the client's totals if the party type were ignored.
        db.storeDocument({4, QDate(2026, 2, 1), "RD", {{"1", "9000", "0"}}, "FATT", "EUR", "1", "000001", "F"});
        EXPECT_EQ(CreaScadenze(db.context(), 1, 0, 1, 1), 0);
        EXPECT_EQ(CreaScadenze(db.context(), 1, 0, 2, 1), 0);
        // The last argument is -1 for the credit note and 1 for the other documents; the account
        // then shows it as -100 under dare, not as 100 under avere.
        EXPECT_EQ(CreaScadenze(db.context(), 1, 0, 3, -1), 0);
        EXPECT_EQ(CreaScadenze(db.context(), 1, 0, 4, 1), 0);
        // The 1220 falls due in two instalments of 610, so 700 pays the first in full and puts 90
        // on the second, leaving 520 open. One payment therefore appears as two INCASSO lines of
        // the same date.
        EXPECT_EQ(RipartisciPagamento(db.context(), 1, 1, M("700"), QDate(2026, 2, 20), 0, 0, QString()), 0);
        // The state is set by hand; with 7 the document stays in the account when exclusion is on
        // and is described as "parz. incassato".
        db.connection().execute(QStringLiteral("UPDATE MovMagTestata SET Stato = 7 WHERE Esercizio = 1 AND Numero = 1"));
    }

    // Without arguments this asks for client 000001 over an unlimited period, with exclusion of
    // fully collected documents on. A null date leaves that end of the period open.
    AccountFilter filter(const QDate& from = {}, const QDate& to = {}, bool exclude = true) {
        return {{QStringLiteral("C"), QStringLiteral("000001")}, exclude, from, to};
    }

    // "kind date dare avere" for each line, the dates as the grid shows them.
    static std::vector<std::string> lines(const Account& a) {
        std::vector<std::string> out;
        // The text comes from dateText and not from a date, because the closing SALDO lines carry
        // the words "Totali" and "Saldo" in that place.
        for (const auto& l : a.lines)
            out.push_back((l.row.tipoInfo + QLatin1Char(' ') + l.dateText + QLatin1Char(' ') +
                           QString::fromStdString(l.row.dare.toString()) + QLatin1Char(' ') +
                           QString::fromStdString(l.row.avere.toString()))
                              .toStdString());
        return out;
    }

    test::CollectionsDatabase db{GetParam()};
};

// An opening SALDO line is expected only when the period has a start and something precedes it. It
// is dated the day before the start, so 1 March gives 28/02/2026, and it keeps dare and avere
// apart instead of netting them.
TEST_P(RegisterAccount, AccountTable) {
    struct Case {
        const char* name;
        AccountFilter filter;
        std::vector<std::string> lines;
        const char* balance;
    };
    // The totals include the opening line, which is why the first two cases close alike: 1220 +
    // 610 - 100 = 1730 dare, less 700 avere, gives 1030. With the period ending in February only
    // document 1 and its collections count, 1220 - 700 = 520.
    const std::vector<Case> cases = {
        {"whole account",
         filter(),
         {"DOC 15/01/2026 1220 0", "INCASSO 20/02/2026 0 610", "INCASSO 20/02/2026 0 90", "DOC 10/03/2026 610 0",
          "DOC 01/04/2026 -100 0", "SALDO Totali 1730 700", "SALDO Saldo 1030 0"},
         "1030"},
        {"opening balance before the period",
         filter(QDate(2026, 3, 1)),
         {"SALDO 28/02/2026 1220 700", "DOC 10/03/2026 610 0", "DOC 01/04/2026 -100 0", "SALDO Totali 1730 700",
          "SALDO Saldo 1030 0"},
         "1030"},
        {"only the end of the period: no opening balance",
         filter({}, QDate(2026, 2, 28)),
         {"DOC 15/01/2026 1220 0", "INCASSO 20/02/2026 0 610", "INCASSO 20/02/2026 0 90", "SALDO Totali 1220 700",
          "SALDO Saldo 520 0"},
         "520"},
        {"a period ending before it starts: the opening balance alone",
         filter(QDate(2026, 3, 1), QDate(2026, 1, 31)),
         {"SALDO 28/02/2026 1220 700", "SALDO Totali 1220 700", "SALDO Saldo 520 0"},
         "520"},
        {"nothing before the period: no opening balance",
         filter(QDate(2026, 1, 1), QDate(2026, 1, 31)),
         {"DOC 15/01/2026 1220 0", "SALDO Totali 1220 0", "SALDO Saldo 1220 0"},
         "1220"},
    };
    for (const Case& c : cases) {
        const Account a = services::LoadAccount(db.connection(), c.filter);
        EXPECT_EQ(lines(a), c.lines) << c.name;
        EXPECT_EQ(a.balance, M(c.balance)) << c.name;
    }
    // The state text and the residual belong to document lines: document 1 has 1220 - 700 = 520
    // left, while the collection after it has an empty state.
    const Account whole = services::LoadAccount(db.connection(), filter());
    EXPECT_EQ(whole.lines[0].statoDes, QStringLiteral("parz. incassato"));
    EXPECT_EQ(whole.lines[0].row.residuo, M("520"));
    EXPECT_EQ(whole.lines[1].statoDes, QString());
    EXPECT_EQ(whole.lines[3].statoDes, QStringLiteral("da incassare"));
}

TEST_P(RegisterAccount, CollectionsNameTheInvoiceTheyAreLinkedTo) {
    // The first payment linked to document 2, the second to an invoice since deleted.
    db.connection().execute(QStringLiteral("UPDATE MovMagTestata SET SerieDoc = 'A' WHERE Esercizio = 1 AND Numero = 2"));
    // Only paid rows are relinked. The 610 on instalment 1 gets the real ID of document 2, and the
    // 90 on instalment 2 gets 999999, an ID that no document is expected to have.
    db.connection().execute(
        QStringLiteral("UPDATE ScadRighe SET Lng1 = CASE WHEN NRata = 1 THEN (SELECT ID FROM MovMagTestata WHERE "
                       "Esercizio = 1 AND Numero = 2) ELSE 999999 END WHERE c_Pagato <> 0"));
    const Account a = services::LoadAccount(db.connection(), filter());
    // Pins the order of the lines first, since the checks below go by index.
    ASSERT_EQ(lines(a)[1], "INCASSO 20/02/2026 0 610");
    // Series A, number 2 and the year of the document make up "A2-2026".
    EXPECT_EQ(a.lines[1].riferimento, QStringLiteral("Fattura A2-2026"));
    // A link to a missing invoice keeps its ID in the row but yields an empty reference; the load
    // must not drop the collection.
    EXPECT_EQ(a.lines[2].row.idFattura, 999999);
    EXPECT_EQ(a.lines[2].riferimento, QString());
    EXPECT_EQ(a.lines[0].riferimento, QString());
}

TEST_P(RegisterAccount, CollectionsAboveDocumentsShowANegativeBalanceUnderAvere) {
    // Each instalment is given 1000 more collected than its amount, which pushes the balance below
    // zero.
    db.connection().execute(QStringLiteral("UPDATE ScadRighe SET c_Pagato = c_Importo + ?, Pagato = Importo"),
                            {Value(M("1000"))});
    const Account a = services::LoadAccount(db.connection(), filter());
    ASSERT_FALSE(a.lines.empty());
    // The expected text is built from the balance itself, so the amount under avere keeps its
    // minus sign and dare is 0.
    EXPECT_EQ(lines(a).back(), "SALDO Saldo 0 " + QString::fromStdString((a.balance).toString()).toStdString());
    EXPECT_LT(a.balance, Money());
}

// The rest of the first document, 520, collected on 20 March.
TEST_P(RegisterAccount, FullyCollectedDocumentsLeaveWithTheirCollectionsAndAPartyWithoutRowsShowsZeros) {
    // 1220 - 700 = 520, exactly what is left, so the document is fully collected on 20 March.
    ASSERT_EQ(RipartisciPagamento(db.context(), 1, 1, M("520"), QDate(2026, 3, 20), 0, 0, QString()), 0);
    // State 10 goes with the completed payment; the filters below then leave the document out
    // unless their period ends before that payment.
    db.connection().execute(QStringLiteral("UPDATE MovMagTestata SET Stato = 10 WHERE Esercizio = 1 AND Numero = 1"));
    EXPECT_EQ(lines(services::LoadAccount(db.connection(), filter())),
              (std::vector<std::string>{"DOC 10/03/2026 610 0", "DOC 01/04/2026 -100 0", "SALDO Totali 510 0",
                                        "SALDO Saldo 510 0"}));
    // With exclusion off there are three documents, three collections (610, 90 and 520) and the
    // two closing lines, eight in all.
    EXPECT_EQ(lines(services::LoadAccount(db.connection(), filter({}, {}, false))).size(), 8u);
    // Paid in the period, the document leaves with its collections before the period and in it.
    EXPECT_EQ(lines(services::LoadAccount(db.connection(), filter(QDate(2026, 3, 1)))),
              (std::vector<std::string>{"DOC 10/03/2026 610 0", "DOC 01/04/2026 -100 0", "SALDO Totali 510 0",
                                        "SALDO Saldo 510 0"}));
    // At the end of February it was still owed: shown, with its opening balance and no collection after the end.
    EXPECT_EQ(lines(services::LoadAccount(db.connection(), filter(QDate(2026, 2, 1), QDate(2026, 2, 28)))),
              (std::vector<std::string>{"SALDO 31/01/2026 1220 0", "INCASSO 20/02/2026 0 610",
                                        "INCASSO 20/02/2026 0 90", "SALDO Totali 1220 700", "SALDO Saldo 520 0"}));

    const Account none =
        services::LoadAccount(db.connection(), {{QStringLiteral("C"), QStringLiteral("999999")}, true, {}, {}});
    // The two closing lines are present even when no rows match, so readers of the last line
    // always find one here.
    EXPECT_EQ(lines(none), (std::vector<std::string>{"SALDO Totali 0 0", "SALDO Saldo 0 0"}));
    EXPECT_EQ(none.balance, Money());
}

TEST_P(RegisterAccount, ASupplierSharingTheCodeHasItsOwnAccount) {
    // The supplier's document of 1 February precedes the start, so it shows only within the
    // opening line, without any amount of the client's.
    const Account supplier =
        services::LoadAccount(db.connection(), {{QStringLiteral("F"), QStringLiteral("000001")}, true, QDate(2026, 3, 1), {}});
    EXPECT_EQ(lines(supplier), (std::vector<std::string>{"SALDO 28/02/2026 9000 0", "SALDO Totali 9000 0",
                                                         "SALDO Saldo 9000 0"}));
}

TEST_P(RegisterAccount, CollectionsSheetStartsFromTheOpeningBalanceAndRunsTheResidual) {
    ASSERT_TRUE(services::FillCollectionsSheet(db.context(), filter(QDate(2026, 2, 1))));
    db.connection().execute(QStringLiteral("INSERT INTO zTEMP_StampaIncassi (IDPC, ID, Des) VALUES ('ALTRO', 1, 'x')"));
    // The second fill must replace this workstation's rows, otherwise they would appear twice, and
    // must leave alone the row just inserted for ALTRO.
    ASSERT_TRUE(services::FillCollectionsSheet(db.context(), filter(QDate(2026, 2, 1))));
    std::vector<std::string> rows;
    db.connection().forEachRow(
        QStringLiteral("SELECT ID, TipoInfo, Data, Dare, Avere, Residuo FROM zTEMP_StampaIncassi "
                       "WHERE IDPC = ? ORDER BY ID"),
        {Value(db.context().workstation)}, [&](const db::RowView& r) {
            rows.push_back(QStringLiteral("%1 %2 %3 %4 %5 %6")
                               .arg(db::IntegerOf(r.value(0)))
                               .arg(db::TextOf(r.value(1)), db::DateTimeOf(r.value(2)).date().toString(Qt::ISODate),
                                    QString::fromStdString(db::MoneyOf(r.value(3)).toString()),
                                    QString::fromStdString(db::MoneyOf(r.value(4)).toString()),
                                    QString::fromStdString(db::MoneyOf(r.value(5)).toString()))
                               .toStdString());
            return true;
        });
    // Residuo runs from line to line as previous + dare - avere: 1220, then 1220 - 610 = 610, 610
    // - 90 = 520, 520 + 610 = 1130 and 1130 - 100 = 1030. The Totali and Saldo lines of the grid
    // are not written to the sheet.
    EXPECT_EQ(rows, (std::vector<std::string>{"1 SALDO 2026-01-31 1220 0 1220", "2 INCASSO 2026-02-20 0 610 610",
                                              "3 INCASSO 2026-02-20 0 90 520", "4 DOC 2026-03-10 610 0 1130",
                                              "5 DOC 2026-04-01 -100 0 1030"}));
    EXPECT_EQ(db.connection().query(QStringLiteral("SELECT COUNT(*) AS N FROM zTEMP_StampaIncassi WHERE IDPC = 'ALTRO'"))
                  .integer(QStringLiteral("N")),
              1);
}

TEST_P(RegisterAccount, InstalmentSelectionTakesTheUnpaidInstalmentsOfTheListedDocuments) {
    // Takes the document IDs from the DOC lines alone, as the collection and SALDO lines of the
    // same account do not stand for documents to select.
    std::vector<long long> documents;
    for (const auto& l : services::LoadAccount(db.connection(), filter()).lines)
        if (l.row.tipoInfo == QLatin1String("DOC")) documents.push_back(l.row.id);
    ASSERT_EQ(documents.size(), 3u);
    ASSERT_TRUE(services::FillInstallmentSelection(db.context(), documents));
    std::vector<std::string> chosen;
    // The selection table is joined to the view by IDRata, so each chosen instalment can be read
    // by document number, instalment number and residual.
    db.connection().forEachRow(
        QStringLiteral("SELECT v.DocNr, v.Rata, v.residuo FROM zTEMP_ScadPrtSel z INNER JOIN _Scad_View v "
                       "ON v.IDRata = z.IDRata WHERE z.IDPC = ? ORDER BY v.DocNr, v.Rata"),
        {Value(db.context().workstation)}, [&](const db::RowView& r) {
            chosen.push_back(QStringLiteral("%1/%2 %3")
                                 .arg(db::IntegerOf(r.value(0)))
                                 .arg(db::IntegerOf(r.value(1)))
                                 .arg(QString::fromStdString(db::MoneyOf(r.value(2)).toString()))
                                 .toStdString());
            return true;
        });
    // Document 1: the first instalment is paid, the second split into a paid 90 and an open 520.
    EXPECT_EQ(chosen.size(), 3u);
    // The credit note's residual is negative and still counts as unpaid. It sorts last, after the
    // open 520 of document 1 and the 610 of document 2.
    EXPECT_EQ(chosen.back(), "3/1 -100");
}

// A TEST_P suite runs only once it is instantiated; this supplies the engines that GetParam()
// hands to the fixture's database.
VELMARP_ON_BOTH_ENGINES(RegisterAccount);

}  // namespace
}  // namespace velmarp::collections
