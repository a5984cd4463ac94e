// The withholding entries' F24 preparation and registration, and the rows of
// the certificates and self-certifications with their numbers, amounts worked
// out by hand, on both engines.

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <thread>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include "calc/StoredDocumentCalc.h"
#include "call/cReport.h"
#include "collections/CollectionsDatabase.h"
#include "dialogs/ModalRunner.h"
#include "support/PdfText.h"
#include "support/TestHost.h"
#include "windows/frmPrint.h"
#include "counters/DocumentCounters.h"
#include "duedates/DueDateGeneration.h"
#include "payments/PaymentSpreading.h"
#include "db/Connection.h"
#include "db/Recordset.h"
#include "lookups/WithholdingCodes.h"
#include "support/ScriptedPrompter.h"
#include "withholding/WithholdingCertificates.h"
#include "withholding/WithholdingPayments.h"

namespace velmarp::collections {
namespace {

using test::M;

// One row of Ritenute as a test writes it, amounts as text that M() parses. It is an aggregate, so
// a test lists the members in order and may leave out the last two, which then count as zero.
struct EntryRow {
    const char* payee;
    const char* causal;
    QDate paid;
    // Stored as NULL when negative, which is a different case from a stored 0: both count as open
    // for the preparation. 5 is what the preparation writes, 9 what the registration writes.
    int state;           // -1: none
    // A default QDate is invalid and goes in as NULL, so an entry not yet prepared is written with
    // {} here.
    QDate paymentDate;   // DataVers
    // Joins the entry to the movement that addMovement stores under the same number. An entry
    // without such a movement prints an empty document number.
    long long numReg;
    const char* subject;
    const char* notSubject;
    const char* tax;
    const char* inps = "0";
    const char* inail = "0";
};

// Runs every test once per database engine, the engine being the test parameter. The helpers write
// and read the tables directly with SQL, so that the functions under test are checked against the
// stored data and not against their own readers.
class Withholding : public ::testing::TestWithParam<db::Engine> {
protected:
    // Every helper writes and reads fiscal year 1, so the context has to work in the same year or
    // the functions would find neither entries nor counter.
    Withholding() : db(GetParam()) { db.context().currentFiscalYear = 1; }

    db::Connection& c() { return db.connection(); }

    // Stores the entry as given, without calculating: the rate is fixed at 20 and the tax goes
    // both to IRPEF_Tot and to TotRitenuta. The caller has to give a tax that fits the subject
    // amount, such as 246.91 for 1234.56.
    void addEntry(const EntryRow& e) {
        c().execute(QStringLiteral("INSERT INTO Ritenute (Esercizio, NumReg, CodAnag, CodCau, Causale, DataPag, DataVers, "
                                   "Stato, ImpSoggetto, ImpNonSoggetto, IRPEF_Rit, IRPEF_Tot, INPS_ACarico, "
                                   "INAIL_ACarico, TotRitenuta) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {Value(e.numReg), Value(e.payee), Value(e.causal),
                     Value(QStringLiteral("Causale %1").arg(QLatin1String(e.causal))), Value(e.paid),
                     e.paymentDate.isValid() ? Value(e.paymentDate) : Value(), e.state < 0 ? Value() : Value(e.state),
                     Value(M(e.subject)), Value(M(e.notSubject)), Value(test::D("20")), Value(M(e.tax)),
                     Value(M(e.inps)), Value(M(e.inail)), Value(M(e.tax))});
    }
    void addMovement(long long numReg, const char* series, long long number, const QDate& date) {
        c().execute(QStringLiteral("INSERT INTO MovCoTestata (MCDEsercizio, MCNumero, MCSerDocum, MCNumDocum, MCDatDocum) "
                                   "VALUES (1, ?, ?, ?, ?)"),
                    {Value(numReg), Value(series), Value(number), Value(date)});
    }
    // "payee causal state yyyy-MM-dd details" of every entry, by numReg.
    std::vector<std::string> entries() {
        // A NULL state shows as "-" and so differs from "0". A missing date or missing details
        // give empty text, and trimming takes off the blanks they leave: an untouched entry reads
        // "000002 M 0".
        std::vector<std::string> out;
        db::Recordset rs = c().query(QStringLiteral("SELECT CodAnag, CodCau, Stato, DataVers, Estremi FROM Ritenute "
                                                    "ORDER BY NumReg, ID"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out.push_back(QStringLiteral("%1 %2 %3 %4 %5")
                              .arg(rs.text("CodAnag"), rs.text("CodCau"),
                                   rs.value("Stato").isNull() ? QStringLiteral("-") : rs.text("Stato"),
                                   rs.dateTime("DataVers").date().toString(Qt::ISODate), rs.text("Estremi"))
                              .trimmed()
                              .toStdString());
        return out;
    }
    // The number the next certificate will take, or -1 when the counter has no row yet. Despite
    // its column name the value is not the last number used: from 7, a definitive print of two
    // certificates takes 7 and 8 and leaves 9.
    long long counter() {
        db::Recordset rs = c().query(QStringLiteral("SELECT CTUltimoNumero FROM Contatori WHERE CTEsercizio = 1 "
                                                    "AND CTQuale = 'CE'"));
        return rs.isEmpty() ? -1 : rs.integer(QStringLiteral("CTUltimoNumero"));
    }
    // Inserts the row instead of updating it, so it belongs at the start of a test, before a print
    // has created the counter by itself.
    void setCounter(long long next) {
        c().execute(QStringLiteral("INSERT INTO Contatori (CTEsercizio, CTQuale, CTUltimoNumero) VALUES (1, 'CE', ?)"),
                    {Value(next)});
    }
    // The work rows of a workstation, one text each, by ID.
    std::vector<std::string> workRows(const QString& table, const QStringList& columns, const QString& idpc = "PC1") {
        // Joins the columns with "|" in the order asked for. The column names pass through the
        // dialect's quoting, as one of them has an accented letter, while the table name goes into
        // the statement as it is.
        std::vector<std::string> out;
        db::Recordset rs = c().query(QStringLiteral("SELECT %1 FROM %2 WHERE IDPC = ? ORDER BY ID")
                                         .arg(c().dialect().identifiers(columns), table),
                                     {Value(idpc)});
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QStringList parts;
            // Values are read by position, so the order of the text follows the caller's list and
            // no name has to be looked up again.
            for (int i = 0; i < columns.size(); ++i) parts << rs.value(i).toText();
            out.push_back(parts.join(QLatin1Char('|')).toStdString());
        }
        return out;
    }
    // Does what a print does to the database, without the report: the work table is made first,
    // outside the transaction, then rows and counter change together and are committed. The
    // default format gives the amounts as "1.000,00", the form the expected rows use.
    std::vector<long long> fill(const CertificateRun& run, const QString& format = QStringLiteral("#,0.00")) {
        CertificateSettings settings{db.context(), format};
        EXPECT_TRUE(CreaTabelleAppoggio(c(), run.kind));
        db::Transaction t = c().transaction();
        std::vector<long long> numbers = FillCertificateRows(settings, run);
        t.commit();
        return numbers;
    }

    // The document's due dates on direct remittance, paid in full on its own
    // date: the client withholds when it pays.
    void paidOnItsDate(long long numero) {
        // The payment code has to be in place before the due dates are generated, since they are
        // made from the document as stored.
        c().execute(QStringLiteral("UPDATE MovMagTestata SET CodPag = 'RD' WHERE Esercizio = 1 AND Numero = ?"),
                    {Value(numero)});
        // Zero is the success result, here and for the payment below. A failed assertion leaves
        // only this helper, and the calling test goes on.
        ASSERT_EQ(CreaScadenze(db.context(), 1, 0, numero, 1), 0);
        // The amount to pay is read back from the generated due date instead of being worked out
        // here, so it is whatever the client still owes after withholding.
        const db::Recordset doc = c().query(
            QStringLiteral("SELECT s.c_TotScad, m.DataDoc FROM Scadenze s INNER JOIN MovMagTestata m ON "
                           "m.Esercizio = s.Esercizio AND m.Numero = s.NumRegMag WHERE s.Esercizio = 1 AND s.NumRegMag = ?"),
            {Value(numero)});
        ASSERT_EQ(RipartisciPagamento(db.context(), 1, numero, doc.money(QStringLiteral("c_TotScad")),
                                      doc.dateTime(QStringLiteral("DataDoc")).date(), 0, 0, QString()),
                  0);
    }

    test::CollectionsDatabase db;
    // Plays the user: answer() queues the replies to the messages in order, and asked() keeps the
    // messages shown, so a test can check both their text and how many there were.
    test::ScriptedPrompter prompter;
};

// One entry for each side of the choice: open as 0 and open as NULL, on the first and last day of
// the period, which both belong to it; already prepared; already registered; and open, but paid
// one day after the end. Only the first two may move.
TEST_P(Withholding, PreparationMovesOnlyOpenEntriesOfThePeriod) {
    addEntry({"000001", "A", QDate(2026, 3, 1), 0, {}, 1, "100", "0", "20"});
    addEntry({"000001", "A", QDate(2026, 3, 31), -1, {}, 2, "100", "0", "20"});
    addEntry({"000002", "A", QDate(2026, 3, 15), 5, QDate(2026, 3, 16), 3, "100", "0", "20"});
    addEntry({"000002", "M", QDate(2026, 3, 20), 9, QDate(2026, 2, 16), 4, "100", "0", "20"});
    addEntry({"000002", "M", QDate(2026, 4, 1), 0, {}, 5, "100", "0", "20"});
    const std::vector<std::string> before = entries();

    // One reply for each of the three calls below, as each ends with one message, even when it
    // finds no entry.
    prompter.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    // Provisional: counts, changes nothing.
    EXPECT_EQ(PrepareWithholdingPayment(c(), QDate(2026, 3, 1), QDate(2026, 3, 31), QDate(2026, 4, 16), false), 2);
    EXPECT_EQ(entries(), before);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text,
              QStringLiteral("Elaborazione provvisoria: 2 ritenute da preparare per il versamento del 16/04/2026."));

