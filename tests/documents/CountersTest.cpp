// Registration and document counters: peek, take and give back, rows created
// on first use, numbers given back by a rollback, and numbers taken by two
// workstations at once.

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <latch>
#include <map>
#include <thread>

#include "counters/DocumentCounters.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/OperationRunner.h"
#include "documents/DocumentsDatabase.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::documents {
namespace {

// Each test gets a fixture of its own, and with it a newly created company database, once for each
// engine. Counters therefore start untouched, and no test depends on numbers taken by another.
class DocumentCounters : public ::testing::TestWithParam<db::Engine> {
protected:
    test::DocumentsDatabase db{GetParam()};
    DocumentContext& ctx() { return db.context(); }

    // Works on fiscal year 1 throughout. `current` is the number being returned, so it matters to
    // GiveBack; the Peek and Take calls here leave it at 0.
    long long reg(CounterMode mode, const QString& kind, long long current = 0) {
        return RecuperoNuovoNumeroRegistrazione(ctx(), mode, 1, kind, current);
    }
    // Reads the row directly instead of asking with Peek, because the number handed out and the
    // number stored are not the same thing: the accounting counter answers 0 while its row already
    // holds 1.
    long long stored(const QString& kind) {
        return db.connection()
            .query(QStringLiteral("SELECT CTUltimoNumero FROM Contatori WHERE CTEsercizio = 1 AND CTQuale = ?"), {Value(kind)})
            .value(0)
            .toInt();
    }
};

// The registration row holds the next number to hand out, so Peek returns it unchanged while Take
// returns it and stores one more. Taking 1 and 2 leaves 3 in the row.
TEST_P(DocumentCounters, PeekTakeAndGiveBack) {
    EXPECT_EQ(reg(CounterMode::Peek, CounterRegistration), 1);  // created on first use
    EXPECT_EQ(reg(CounterMode::Peek, CounterRegistration), 1);
    EXPECT_EQ(reg(CounterMode::Take, CounterRegistration), 1);
    EXPECT_EQ(reg(CounterMode::Take, CounterRegistration), 2);
    EXPECT_EQ(stored(CounterRegistration), 3);
    EXPECT_EQ(reg(CounterMode::GiveBack, CounterRegistration, 1), 3);  // not the last number: nothing changes
    EXPECT_EQ(stored(CounterRegistration), 3);
    // With 3 stored, 2 is the last number taken, so the counter steps back and the next Take hands
    // out 2 again. Stepping back for 1 would have led to a second 2.
    EXPECT_EQ(reg(CounterMode::GiveBack, CounterRegistration, 2), 2);
    EXPECT_EQ(stored(CounterRegistration), 2);
    EXPECT_EQ(reg(CounterMode::Take, CounterRegistration), 2);
}

// Here Take answers the value held before the increment: 0 on first use, with 1 left in the row.
// The kind is passed in lower case and must still reach the row that CounterAccounting names.
TEST_P(DocumentCounters, AccountingCounterHoldsTheLastNumberUsed) {
    EXPECT_EQ(reg(CounterMode::Take, QStringLiteral("mvco")), 0);
    EXPECT_EQ(stored(CounterAccounting), 1);
    // A row copied into a new year with 0 hands out 1, but for 'MVCO'.
    db.connection().execute(QStringLiteral("INSERT INTO Contatori (CTEsercizio, CTQuale, CTUltimoNumero) VALUES "
                                           "(1, 'SCAD', 0), (1, 'X', 0)"));
    // The accounting row exists since the take above, so it is reset by an update where the other
    // kinds are inserted. Both counters now hold 0, and only their kind explains the different
    // answers below.
    db.connection().execute(QStringLiteral("UPDATE Contatori SET CTUltimoNumero = 0 WHERE CTQuale = 'MVCO'"));
    EXPECT_EQ(reg(CounterMode::Take, CounterDueDates), 1);
    EXPECT_EQ(reg(CounterMode::Take, CounterAccounting), 0);
}

// The fiscal year passed in is translated to its calendar year, and each combination of calendar
// year, document type and series counts from 1 on its own.
TEST_P(DocumentCounters, DocumentNumbersCountPerCalendarYearAndSeries) {
    db.addFiscalYear(1, 2025);
    db.addFiscalYear(2, 2026);
    EXPECT_EQ(RecuperoNuovoNumeroDocumento(ctx(), CounterMode::Take, 1, "FATT", ""), 1);
    EXPECT_EQ(RecuperoNuovoNumeroDocumento(ctx(), CounterMode::Take, 1, "FATT", ""), 2);
    EXPECT_EQ(RecuperoNuovoNumeroDocumento(ctx(), CounterMode::Take, 2, "FATT", ""), 1);
    EXPECT_EQ(RecuperoNuovoNumeroDocumento(ctx(), CounterMode::Take, 1, "FATT", "B"), 1);
    // Fiscal year 1 has handed out 1 and 2 in the empty series, so its counter stands at 3. Giving
    // back 2 brings it to 2, the NrDoc expected for 2025 below.
    EXPECT_EQ(RecuperoNuovoNumeroDocumento(ctx(), CounterMode::GiveBack, 1, "FATT", "", 2), 2);
    // User is a reserved word in PostgreSQL, so the column name has to go through the dialect to
    // be quoted.
    db::Recordset r = db.connection().query(
        QStringLiteral("SELECT Anno, NrDoc, %1 FROM TblNumeri WHERE TipoDoc = 'FATT' AND Serie = '' ORDER BY Anno")
            .arg(db.connection().dialect().identifier("User")));
    // One row for 2025 and one for 2026; the counter of series B is left out by the filter on
    // Serie.
    ASSERT_EQ(r.recordCount(), 2);
    EXPECT_EQ(r.integer("Anno"), 2025);
    EXPECT_EQ(r.integer("NrDoc"), 2);
    // The row records the user of the context, which DocumentsDatabase sets to "mario".
    EXPECT_EQ(r.text("User"), QStringLiteral("mario"));
}

// A number that a document of the numbering (of any of its types) still holds
// is not given back: the counter would propose it again.
TEST_P(DocumentCounters, ANumberADocumentStillHoldsIsNotGivenBack) {
    db.addFiscalYear(1, 2026);
    // Both types have 'FATT' as TipoDocNum and so draw on one sequence, which is why a 'FACC'
    // document can hold a number taken for 'FATT'.
    db.connection().execute(QStringLiteral("INSERT INTO TipiDoc (Codice, Descrizione, TipoDocNum) VALUES "
                                           "('FATT', 'Fattura', 'FATT'), ('FACC', 'Fattura accompagnatoria', 'FATT')"));
    // Numbers 1 and 2 are taken and the counter stands at 3. Number 2 is then the last one, so
    // only a document holding it can stop the return.
    for (int i = 0; i < 2; ++i) RecuperoNuovoNumeroDocumento(ctx(), CounterMode::Take, 1, "FATT", "");
    const auto giveBack = [&] { return RecuperoNuovoNumeroDocumento(ctx(), CounterMode::GiveBack, 1, "FATT", "", 2); };
    for (const char* holder : {"FATT", "FACC"}) {
        SCOPED_TRACE(holder);
        db.connection().execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc) "
                                               "VALUES (1, 2, ?, '', 2)"),
                                {Value(QString::fromLatin1(holder))});
        // An answer of 3 means that the counter did not move, which also lets the next holder be
        // tried from the same state.
        EXPECT_EQ(giveBack(), 3);
        // The header must go before the next turn: a leftover 'FATT' document would block the
        // return by itself and hide whether 'FACC' does.
        db.connection().execute(QStringLiteral("DELETE FROM MovMagTestata"));
    }
    // Another series, or a type of another numbering, holds no number of this one.
    db.connection().execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc) "
                                           "VALUES (1, 2, 'FATT', 'B', 2), (1, 3, 'NOTA', '', 2)"));
    EXPECT_EQ(giveBack(), 2);
}

