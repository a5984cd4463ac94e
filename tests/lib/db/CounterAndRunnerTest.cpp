/*
 * Covers three things that workstations share: numbers taken from a counter table, the runner that
 * wraps an operation in a transaction with retry, and the waiting for a lock. The fixture's cases
 * run on the engine given as parameter; the last two tests are for SQLite alone and fight over its
 * single write lock. A number is taken inside a transaction, so a rollback returns it. The runner
 * must roll back before it shows a box, since a box waiting for an answer would otherwise keep
 * other workstations locked out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "DbTestTable.h"
#include "db/Counter.h"
#include "db/DbError.h"
#include "db/LockWait.h"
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
    // Asks for fat while the stored key is FAT, so each take also relies on keys being compared
    // without regard to case.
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
            // Long enough for a thread to sit out the other two; a lock error here would escape
            // the thread and end the process.
            s.busyTimeoutMs = 30000;
            s.lockTimeoutMs = 30000;
            auto conn = OpenConnection(s);
            // The catalogue is set per connection, so a connection opened by hand needs it too.
            conn->setCatalogue(&velmarp::test::ProvaCatalogue());
            for (int i = 0; i < perWorker; ++i) {
                Transaction t = conn->transaction();
                const int64_t n = take(*conn);
                // Leaves the loop body with t uncommitted, and its destructor rolls back. This
                // happens at 3, 7, ... 39, ten times in forty, leaving 30 committed takes per
                // worker.
                if (i % 4 == 3) continue;  // rolled back: the number is given back
                conn->execute("INSERT INTO Prova (Codice) VALUES (?)", {QString::number(n)});
                t.commit();
                // Recorded only after the commit. Each thread writes to its own vector, sized
                // before the threads start, so no mutex is needed.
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
    // Three workers with 30 commits make 90. With 90 different numbers and 90 as the highest,
    // counting from 1, there is no gap: what was rolled back has been handed out again.
    EXPECT_EQ(int64_t(count), *all.rbegin()) << "numbers of rolled-back takes were given back";
    EXPECT_EQ(c().query("SELECT Numero FROM Contatori").integer("Numero"), int64_t(count));
}

TEST_P(CounterAndRunnerTest, ATakeOutsideATransactionIsRefused) {
    // Without a transaction the number and the row that uses it couldn't be rolled back together.
    EXPECT_THROW(take(c()), DbError);
}

TEST_P(CounterAndRunnerTest, RunnerRollsBackBeforeShowingAndRetriesTheWholeOperation) {
    velmarp::test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Yes);  // the lock box: retry
    int runs = 0;
    const bool committed = RunOperation(c(), "Salvataggio documento", [&] {
        ++runs;
        // Committing this nested transaction must not end the operation's own, or the insert of
        // the first run would survive the rollback.
        Transaction probe = c().transaction();  // a savepoint inside the operation
        probe.commit();
        c().execute("INSERT INTO Prova (Codice) VALUES (?)", {QString("run%1").arg(runs)});
        // A lock error thrown after the insert: the runner has a write to undo, asks, and on Yes
        // calls the whole body again.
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
    // Starts as true, so the check below also fails if no box was shown.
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
        // The table doesn't exist, so the operation fails after a write that has to be undone.
        c().execute("INSERT INTO Missing (x) VALUES (1)");
    });
    // The probe is a local object; the prompter is changed before it goes out of scope.
    SetPrompter(&prompter);
    EXPECT_FALSE(committed);
    EXPECT_FALSE(lockedWhenShown);
    EXPECT_EQ(c().query("SELECT COUNT(*) AS n FROM Prova").integer("n"), 0);

    // Inside an open transaction the failure goes on to the outer operation.
    Transaction outer = c().transaction();
    EXPECT_THROW(RunOperation(c(), "interna", [&] { throw DbError(ErrEngine, "x"); }), DbError);
    // The inner operation's level is gone and the outer transaction is still open, left for its
    // owner to commit or roll back.
    EXPECT_EQ(c().transactionDepth(), 1);
}

VELMARP_ON_BOTH_ENGINES(CounterAndRunnerTest);

// Several workstations (processes) save while another holds the SQLite write
// lock longer than they wait: each shows the wait, then the lock message with
// retry (never the engine's bare text), and retrying after the lock is gone
// saves. No number is handed out twice.
TEST(SqliteWriteLock, SavesWaitingForAnotherWorkstationShowTheWaitThenRetry) {
    velmarp::test::TestDatabase db(Engine::SQLite);
    velmarp::test::CreateProvaTables(db.connection());
    db.connection().execute("INSERT INTO Contatori (Chiave, Numero) VALUES ('FAT', 0)");
    // Two pipes order the processes: go lets the children start once the parent holds the lock,
    // and seen carries one byte from a child when its first lock box appears.
    int go[2], seen[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(seen), 0);
    constexpr int workers = 3, takes = 4;
    std::vector<pid_t> children;
    for (int w = 0; w < workers; ++w) {
        // The children are made before the parent opens the second connection and takes the lock,
        // and then wait on the pipe.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid != 0) {
            children.push_back(pid);
            continue;
        }
        close(seen[0]);
        close(go[1]);
        char start;
        if (read(go[0], &start, 1) != 1) _exit(80);
        // The child reports through its exit code: 80 no start byte, 81 a wrong box, 82 a failed
        // pipe write, 83 a save given up, 84 no wait, end of wait or box seen, 85 an exception.
        int code = 0;
        try {
            ConnectionSettings s = db.settings();
            // Short on purpose: the parent keeps the lock until the boxes have appeared, so each
            // child's first wait has to run out.
            s.busyTimeoutMs = 300;
            auto conn = OpenConnection(s);
            conn->setCatalogue(&velmarp::test::ProvaCatalogue());
            int waits = 0, ends = 0, boxes = 0;
            SetLockWaitDisplay([&](int, int, bool done) { ++(done ? ends : waits); });
            struct Answers : Prompter {
                int* boxes;
                int* code;
                int pipe;
                PromptAnswer ask(const PromptRequest& r) override {
                    if (!r.text.contains("bloccate da un altro utente") || r.text.contains("locked") ||
                        r.buttons != PromptButtons::YesNo)
                        *code = 81;
                    // Only the first box writes a byte, because the parent reads one per child
                    // before it lets the lock go.
                    if (++*boxes == 1 && write(pipe, "x", 1) != 1) *code = 82;
                    // A cap, so that a lock that is never released ends in code 83 and not in an
                    // endless loop.
                    return *boxes < 500 ? PromptAnswer::Yes : PromptAnswer::No;
                }
            } answers;
            answers.boxes = &boxes;
            answers.code = &code;
            answers.pipe = seen[1];
            SetPrompter(&answers);
            for (int i = 0; i < takes; ++i) {
                const bool saved = RunOperation(*conn, "Salvataggio documento", [&] {
                    const int64_t n = TakeNextNumber(*conn, "Contatori", "Chiave", "fat", "Numero");
                    conn->execute("INSERT INTO Prova (Codice) VALUES (?)", {QString::number(n)});
                });
                if (!saved && code == 0) code = 83;
            }
            if (boxes == 0 || waits == 0 || ends == 0) code = code ? code : 84;
        } catch (...) {
            code = 85;
        }
        // Leaves without running destructors or exit handlers: the child has copies of the
        // parent's database object and test framework, which belong to the parent.
        _exit(code);
    }
    // With the parent's own writing end closed, the read below returns 0 once the children have
    // all exited, instead of blocking for good.
    close(seen[1]);
    close(go[0]);
    // Taken once the workstations run (a process forked while holding it would inherit it).
    auto holder = db.openAnother();
    Transaction held = holder->transaction();
    for (int w = 0; w < workers; ++w) EXPECT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    // The lock is held until every workstation has been told it is in use.
    for (int w = 0; w < workers; ++w) {
        char x;
        if (read(seen[0], &x, 1) != 1) break;
    }
    close(seen[0]);
    // Releases the write lock; the retries of the waiting children can now go through.
    held.commit();
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit " << WEXITSTATUS(status);
    }
    Connection& c = db.connection();
    // Three workers with four saves give 12 different codes, and the counter below stands at 12:
    // no number was shared and none was lost.
    EXPECT_EQ(c.query("SELECT COUNT(DISTINCT Codice) AS n FROM Prova").integer("n"), workers * takes);
    EXPECT_EQ(c.query("SELECT Numero FROM Contatori").integer("Numero"), workers * takes);
}

// A wait whose first step already outlasts the timeout (a busy machine, or a
// timeout shorter than a step) is still shown, then ended, before the lock
// conflict reaches the user.
TEST(SqliteWriteLock, AWaitEndedAtItsFirstStepIsShownAndEnded) {
    velmarp::test::TestDatabase db(Engine::SQLite);
    velmarp::test::CreateProvaTables(db.connection());
    auto holder = db.openAnother();
    Transaction held = holder->transaction();
    ConnectionSettings s = db.settings();
    s.busyTimeoutMs = 20;
    auto conn = OpenConnection(s);
    std::vector<bool> shown;
    SetLockWaitDisplay([&](int, int, bool done) { shown.push_back(done); });
    try {
        // On SQLite the write lock is taken when the transaction opens, so the refusal comes here,
        // before any statement.
        Transaction refused = conn->transaction();
        ADD_FAILURE() << "the write lock was taken while another workstation held it";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isLockConflict());
    }
    // The display function captures the local vector, so it is removed before that goes away.
    SetLockWaitDisplay({});
    ASSERT_GE(shown.size(), 2u);
    EXPECT_FALSE(shown.front());
    EXPECT_TRUE(shown.back());
    // The end is told exactly once, so a display opened for the wait isn't closed twice or left
    // standing.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), true), 1);
}


}  // namespace