    // The definitive run moves the two open entries to state 5 with the new payment date. The
    // entry already prepared keeps 16 March and the registered one 16 February, although both were
    // paid within the period.
    EXPECT_EQ(PrepareWithholdingPayment(c(), QDate(2026, 3, 1), QDate(2026, 3, 31), QDate(2026, 4, 16), true), 2);
    EXPECT_EQ(entries(), (std::vector<std::string>{"000001 A 5 2026-04-16", "000001 A 5 2026-04-16",
                                                   "000002 A 5 2026-03-16", "000002 M 9 2026-02-16",
                                                   "000002 M 0"}));
    EXPECT_EQ(prompter.asked().back().text, QStringLiteral("Ritenute preparate per il versamento del 16/04/2026: 2."));

    // Nothing left to prepare in the period.
    EXPECT_EQ(PrepareWithholdingPayment(c(), QDate(2026, 3, 1), QDate(2026, 3, 31), QDate(2026, 4, 16), true), 0);
    EXPECT_EQ(prompter.asked().back().text,
              QStringLiteral("Nessuna ritenuta da preparare con data pagamento dal 01/03/2026 al 31/03/2026."));
}

// An entry is registered only if it is in state 5 and has exactly the payment date given. Each of
// the other three entries fails one condition: a date one day later, state 0, and state 9 with
// details of its own.
TEST_P(Withholding, RegistrationMovesPreparedEntriesOfThatDateOnly) {
    addEntry({"000001", "A", QDate(2026, 3, 1), 5, QDate(2026, 4, 16), 1, "100", "0", "20"});
    addEntry({"000001", "M", QDate(2026, 3, 2), 5, QDate(2026, 4, 17), 2, "100", "0", "20"});
    addEntry({"000002", "A", QDate(2026, 3, 3), 0, QDate(2026, 4, 16), 3, "100", "0", "20"});
    addEntry({"000002", "M", QDate(2026, 3, 4), 9, QDate(2026, 4, 16), 4, "100", "0", "20"});
    // Details from an earlier registration, which have to survive: they would be overwritten if
    // the update looked at the date alone.
    c().execute(QStringLiteral("UPDATE Ritenute SET Estremi = 'vecchio' WHERE NumReg = 4"));
    prompter.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);

    // The details carry an apostrophe, which has to reach the column unchanged and not end the
    // text within the statement.
    EXPECT_EQ(RegisterWithholdingPayment(c(), QDate(2026, 4, 16), QStringLiteral("F24 n. 12 Banca d'Italia")), 1);
    EXPECT_EQ(entries(), (std::vector<std::string>{"000001 A 9 2026-04-16 F24 n. 12 Banca d'Italia",
                                                   "000001 M 5 2026-04-17", "000002 A 0 2026-04-16",
                                                   "000002 M 9 2026-04-16 vecchio"}));
    EXPECT_EQ(prompter.asked().back().text, QStringLiteral("Aggiornamento eseguito con successo!"));