// Fiscal year 9 was never added, so there is no calendar year to count in. The call must ask once,
// answer NoNumber and leave no row behind, rather than open a counter under year 0.
TEST_P(DocumentCounters, UnknownFiscalYearIsAnErrorNotYearZero) {
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Cancel);
    EXPECT_EQ(RecuperoNuovoNumeroDocumento(ctx(), CounterMode::Take, 9, "FATT", ""), NoNumber);
    EXPECT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(db.connection().query(QStringLiteral("SELECT * FROM TblNumeri")).isEmpty());
}

TEST_P(DocumentCounters, RolledBackSaveGivesItsNumberBack) {
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Cancel);
    // Number 1 is taken outside the operation and stays taken; only the second take, inside it, is
    // undone.
    reg(CounterMode::Take, CounterRegistration);
    const bool saved = db::RunOperation(db.connection(), "Salvataggio documento", [&] {
        EXPECT_EQ(reg(CounterMode::Take, CounterRegistration), 2);
        // The exception leaves the body after the take, so RunOperation rolls back and returns
        // false. The increment is undone with the rest, and Peek proposes 2 again.
        throw db::DbError(db::ErrValidationRule, "save refused");
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(reg(CounterMode::Peek, CounterRegistration), 2);
}

TEST_P(DocumentCounters, FreeNumberCheck) {
    db.connection().execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc) "
                                           "VALUES (1, 1, 'FATT', '', 7)"));
    // A number is occupied only for its own type and series: 7 is held by the 'FATT' document,
    // while 8 is free and 7 is still free for 'NOTA'.
    EXPECT_FALSE(ControlloNumeroDocumento(ctx(), 1, "FATT", "", 7));
    EXPECT_TRUE(ControlloNumeroDocumento(ctx(), 1, "FATT", "", 8));
    EXPECT_TRUE(ControlloNumeroDocumento(ctx(), 1, "NOTA", "", 7));
    // A check that cannot be made answers "not free".
    for (const char* view : {"_Scad_Solleciti", "_Scad_DocChiusi", "_Scad_DocAperti", "_Scad_DocDaVerificare", "_Scad_Accrediti",
                             "_Scad_RigheAccredito", "_Scad_ResiduiReg", "_Scad_Scheda", "_Scad_Scheda01",
                             "qry_Certificazioni", "qry_CertificazioniIncassi", "_sp_brDocHeads", "_sp_brDocRows",
                             "Doc_Contributi", "Doc_GetTotArt"})
        db.connection().execute(QStringLiteral("DROP VIEW %1").arg(QString::fromLatin1(view)));
    // PostgreSQL refuses to drop a table that a view still reads, so the views are dropped first.
    db.connection().execute(QStringLiteral("DROP TABLE MovimentiMagazzino"));
    db.connection().execute(QStringLiteral("DROP TABLE MovMagTestata"));
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Cancel);
    // Number 8 was free a few lines above, so this false can come only from the failed query.
    // Answering true would let a number through unchecked.
    EXPECT_FALSE(ControlloNumeroDocumento(ctx(), 1, "FATT", "", 8));
}

