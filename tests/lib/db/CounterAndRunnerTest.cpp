#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "DbTestTable.h"
#include "db/Counter.h"
#include "db/DbError.h"
#include "db/OperationRunner.h"
#include "support/DbTestSupport.h"
#include "support/ScriptedPrompter.h"

using namespace velmarp;
using namespace velmarp::db;

namespace {

class CounterAndRunnerTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        db_ = std::make_unique<velmarp::test::TestDatabase>(GetParam());
        velmarp::test::CreateProvaTables(c());
        c().execute("INSERT INTO Contatori (Chiave, Numero) VALUES ('FAT', 0)");
    }
    Connection& c() { return db_->connection(); }
    int64_t take(Connection& conn) { return TakeNextNumber(conn, "Contatori", "Chiave", "fat", "Numero"); }
    std::unique_ptr<velmarp::test::TestDatabase> db_;
};

TEST_P(CounterAndRunnerTest, WorkstationsTakingNumbersAtOnceNeverShareOne) {
    constexpr int perWorker = 40;
    std::vector<std::vector<int64_t>> taken(3);
    std::vector<std::thread> workers;
    for (size_t w = 0; w < taken.size(); ++w)
        workers.emplace_back([&, w] {
            ConnectionSettings s = db_->settings();
            s.busyTimeoutMs = 30000;
            s.lockTimeoutMs = 30000;
            auto conn = OpenConnection(s);
            conn->setCatalogue(&velmarp::test::ProvaCatalogue());
            for (int i = 0; i < perWorker; ++i) {
                Transaction t = conn->transaction();
                const int64_t n = take(*conn);
                if (i % 4 == 3) continue;  // rolled back: the number is given back
                conn->execute("INSERT INTO Prova (Codice) VALUES (?)", {QString::number(n)});
                t.commit();
                taken[w].push_back(n);
            }
        });
    for (auto& t : workers) t.join();
    std::set<int64_t> all;
    size_t count = 0;
    for (const auto& v : taken) {
        all.insert(v.begin(), v.end());
        count += v.size();
    }
    EXPECT_EQ(all.size(), count) << "a number was handed out twice";
    EXPECT_EQ(int64_t(count), *all.rbegin()) << "numbers of rolled-back takes were given back";
    EXPECT_EQ(c().query("SELECT Numero FROM Contatori").integer("Numero"), int64_t(count));
}

TEST_P(CounterAndRunnerTest, ATakeOutsideATransactionIsRefused) {
    EXPECT_THROW(take(c()), DbError);
}

TEST_P(CounterAndRunnerTest, RunnerRollsBackBeforeShowingAndRetriesTheWholeOperation) {
    velmarp::test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Yes);  // the lock box: retry
    int runs = 0;
    const bool committed = RunOperation(c(), "Salvataggio documento", [&] {
        ++runs;
        Transaction probe = c().transaction();  // a savepoint inside the operation
        probe.commit();
        c().execute("INSERT INTO Prova (Codice) VALUES (?)", {QString("run%1").arg(runs)});
        if (runs == 1) throw DbError(ErrTableLocked, "locked");
    });
    EXPECT_TRUE(committed);
    EXPECT_EQ(runs, 2);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, "Salvataggio documento");
    Recordset rs = c().query("SELECT Codice FROM Prova ORDER BY ID");
    ASSERT_EQ(rs.recordCount(), 1) << "the failed run left nothing behind";
    EXPECT_EQ(rs.text("Codice"), "run2");
}

TEST_P(CounterAndRunnerTest, RunnerLeavesWithoutCommittingAndShowsNoBoxWhileLocksAreHeld) {
    velmarp::test::ScriptedPrompter prompter;
    bool lockedWhenShown = true;
    struct Probe : Prompter {
        Connection* c;
        bool* locked;
        PromptAnswer ask(const PromptRequest&) override {
            *locked = c->inTransaction();
            return PromptAnswer::Ok;
        }
    } probe;
    probe.c = &c();
    probe.locked = &lockedWhenShown;
    SetPrompter(&probe);
    const bool committed = RunOperation(c(), "Esecuzione procedura", [&] {
        c().execute("INSERT INTO Prova (Codice) VALUES ('x')");
        c().execute("INSERT INTO Missing (x) VALUES (1)");
    });
    SetPrompter(&prompter);
    EXPECT_FALSE(committed);
    EXPECT_FALSE(lockedWhenShown);
    EXPECT_EQ(c().query("SELECT COUNT(*) AS n FROM Prova").integer("n"), 0);

    // Inside an open transaction the failure goes on to the outer operation.
    Transaction outer = c().transaction();
    EXPECT_THROW(RunOperation(c(), "interna", [&] { throw DbError(ErrEngine, "x"); }), DbError);
    EXPECT_EQ(c().transactionDepth(), 1);
}

VELMARP_ON_BOTH_ENGINES(CounterAndRunnerTest);

}  // namespace