    const std::vector<std::string> after = entries();
    // The first call left its entry in state 9, so a second one for the same date finds none
    // prepared, and the new details are not written anywhere.
    EXPECT_EQ(RegisterWithholdingPayment(c(), QDate(2026, 4, 16), QStringLiteral("di nuovo")), 0);
    EXPECT_EQ(entries(), after);
    EXPECT_EQ(prompter.asked().back().text,
              QStringLiteral("Nessuna ritenuta in stato 'preparato' con la data di versamento indicata."));
}

// The run most payee tests share. The two dates choose the entries, while the three texts are what
// the certificate prints; they are set separately and have to be kept in step by hand. The end on
// 31 May leaves out the entry paid on 1 June.
CertificateRun PayeeRun(bool definitive) {
    CertificateRun run;
    run.kind = CertificateKind::Payees;
    run.definitive = definitive;
    run.from = QDate(2026, 1, 1);
    run.to = QDate(2026, 5, 31);
    run.fromText = QStringLiteral("01/01/2026");
    run.toText = QStringLiteral("31/05/2026");
    run.certificateDate = QStringLiteral("15/06/2026");
    return run;
}

// Entries of two payees: 000001 with causals A (two documents, one with a
// series) and M (no accounting movement), 000002 with A; one entry of
// 000001 paid after the period.
class PayeeCertificates : public Withholding {
protected:
    // Entries 3 and 5 get no movement on purpose, so their document number is empty. Movement 2
    // has the series "A", which makes its number print as "102/A".
    void SetUp() override {
        addMovement(1, "", 101, QDate(2026, 3, 1));
        addMovement(2, "A", 102, QDate(2026, 3, 5));
        addMovement(4, "", 7, QDate(2026, 2, 20));
        // Entered out of order: the certificate follows payee, causal and document.
        addEntry({"000002", "A", QDate(2026, 3, 15), 9, QDate(2026, 4, 16), 4, "1234.56", "0", "246.91", "0", "12.34"});
        addEntry({"000001", "M", QDate(2026, 4, 2), 0, {}, 3, "300", "0", "60"});
        addEntry({"000001", "A", QDate(2026, 3, 20), 5, QDate(2026, 4, 16), 2, "500", "0", "100", "40"});
        addEntry({"000001", "A", QDate(2026, 3, 10), 0, {}, 1, "1000", "50", "200"});
        addEntry({"000001", "A", QDate(2026, 6, 1), 0, {}, 5, "999", "0", "199.80"});
    }
    // After the document number come the six amounts of the row itself and its net, then the
    // running totals of the same columns without the rate.
    std::vector<std::string> rows(const QString& idpc = "PC1") {
        return workRows(kCertificatesTable,
                        {"NumCert", "CodAnag", "Causale", "NumDoc", "fmtImpSoggetto", "fmtImpNonSoggetto",
                         "fmtIRPEF_Rit", "fmtIRPEF_Tot", "fmtINPS_ACarico", "fmtINAIL_ACarico", "fmtNetto",
                         "fmtTotImpSogg", "fmtTotImpNoSogg", "fmtTotIRPEF", "fmtTotINPS", "fmtTotINAIL", "fmtTotNetto"},
                        idpc);
    }
    // The rows the entries give, certificates numbered from `first`.
    static std::vector<std::string> expected(long long first) {
        const std::string a = std::to_string(first), b = std::to_string(first + 1);
        return {a + "|000001|A|101|1.000,00|50,00|20,00|200,00|0,00|0,00|850,00|1.000,00|50,00|200,00|0,00|0,00|850,00",
                a + "|000001|A|102/A|500,00|0,00|20,00|100,00|40,00|0,00|400,00|1.500,00|50,00|300,00|40,00|0,00|1.250,00",
                a + "|000001|M||300,00|0,00|20,00|60,00|0,00|0,00|240,00|300,00|0,00|60,00|0,00|0,00|240,00",
                b + "|000002|A|7|1.234,56|0,00|20,00|246,91|0,00|12,34|987,65|1.234,56|0,00|246,91|0,00|12,34|987,65"};
    }
};

// Three groups of payee and causal, but two payees and so two numbers. The counter stays at 7
// through the provisional runs, goes to 9 with the first definitive one and to 11 with the second,
// which takes new numbers for the same entries.
TEST_P(PayeeCertificates, OneNumberPerPayeeAndTotalsRestartAtTheCausal) {
    setCounter(7);
    EXPECT_EQ(fill(PayeeRun(false)), (std::vector<long long>{7, 8}));
    EXPECT_EQ(rows(), expected(7));
    EXPECT_EQ(counter(), 7);
    // A second provisional print gives the same numbers; the definitive one takes them.
    EXPECT_EQ(fill(PayeeRun(false)), (std::vector<long long>{7, 8}));
    EXPECT_EQ(fill(PayeeRun(true)), (std::vector<long long>{7, 8}));
    EXPECT_EQ(rows(), expected(7));
    EXPECT_EQ(counter(), 9);
    EXPECT_EQ(fill(PayeeRun(true)), (std::vector<long long>{9, 10}));
    EXPECT_EQ(counter(), 11);
}

// A period typed up to 31/12/9999, as an office types "every date", takes
// every entry from its start: the June entry too, for the certificates and the
// F24 preparation alike.
TEST_P(PayeeCertificates, APeriodThroughTheCalendarsLastDayTakesEveryEntryFromItsStart) {
    CertificateRun run = PayeeRun(false);
    // The day after this one falls in the year 10000, so a period compared as "before the
    // following day" has no four-digit date to use. The test holds the code to accepting this end
    // all the same.
    run.to = QDate(9999, 12, 31);
    EXPECT_EQ(fill(run), (std::vector<long long>{1, 2}));
    const std::vector<std::string> got = rows();
    // The four rows of the usual period and the entry of 1 June.
    ASSERT_EQ(got.size(), 5u);
    // A match at position 0 means that the row starts with this text. It stops at the net, 999
    // less 199.80, because the running totals after it depend on where the row stands among those
    // of causal A, which this test leaves open.
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const std::string& row) {
        return row.rfind("1|000001|A||999,00|0,00|20,00|199,80|0,00|0,00|799,20|", 0) == 0;
    }));
    prompter.answer(PromptAnswer::Ok);
    // Of the five entries three are open: numbers 1, 3 and 5. The one in state 5 and the one in
    // state 9 do not count, however wide the period is.
    EXPECT_EQ(PrepareWithholdingPayment(c(), QDate(2026, 1, 1), QDate(9999, 12, 31), QDate(2026, 7, 16), false), 3);
}

// No setCounter() here: the definitive run has to create the row itself, give out 1 and 2 and
// leave 3 for the next print.
TEST_P(PayeeCertificates, MissingCounterStartsTheSeriesAtOne) {
    EXPECT_EQ(fill(PayeeRun(true)), (std::vector<long long>{1, 2}));
    EXPECT_EQ(rows(), expected(1));
    EXPECT_EQ(counter(), 3);
}