// Within a series, dates must not run backwards as numbers grow. A breach is put to the user as a
// question, and the answer decides the result; a date in order passes without one.
TEST_P(DocumentCounters, DateOrderOfASeries) {
    db.connection().execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc) "
                                           "VALUES (1, 1, 'FATT', '', 1, ?), (1, 2, 'FATT', '', 3, ?)"),
                            {Value(QDate(2026, 3, 1)), Value(QDate(2026, 3, 10))});
    // The same day as number 3, the last document, is still in order.
    EXPECT_TRUE(ControlloSequenzaDocumenti(ctx(), 1, "FATT", "", 4, QDate(2026, 3, 10)));
    EXPECT_TRUE(ControlloSequenzaDocumenti(ctx(), 1, "FATT", "X", 1, QDate(2020, 1, 1)));  // first of its series
    EXPECT_TRUE(ControlloSequenzaDocumenti(ctx(), 1, "FATT", "", 2, QDate(2026, 3, 5)));   // between its neighbours
    test::ScriptedPrompter prompter;
    // Answers are used up in the order of the questions: No for number 4, Yes for number 2.
    prompter.answer(PromptAnswer::No).answer(PromptAnswer::Yes);
    // 9 March is earlier than the 10 March of number 3, so the question comes up, and No makes the
    // check fail.
    EXPECT_FALSE(ControlloSequenzaDocumenti(ctx(), 1, "FATT", "", 4, QDate(2026, 3, 9)));
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(prompter.asked()[0].text.contains("(ultima data 10/03/2026)"));
    EXPECT_EQ(prompter.asked()[0].buttons, PromptButtons::YesNo);
    EXPECT_TRUE(ControlloSequenzaDocumenti(ctx(), 1, "FATT", "", 2, QDate(2026, 3, 11)));  // after the next one
    ASSERT_EQ(prompter.asked().size(), 2u);
    EXPECT_TRUE(prompter.asked()[1].text.startsWith("Attenzione: data del documento fuori sequenza!"));

    // Credit notes following the invoices' numbering share their order.
    db.connection().execute(QStringLiteral("INSERT INTO TipiDoc (Codice, Descrizione, TipoDocNum) VALUES "
                                           "('FATT', 'Fattura', ''), ('NC', 'Nota di credito', 'FATT')"));
    // Credit note 4 of 20 March becomes the latest document of the shared numbering, later than
    // invoice 3 of 10 March.
    db.connection().execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, "
                                           "DataDoc) VALUES (1, 3, 'NC', '', 4, ?)"),
                            {Value(QDate(2026, 3, 20))});
    prompter.answer(PromptAnswer::No).answer(PromptAnswer::No);
    // Looking at invoices alone, 15 March would follow 10 March and pass. It fails because credit
    // note 4 is dated 20 March.
    EXPECT_FALSE(ControlloSequenzaDocumenti(ctx(), 1, "FATT", "", 5, QDate(2026, 3, 15)));
    EXPECT_TRUE(prompter.asked().back().text.contains("(ultima data 20/03/2026)"));
    EXPECT_FALSE(ControlloSequenzaDocumenti(ctx(), 1, "NC", "", 2, QDate(2026, 3, 12)));  // after invoice 3
    // Two questions from the first part and two from this one.
    EXPECT_EQ(prompter.asked().size(), 4u);
}