TEST_P(PayeeCertificates, OtherWorkstationsRowsStayAndOwnRowsAreReplaced) {
    // The table has to exist before the rows below can be planted. fill() asks for it again, and
    // that second call must keep what the table holds.
    ASSERT_TRUE(CreaTabelleAppoggio(c(), CertificateKind::Payees));
    // Both rows have ID 1, so an ID is unique only within its workstation, and deleting or reading
    // by ID alone would mix the two.
    c().execute(QStringLiteral("INSERT INTO zTEMP_Certificazioni (IDPC, ID, NumCert, CodAnag) VALUES "
                               "('PC2', 1, 99, 'ALTRO'), ('PC1', 1, 98, 'VECCHIO')"));
    // Filled twice so that the rows of a previous print are put to the test as well as the planted
    // one: if they were added to, rows() would give eight and not four.
    fill(PayeeRun(false));
    fill(PayeeRun(false));
    EXPECT_EQ(rows(), expected(1));
    EXPECT_EQ(workRows(kCertificatesTable, {"NumCert", "CodAnag"}, "PC2"), (std::vector<std::string>{"99|ALTRO"}));
}

TEST_P(PayeeCertificates, RolledBackPrintGivesItsNumbersBack) {
    setCounter(4);
    // Made outside the transaction, so that the table is still there to be read after the
    // rollback.
    ASSERT_TRUE(CreaTabelleAppoggio(c(), CertificateKind::Payees));
    {
        // Leaving the block without a commit rolls back, which has to undo the work rows and the
        // step of the counter together. Numbers 4 and 5 were given out inside and are free again
        // afterwards.
        db::Transaction t = c().transaction();
        CertificateSettings settings{db.context()};
        EXPECT_EQ(FillCertificateRows(settings, PayeeRun(true)), (std::vector<long long>{4, 5}));
    }
    EXPECT_EQ(counter(), 4);
    EXPECT_TRUE(rows().empty());
}

// Fee documents of two clients in 2026 with the withholding code "RA".
class ClientCertificates : public Withholding {
protected:
    void SetUp() override {
        // The withholding code's description and its rate of 20. The column dbl3 is left out, and
        // the tests that need a code sparing part of the fee set it themselves.
        c().execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, str1, sng1) VALUES ('RI', 'RA', 'Lavoro autonomo', ?)"),
                    {Value(test::D("20"))});
        c().execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclindirizzo, cmclcap, cmclcitta, "
                                   "cmclcodprov, cmclpiva, cmclcfiscale) VALUES "
                                   "('000001', 'Alfa S.r.l.', 'Via Po, 1', '10100', 'Torino', 'TO', '01234567890', ''), "
                                   "('000002', 'Beta S.p.A.', 'Via Tevere, 2', '00100', 'Roma', 'RM', '09876543210', "
                                   "'09876543210')"));
        // 000001: 1000 taxed (200 withheld) and 200 not; 333.33 (66.67, the half cent up); a credit note of 100.
        db.storeDocument({1, QDate(2026, 2, 10), "", {{"1", "1000", "22", "20"}, {"1", "200", "22", "0"}}});
        db.storeDocument({2, QDate(2026, 3, 10), "", {{"1", "333.33", "22", "20"}}});
        db.storeDocument({3, QDate(2026, 4, 1), "", {{"1", "100", "22", "20"}}, "NC"});
        test::StoredDoc second{4, QDate(2026, 3, 1), "", {{"1", "500", "22", "20"}}};
        second.party = "000002";
        db.storeDocument(second);
        // Dated one day after the end of the usual period, so it counts only in the test that
        // extends the period.
        test::StoredDoc late{5, QDate(2026, 7, 1), "", {{"1", "50", "22", "20"}}};
        late.party = "000002";
        db.storeDocument(late);
        // Document 3, the credit note, gets no payment and still counts on the certificate, where
        // it lowers the amounts.
        for (long long numero : {1, 2, 4, 5}) paidOnItsDate(numero);
    }
    // The run is left as provisional, so the numbers start from the same value at each fill. Empty
    // texts for the clients stand for no limit.
    CertificateRun run(const QString& from, const QString& to) {
        CertificateRun r;
        r.kind = CertificateKind::Clients;
        r.from = QDate(2026, 1, 1);
        r.to = QDate(2026, 6, 30);
        r.clientFrom = from;
        r.clientTo = to;
        return r;
    }
    // The causal column belongs to the payees' entries and stays empty here, which is the "||"
    // after the description in the expected rows.
    std::vector<std::string> rows() {
        return workRows(kSelfCertificatesTable,
                        {"NumCert", "TipoControparte", "Contropartita", "Ragsoc", "Località", "PIva", "CodRit",
                         "Causale", "Descrizione", "fmtImpSoggetto", "fmtImpNonSoggetto", "fmtIRPEF_Rit",
                         "fmtIRPEF_Tot", "fmtINPS_ACarico", "fmtINAIL_ACarico", "fmtNetto", "fmtTotImpSogg",
                         "fmtTotIRPEF", "fmtTotNetto"});
    }
};

TEST_P(ClientCertificates, ClientRangeAppliesOnlyWhenBothEndsAreFilled) {
    // The credit note is taken off: 1000 + 333.33 - 100 = 1.233,33 subject and 200 + 66.67 - 20 =
    // 246,67 withheld, which leaves 986,66.
    const std::string first = "C|000001|Alfa S.r.l.|Torino|01234567890|RA|Lavoro autonomo||1.233,33|0,00|20,00|246,67|"
                              "0,00|0,00|986,66|1.233,33|246,67|986,66";
    const std::string second = "C|000002|Beta S.p.A.|Roma|09876543210|RA|Lavoro autonomo||500,00|0,00|20,00|100,00|"
                               "0,00|0,00|400,00|500,00|100,00|400,00";
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        std::vector<std::string> expected;
    } cases[] = {
        {"both filled", "000001", "000001", {"1|" + first}},
        {"only the first", "000002", "", {"1|" + first, "2|" + second}},
        {"none", "", "", {"1|" + first, "2|" + second}},
        {"the second alone", "000002", "000002", {"1|" + second}},
    };
    for (const Case& k : cases) {
        // Each case replaces the rows of the one before and starts again from number 1, which is
        // why the second client alone has number 1 and not 2.
        fill(run(QString::fromLatin1(k.from), QString::fromLatin1(k.to)));
        EXPECT_EQ(rows(), k.expected) << k.what;
    }
    // The provisional fills have created the missing counter, since it would read -1 otherwise,
    // but have not moved it on.
    EXPECT_EQ(counter(), 1);
}

TEST_P(ClientCertificates, APeriodThroughTheCalendarsLastDayTakesTheLaterDocumentsToo) {
    CertificateRun through = run(QString(), QString());
    through.to = QDate(9999, 12, 31);
    fill(through);
    const std::vector<std::string> got = rows();
    ASSERT_EQ(got.size(), 2u);
    // The July document joins the one of March in a single row: 500 + 50 subject and 100 + 10
    // withheld. The first client has no later document and keeps its row.
    EXPECT_EQ(got[1], "2|C|000002|Beta S.p.A.|Roma|09876543210|RA|Lavoro autonomo||550,00|0,00|20,00|110,00|0,00|0,00|"
                      "440,00|550,00|110,00|440,00");
}

// Two invoices of 100.03 withholding 20 %: each row withholds 20.006, each
// document 20.01. The certificate counts each document's withholding to the
// cent: 40.02 withheld, 160.04 net, as the documents' own totals say. An
// invoice of three fees of 166.67 withholds 33.334 on each row and 100.00 in
// all (20 % of 500.01), not three times 33.33.
TEST_P(ClientCertificates, EachDocumentsWithholdingCountsRoundedToTheCent) {
    c().execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclcitta) VALUES ('000003', 'Gamma', 'Pavia')"));
    for (long long numero : {6, 7}) {
        // The document's number serves as the day in May too, so the two invoices have different
        // dates.
        test::StoredDoc doc{numero, QDate(2026, 5, int(numero)), "", {{"1", "100.03", "22", "20"}}};
        doc.party = "000003";
        db.storeDocument(doc);
        paidOnItsDate(numero);
    }
    // Checks the documents' own headers first, so that a wrong certificate can be told from
    // wrongly stored documents. Applying 20 % to the sum of 200.06 would give 40.01, one cent
    // short of the two headers.
    EXPECT_EQ(c().query(QStringLiteral("SELECT SUM(c_TotRit) AS r FROM MovMagTestata WHERE Contropartita = '000003'"))
                  .money(QStringLiteral("r")),
              test::M("40.02"));
    fill(run(QStringLiteral("000003"), QStringLiteral("000003")));
    EXPECT_EQ(rows(), std::vector<std::string>{"1|C|000003|Gamma|Pavia||RA|Lavoro autonomo||200,06|0,00|20,00|40,02|"
                                               "0,00|0,00|160,04|200,06|40,02|160,04"});

    c().execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclcitta) VALUES ('000004', 'Delta', 'Lodi')"));
    // The opposite case: here the rounding belongs to the document and not to the row. Three times
    // 33.334 is 100.002, so 100.00, while rounding each row first would give 99.99.
    test::StoredDoc three{8, QDate(2026, 5, 20), "", {{"1", "166.67", "22", "20"}, {"1", "166.67", "22", "20"},
                                                     {"1", "166.67", "22", "20"}}};
    three.party = "000004";
    db.storeDocument(three);
    paidOnItsDate(8);
    EXPECT_EQ(c().query(QStringLiteral("SELECT c_TotRit FROM MovMagTestata WHERE Numero = 8")).money(QStringLiteral("c_TotRit")),
              test::M("100"));
    fill(run(QStringLiteral("000004"), QStringLiteral("000004")));
    EXPECT_EQ(rows(), std::vector<std::string>{"1|C|000004|Delta|Lodi||RA|Lavoro autonomo||500,01|0,00|20,00|100,00|"
                                               "0,00|0,00|400,01|500,01|100,00|400,01"});
}

// A document with two codes splits each code's fee as its rows withheld,
// whatever the codes say today, the codes' subject parts adding up to the
// header's to the cent. "RB" spares half the fee: three fees of 33,33
// withhold 3,333 each, 9,999 in all, over 20 % 49,995; the header counts
// 99,99 less 50,00 spared, 49,99, and so does the certificate. A credit note
// of 100,00 by each code gives the same split, negative.
TEST_P(ClientCertificates, SeveralCodesSplitAsTheRowsWithheld) {
    // dbl3 is the percentage of the fee that is spared from withholding: with 50, a fee of 100 is
    // 50 subject and 50 not.
    c().execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, str1, sng1, dbl3) VALUES ('RI', 'RB', 'Metà compenso', ?, ?)"),
                {Value(test::D("20")), Value(test::D("50"))});
    c().execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclcitta) VALUES ('000003', 'Gamma', "
                               "'Pavia'), ('000004', 'Delta', 'Lodi')"));
    // The rows after the first withhold by "RB", recomputed as the editor saves them.
    const auto storeWithTwoCodes = [&](test::StoredDoc doc) {
        db.storeDocument(doc);
        c().execute(QStringLiteral("UPDATE MovimentiMagazzino SET CodRit = 'RB' WHERE Esercizio = 1 AND Numero = ? AND "
                                   "NumRiga > 1"),
                    {Value(doc.numero)});
        db::Recordset rows =
            c().openForEdit(QStringLiteral("MovimentiMagazzino"), QStringLiteral("Numero = ?"), {Value(doc.numero)});
        documents::WithholdingCodes codes(c());
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            documents::RecalcDocRiga(rows, test::D("1"), 2, codes);
            rows.update();
        }
        Money total;
        ASSERT_EQ(documents::RecalcDocTotals(db.context(), 1, doc.numero, total), 0);
    };
    // The first row stays with "RA" at 100.03, and the other three become the "RB" fees, 99.99 in
    // all.
    test::StoredDoc invoice{9, QDate(2026, 5, 9), "", {{"1", "100.03", "22", "20"}, {"1", "33.33", "22", "20"},
                                                       {"1", "33.33", "22", "20"}, {"1", "33.33", "22", "20"}}};
    invoice.party = "000003";
    storeWithTwoCodes(invoice);
    paidOnItsDate(9);
    test::StoredDoc credit{10, QDate(2026, 5, 10), "", {{"1", "100", "22", "20"}, {"1", "100", "22", "20"}}, "NC"};
    credit.party = "000004";
    // The credit note is not paid either, like the one in SetUp, and is still expected on the
    // certificate.
    storeWithTwoCodes(credit);
    // The header's subject amount is 100.03 for "RA" plus 49.99 for "RB". The two certificate rows
    // have to add up to this figure.
    ASSERT_EQ(c().query(QStringLiteral("SELECT c_TotImpRit FROM MovMagTestata WHERE Numero = 9")).money("c_TotImpRit"),
              M("150.02"));
    // The shares change after the documents were saved.
    c().execute(QStringLiteral("UPDATE Tabelle SET dbl3 = ? WHERE Cat = 'RI' AND Cod = 'RB'"), {Value(test::D("0"))});
    c().execute(QStringLiteral("UPDATE Tabelle SET dbl3 = ? WHERE Cat = 'RI' AND Cod = 'RA'"), {Value(test::D("50"))});

    fill(run(QStringLiteral("000003"), QStringLiteral("000003")));
    // Both codes share one certificate number, and the totals run on across them, unlike the
    // payees' totals that restart at each causal. The net of "RB" is 49.99 + 50.00 - 10.00 =
    // 89,99, and with the 80,02 of "RA" the total is 170,01.
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          "1|C|000003|Gamma|Pavia||RA|Lavoro autonomo||100,03|0,00|20,00|20,01|0,00|0,00|80,02|100,03|"
                          "20,01|80,02",
                          "1|C|000003|Gamma|Pavia||RB|Metà compenso||49,99|50,00|20,00|10,00|0,00|0,00|89,99|150,02|"
                          "30,01|170,01"}));
    fill(run(QStringLiteral("000004"), QStringLiteral("000004")));
    // All the amounts change sign but the rate does not. The net of "RB" is -50 - 50 + 10 =
    // -90,00.
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          "1|C|000004|Delta|Lodi||RA|Lavoro autonomo||-100,00|0,00|20,00|-20,00|0,00|0,00|-80,00|"
                          "-100,00|-20,00|-80,00",
                          "1|C|000004|Delta|Lodi||RB|Metà compenso||-50,00|-50,00|20,00|-10,00|0,00|0,00|-90,00|"
                          "-150,00|-30,00|-170,00"}));
}