// Takes numbers on its own connection, one short transaction each, pausing
// between them so that another workstation can get in; `ready` is called
// once the connection is open and returns when every taker is ready.
std::vector<long long> TakeNumbers(db::Connection& connection, int count, const std::function<void()>& ready) {
    DocumentContext context{connection, "w", "PC"};
    std::vector<long long> numbers;
    ready();
    for (int i = 0; i < count; ++i) {
        db::Transaction t = connection.transaction();
        numbers.push_back(RecuperoNuovoNumeroRegistrazione(context, CounterMode::Take, 1, CounterRegistration));
        // The commit ends the lock on the counter, so the pause has to come after it; sleeping
        // inside the transaction would keep the other taker waiting.
        t.commit();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return numbers;
}

// Every number once, none missing, and the two takers took turns: a take
// that is not atomic would have been caught in the act. A machine busy with
// other work may run one taker for long stretches, so a few turns are enough.
void ExpectInterleavedDistinctWithoutGaps(const std::vector<long long>& a, const std::vector<long long>& b, int each) {
    // Keyed by number, with the taker as value. A number taken twice collapses into one entry, so
    // the map comes out smaller than the two lists together.
    std::map<long long, int> owner;
    for (long long n : a) owner[n] = 0;
    for (long long n : b) owner[n] = 1;
    EXPECT_EQ(a.size() + b.size(), size_t(2 * each));
    EXPECT_EQ(owner.size(), size_t(2 * each));
    EXPECT_EQ(owner.begin()->first, 1);
    // 2 * each distinct numbers running from 1 to 2 * each leave no room for a gap: with 1000
    // takes each, 2000 entries from 1 to 2000.
    EXPECT_EQ(owner.rbegin()->first, 2 * each);
    // Counts the places where neighbouring numbers belong to different takers: owners 0, 0, 1, 1,
    // 0 make two turns. Takers running one after the other would make just one.
    int turns = 0;
    for (auto it = owner.begin(), next = std::next(it); next != owner.end(); ++it, ++next)
        turns += it->second != next->second;
    EXPECT_GE(turns, 3) << "the takers never overlapped";
}

// The worker process runs this same executable, so it and the test that starts it agree on the
// count.
constexpr int kTakesEach = 1000;

TEST(DocumentCountersPostgres, TwoConnectionsTakeDistinctNumbersWithoutGaps) {
    test::DocumentsDatabase db(db::Engine::PostgreSQL);
    auto first = db.openAnother();
    auto second = db.openAnother();
    // Holds each thread until both have arrived, so neither starts taking numbers while the other
    // is still being set up.
    std::latch start(2);
    const auto ready = [&] { start.arrive_and_wait(); };
    std::vector<long long> a, b;
    // Each thread writes only its own vector, and the vectors are read after both joins, so they
    // need no lock.
    std::thread ta([&] { a = TakeNumbers(*first, kTakesEach, ready); });
    std::thread tb([&] { b = TakeNumbers(*second, kTakesEach, ready); });
    ta.join();
    tb.join();
    ExpectInterleavedDistinctWithoutGaps(a, b, kTakesEach);
}

// The worker of the next test, run in a process of its own.
TEST(DocumentCountersWorker, TakeNumbersIntoFile) {
    // Set only by the test that starts the workers; in an ordinary run the variable is empty and
    // the test skips itself.
    const QString database = qEnvironmentVariable("VELMARP_COUNTER_DB");
    if (database.isEmpty()) GTEST_SKIP() << "run by TwoProcessesTakeDistinctNumbersWithoutGaps";
    auto connection = test::OpenWorkerCompany(database);
    QFile out(qEnvironmentVariable("VELMARP_COUNTER_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    const QString barrier = qEnvironmentVariable("VELMARP_COUNTER_BARRIER");
    // One number per line, the format the parent reads back. The barrier is met once, before the
    // first take.
    for (long long n : TakeNumbers(*connection, kTakesEach, [&] { test::MeetAtBarrier(barrier, 2); }))
        out.write(QByteArray::number(n) + '\n');
}

TEST(DocumentCountersSQLite, TwoProcessesTakeDistinctNumbersWithoutGaps) {
    test::DocumentsDatabase db(db::Engine::SQLite);
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELMARP_COUNTER_DB", db.settings().path);
        // Each worker writes to a file of its own, "0" or "1", while the barrier file is common to
        // both.
        env.insert("VELMARP_COUNTER_OUT", dir.filePath(QString::number(i)));
        env.insert("VELMARP_COUNTER_BARRIER", dir.filePath("barriera"));
        p->setProcessEnvironment(env);
        // Runs this test program again, limited to the worker test. The filter must match that
        // test's name exactly.
        p->start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=DocumentCountersWorker.TakeNumbersIntoFile"});
        workers.push_back(std::move(p));
    }
    std::vector<long long> taken[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(workers[i]->waitForFinished(120000));
        ASSERT_EQ(workers[i]->exitCode(), 0) << workers[i]->readAllStandardOutput().toStdString();
        QFile in(dir.filePath(QString::number(i)));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // The newline after the last number leaves an empty piece at the end of the split, which
        // must not be read as 0.
        for (const QByteArray& line : in.readAll().split('\n'))
            if (!line.isEmpty()) taken[i].push_back(line.toLongLong());
        // A skipped test also exits with 0, so the exit code alone does not show that the numbers
        // were taken.
        EXPECT_EQ(taken[i].size(), size_t(kTakesEach));
    }
    ExpectInterleavedDistinctWithoutGaps(taken[0], taken[1], kTakesEach);
}

// Value-parameterised tests run only once instantiated. The two tests with concurrent takers are
// plain TESTs that name their engine themselves.
VELMARP_ON_BOTH_ENGINES(DocumentCounters);

}  // namespace
}  // namespace velmarp::documents