TEST_P(ClientCertificates, FormulasCarryTheValuesAsLiterals) {
    CertificateRun r = run({}, {});
    r.fromText = QStringLiteral("01/01/2026");
    r.toText = QStringLiteral("30/06/2026");
    // Holds both kinds of quote. The formula's text is enclosed in double quotes, so these have to
    // be doubled inside it, while the apostrophe stays as it is.
    r.certificateDate = QStringLiteral("l'1 \"luglio\"");
    CertificateSettings settings{db.context()};
    EXPECT_EQ(CertificateFormulas(settings, r),
              (QStringList{"IDPC=\"PC1\"", "Periodo=\"01/01/2026 - 30/06/2026\"", "DataCert=\"l'1 \"\"luglio\"\"\"",
                           "AnnoErogazione=2026"}));
    // The payees' certificates take the same formulas without the year, which only the
    // self-certification states.
    r.kind = CertificateKind::Payees;
    EXPECT_EQ(CertificateFormulas(settings, r).size(), 3);
}

// The printed certificates: the output dialog answered as the user would,
// the shipped templates, the PDF read back.
class PrintedCertificates : public PayeeCertificates {
protected:
    // Hands the test's own report object to code that asks the host for one. The pointer does not
    // own it: the fixture's unique_ptr does.
    struct ReportHost : test::TestHost {
        reports::cReport* report = nullptr;
        reports::cReport* ReportObject() override { return report; }
    };

    void SetUp() override {
        // The inherited entries are needed first: the printed amounts are theirs, and the
        // suppliers added below only give the payees' names and addresses.
        PayeeCertificates::SetUp();
        c().execute(QStringLiteral("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc, cmfoindirizzo, cmfocap, cmfocitta, "
                                   "cmfocodprov, cmfopiva) VALUES ('000001', 'Studio Gialli', 'Via Manzoni, 8', "
                                   "'20121', 'Milano', 'MI', '11223344556'), ('000002', 'Dott. Marco Neri', "
                                   "'Corso Vittorio, 40', '10121', 'Torino', 'TO', '')"));
        report = reports::CreateReportObject(c(), QString(), nullptr, nullptr);
        // The report object exists only from the line above, so the host, which is built with the
        // fixture, gets it here and before any print.
        host.report = report.get();
        setCounter(7);
    }
    // The output dialog: PDF to `pdf`, or cancelled when empty. A file
    // written is told where it went: that message is answered.
    ScopedModalRunner answer(const QString& pdf) {
        // Stands in for the user when a dialog would open, and returns the result the dialog would
        // have given. The path is copied into the function, as it runs later, while the fixture is
        // used by pointer and has to outlive the runner.
        return ScopedModalRunner([this, pdf](QDialog& dialog) {
            // The cast is to a reference, so any other dialog opening here throws instead of being
            // driven by mistake.
            auto& window = dynamic_cast<reports::frmPrint&>(dialog);
            if (pdf.isEmpty()) {
                window.reject();
            } else {
                window.chooseTile(3);
                window.pdfPathField().setText(pdf);
                // Otherwise the finished file would be opened in a viewer during the test.
                window.openPdfBox().setChecked(false);
                window.confirm();
                // Queued only when a PDF was asked for, so a cancelled print leaves no unused
                // reply behind for a later message.
                prompter.answer(PromptAnswer::Ok);
            }
            return dialog.result();
        });
    }
    CertificatePrint print(const CertificateRun& run, const QString& pdf, const QString& reportsFolder = {}) {
        // Kept in a named variable because it answers dialogs only while it exists, and it has to
        // last until the print returns.
        const auto runner = answer(pdf);
        // A template found in the reports folder is used before the shipped one. An empty folder
        // therefore gives the shipped templates, and a test passes its own folder to replace them.
        CertificateSettings settings{db.context(), QStringLiteral("#,0.00"),
                                     reportsFolder.isEmpty() ? emptyReports.path() : reportsFolder};
        return StampaCertificazioni(settings, run);
    }

    // The provisional self-certifications of January to June 2026.
    static CertificateRun selfCertificationsOfTheHalfYear() {
        CertificateRun run;
        run.kind = CertificateKind::Clients;
        run.from = QDate(2026, 1, 1);
        run.to = QDate(2026, 6, 30);
        run.fromText = QStringLiteral("01/01/2026");
        run.toText = QStringLiteral("30/06/2026");
        run.certificateDate = QStringLiteral("01/07/2026");
        return run;
    }

    ReportHost host;
    std::unique_ptr<reports::cReport> report;
    QTemporaryDir out;
    QTemporaryDir emptyReports;
};

TEST_P(PrintedCertificates, DefinitivePrintTakesTheNumbersOnceThePdfIsWritten) {
    const QString pdf = out.filePath(QStringLiteral("certificazioni.pdf"));
    EXPECT_EQ(print(PayeeRun(true), pdf), CertificatePrint::Printed);
    EXPECT_EQ(prompter.asked().back().text, QStringLiteral("Il file PDF è stato salvato in:\n") + pdf);
    EXPECT_EQ(counter(), 9);
    // Line breaks and runs of blanks become single spaces, so that an expected text can span the
    // columns of a printed row.
    const QString text = test::PdfText(pdf).simplified();
    for (const char* expected :
         {"Certificazione n. 7", "Percipiente: 000001 Studio Gialli", "Via Manzoni, 8 20121 Milano MI",
          "Compensi pagati nel periodo: 01/01/2026 - 31/05/2026", "Causale A - Causale A",
          "101 01/03/2026 1.000,00 50,00 20,00 200,00 0,00 0,00 850,00",
          "102/A 05/03/2026 500,00 0,00 20,00 100,00 40,00 0,00 400,00",
          "Totale causale 1.500,00 50,00 300,00 40,00 0,00 1.250,00", "Causale M - Causale M",
          "Totale causale 300,00 0,00 60,00 0,00 0,00 240,00", "Data certificazione: 15/06/2026",
          "Certificazione n. 8", "Percipiente: 000002 Dott. Marco Neri",
          "7 20/02/2026 1.234,56 0,00 20,00 246,91 0,00 12,34 987,65"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // One page for each payee: the two causals of 000001 share the first.
    EXPECT_EQ(test::PdfPageCount(pdf), 2);
}

TEST_P(PrintedCertificates, PrintThatDoesNotComeOutTakesNoNumber) {
    QTemporaryDir broken;
    // Named as the payees' template, so that the print picks it up from this folder in place of
    // the shipped one, but with content that is no template.
    QFile bad(broken.filePath(kCertificatesReport));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("<report>non un modello</report>");
    bad.close();
    const QString pdf = out.filePath(QStringLiteral("mai.pdf"));

    // The print is definitive, so the numbers would be taken if the dialog were confirmed.
    // Cancelling is no error, and no message is shown.
    EXPECT_EQ(print(PayeeRun(true), QString()), CertificatePrint::Cancelled);
    EXPECT_TRUE(prompter.asked().empty());

    prompter.answer(PromptAnswer::Ok);  // the report's error, shown after the rollback
    EXPECT_EQ(print(PayeeRun(true), pdf, broken.path()), CertificatePrint::Failed);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, kCertificatesTitle);
    EXPECT_TRUE(prompter.asked()[0].text.contains(QStringLiteral("20500"))) << prompter.asked()[0].text.toStdString();

    // Checked after both attempts, so neither the cancelled print nor the failed one may have
    // moved the counter or left rows.
    EXPECT_EQ(counter(), 7);
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(QFile::exists(pdf));
    // The next definitive print takes the numbers that were never used.
    EXPECT_EQ(print(PayeeRun(true), pdf), CertificatePrint::Printed);
    EXPECT_EQ(rows(), expected(7));
    EXPECT_EQ(counter(), 9);
}

// Another workstation holds the counter (its own print under way): this
// print fails once the wait is over, takes nothing and writes no file.
TEST_P(PrintedCertificates, CounterHeldElsewhereTakesNothing) {
    const QString pdf = out.filePath(QStringLiteral("attesa.pdf"));
    {
        // A second connection plays the other workstation. Its transaction reads the counter with
        // the dialect's locking clause and stays open, so the print below cannot take the numbers.
        auto other = db.database().openAnother();
        db::Transaction held = other->transaction();
        other->query(QStringLiteral("SELECT CTUltimoNumero FROM Contatori WHERE CTEsercizio = 1 AND CTQuale = 'CE'") +
                     other->dialect().forUpdate());
        // The print asks whether to go on waiting for the counter. The refusal has to end it as
        // failed, with no second message.
        prompter.answer(PromptAnswer::No);  // do not wait again
        EXPECT_EQ(print(PayeeRun(true), pdf), CertificatePrint::Failed);
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked()[0].title, kCertificatesTitle);
    }
    // The block has ended, and with it the other transaction, rolled back as it was not committed.
    // The counter is free, so the same print now succeeds and takes 7 and 8.
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(counter(), 7);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(print(PayeeRun(true), pdf), CertificatePrint::Printed);
    EXPECT_EQ(counter(), 9);
}

// A message that cannot go (no mail account on this workstation) fails the
// print before its commit: no number is taken, the error shown after the rollback.
TEST_P(PrintedCertificates, ByMailWithoutAMailAccountTakesNoNumber) {
    // A runner of its own, as answer() only knows the PDF and the cancelled dialog. Tile 4 is the
    // output by mail, which needs an address before it can be confirmed.
    const ScopedModalRunner runner([](QDialog& dialog) {
        auto& window = dynamic_cast<reports::frmPrint&>(dialog);
        window.chooseTile(4);
        window.mailToField().setText(QStringLiteral("percipiente@example.com"));
        window.confirm();
        return dialog.result();
    });
    prompter.answer(PromptAnswer::Ok);
    CertificateSettings settings{db.context(), QStringLiteral("#,0.00"), emptyReports.path()};
    EXPECT_EQ(StampaCertificazioni(settings, PayeeRun(true)), CertificatePrint::Failed);
    // Exactly one message, so the failure is reported once and no success message comes before it.
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, kCertificatesTitle);
    EXPECT_TRUE(prompter.asked()[0].text.contains(QStringLiteral("Nessun account di posta")))
        << prompter.asked()[0].text.toStdString();
    EXPECT_EQ(counter(), 7);
    EXPECT_TRUE(rows().empty());
}

TEST_P(PrintedCertificates, SelfCertificationsPdf) {
    // This fixture builds on the payees' entries, so the withholding code, the client and the
    // documents of a self-certification have to be stored here.
    c().execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, str1, sng1) VALUES ('RI', 'RA', 'Lavoro autonomo', ?)"),
                {Value(test::D("20"))});
    c().execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclindirizzo, cmclcap, cmclcitta, "
                               "cmclcodprov, cmclpiva, cmclcfiscale) VALUES ('000001', 'Alfa S.r.l.', 'Via Po, 1', "
                               "'10100', 'Torino', 'TO', '01234567890', '')"));
    db.storeDocument({1, QDate(2026, 2, 10), "", {{"1", "1000", "22", "20"}, {"1", "200", "22", "0"}}});
    db.storeDocument({2, QDate(2026, 3, 10), "", {{"1", "333.33", "22", "20"}}});
    for (long long numero : {1, 2}) paidOnItsDate(numero);
    const CertificateRun run = selfCertificationsOfTheHalfYear();
    const QString pdf = out.filePath(QStringLiteral("auto.pdf"));
    // The printed row sums both documents: 1000 + 333.33 is the fee, 200 + 66.67 the tax and
    // 1.066,66 the net. The fee of 200 at rate 0 is left out of it.
    EXPECT_EQ(print(run, pdf), CertificatePrint::Printed);
    EXPECT_EQ(counter(), 7);  // provisional
    const QString text = test::PdfText(pdf).simplified();
    for (const char* expected :
         {"Autocertificazione n. 7", "compensi percepiti nell'anno 2026", "000001 Alfa S.r.l.", "Via Po, 1 10100 Torino TO", "P.IVA 01234567890",
          "Pagamenti del periodo: 01/01/2026 - 30/06/2026",
          "RA Lavoro autonomo 1.333,33 1.333,33 0,00 20,00 266,67 1.066,66",
          "Totali 1.333,33 1.333,33 0,00 266,67 1.066,66", "Data: 01/07/2026"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

// A code withholding 20 % on half the fee: a fee of 1.000,00 is 500,00
// subject and 500,00 not, 100,00 withheld, 900,00 paid. A document stored
// before the code spared half withheld on the whole fee, as its header says:
// its certificate keeps 1.000,00 subject, 200,00 withheld, 800,00 paid.
TEST_P(PrintedCertificates, SelfCertificationsSplitTheFeeAsEachDocumentWithheld) {
    c().execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, str1, sng1) VALUES ('RI', 'RA', 'Lavoro autonomo', ?)"),
                {Value(test::D("20"))});
    c().execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc) VALUES ('000001', 'Alfa S.r.l.'), "
                               "('000002', 'Beta S.p.A.')"));
    // Stored while the code still has no spared share, so its rows and header withhold on the
    // whole fee. The update of dbl3 has to stay between the two documents, as it is the only
    // difference between them.
    test::StoredDoc before{1, QDate(2026, 2, 10), "", {{"1", "1000", "22", "20"}}};
    before.party = "000002";
    db.storeDocument(before);
    c().execute(QStringLiteral("UPDATE Tabelle SET dbl3 = ? WHERE Cat = 'RI' AND Cod = 'RA'"), {Value(test::D("50"))});
    db.storeDocument({2, QDate(2026, 3, 10), "", {{"1", "1000", "22", "20"}}});
    for (long long numero : {1, 2}) paidOnItsDate(numero);
    const CertificateRun run = selfCertificationsOfTheHalfYear();
    const QString pdf = out.filePath(QStringLiteral("parte.pdf"));
    EXPECT_EQ(print(run, pdf), CertificatePrint::Printed);
    const QString text = test::PdfText(pdf).simplified();
    for (const char* expected :
         {"Autocertificazione n. 7 ", "000001 Alfa S.r.l.", "RA Lavoro autonomo 1.000,00 500,00 500,00 20,00 100,00 900,00",
          "Totali 1.000,00 500,00 500,00 100,00 900,00", "Autocertificazione n. 8 ", "000002 Beta S.p.A.",
          "RA Lavoro autonomo 1.000,00 1.000,00 0,00 20,00 200,00 800,00", "Totali 1.000,00 1.000,00 0,00 200,00 800,00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

// Two workstations printing definitively at once take distinct numbers, each
// its own consecutive run, and the counter ends past both.
TEST_P(Withholding, TwoWorkstationsTakeDistinctCertificateNumbers) {
    db::Connection& c = db.connection();
    // Three payees make three numbers for each print. No counter is set, so the two workstations
    // also meet while its row does not exist yet.
    for (int payee = 1; payee <= 3; ++payee)
        c.execute(QStringLiteral("INSERT INTO Ritenute (Esercizio, NumReg, CodAnag, CodCau, DataPag, ImpSoggetto) "
                                 "VALUES (1, ?, ?, 'A', ?, ?)"),
                  {Value(payee), Value(QStringLiteral("00000%1").arg(payee)), Value(QDate(2026, 3, payee)),
                   Value(M("100"))});
    // Holds both threads until each has its connection and work table ready, so that their first
    // prints really start together.
    std::latch start(2);
    const auto print = [&](const QString& workstation, std::vector<long long>& numbers) {
        // Each thread works on a connection and a context of its own. The workstation name differs
        // as well, which keeps the work rows of the two prints apart.
        auto connection = db.database().openAnother();
        connection->setCatalogue(c.catalogue());
        EXPECT_TRUE(CreaTabelleAppoggio(*connection, CertificateKind::Payees));  // each session's own on SQLite
        documents::DocumentContext context{*connection, QStringLiteral("u"), workstation, QStringLiteral("EUR"), 1};
        CertificateSettings settings{context};
        start.arrive_and_wait();
        for (int i = 0; i < 5; ++i) {
            // Each print is a whole transaction. The numbers are noted only after the commit, so
            // the list holds those that were really taken.
            db::Transaction t = connection->transaction();
            const std::vector<long long> taken = FillCertificateRows(settings, PayeeRun(true));
            t.commit();
            numbers.insert(numbers.end(), taken.begin(), taken.end());
        }
    };
    // Each list is written by one thread only and read after both joins, so no lock is needed.
    std::vector<long long> a, b;
    std::thread ta([&] { print(QStringLiteral("PC1"), a); });
    std::thread tb([&] { print(QStringLiteral("PC2"), b); });
    ta.join();
    tb.join();
    std::vector<long long> all = a;
    all.insert(all.end(), b.begin(), b.end());
    std::sort(all.begin(), all.end());
    // Two workstations with five prints of three certificates each. The loop below relies on this
    // size, and once sorted the numbers have to be exactly 1 to 30, which rules out both
    // duplicates and gaps.
    ASSERT_EQ(all.size(), 30u);
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], static_cast<long long>(i + 1));
    // Each print's three certificates are consecutive: no one got in between.
    for (const auto* run : {&a, &b})
        for (size_t i = 0; i < run->size(); i += 3) EXPECT_EQ((*run)[i + 2], (*run)[i] + 2);
    // One past the last number given out, since the counter holds the next one.
    EXPECT_EQ(c.query(QStringLiteral("SELECT CTUltimoNumero FROM Contatori WHERE CTQuale = 'CE'"))
                  .integer(QStringLiteral("CTUltimoNumero")),
              31);
}

// A parameterised suite has no tests to run until it is instantiated. The derived fixtures are
// suites of their own and do not inherit this from the base, so a new fixture needs its line here
// too.
VELMARP_ON_BOTH_ENGINES(Withholding);
VELMARP_ON_BOTH_ENGINES(PayeeCertificates);
VELMARP_ON_BOTH_ENGINES(ClientCertificates);
VELMARP_ON_BOTH_ENGINES(PrintedCertificates);

}  // namespace
}  // namespace velmarp::collections
