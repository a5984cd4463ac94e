// Generation procedures as the editor and the billing-run window write them:
// the procedure row written whole, overrides saved and restored, a procedure
// deleted with its overrides in one transaction, new numbers under two
// workstations at once.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "db/Connection.h"
#include "procedures/GenerationProcedures.h"
#include "procedures/ProcedureStore.h"
#include "services/ServicesDatabase.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::services {
namespace {

class ProcedureStore : public ::testing::TestWithParam<db::Engine> {
protected:
    test::ServicesDatabase db{GetParam()};
    test::ScriptedPrompter prompts;

    db::Connection& c() { return db.connection(); }
    void addProcedure(const char* code, const char* memo) {
        c().execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, Memo1) VALUES ('DX', ?, ?)"),
                    {Value(code), Value(memo)});
    }
    void addOverride(const char* type, const char* code) {
        c().execute(QStringLiteral("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str10a, Flags) VALUES (?, 'DX', ?, "
                                   "'NOTA', 1)"),
                    {Value(type), Value(code)});
    }
    long long overrides(const char* code) {
        return db.count(QStringLiteral("SELECT COUNT(*) FROM TipiDocExt WHERE Tipo = 'DX' AND CodSub = ?"),
                        {Value(code)});
    }
    // True once a session of the server waits on a lock, false after ten
    // seconds without one.
    bool aSessionWaitsOnALock() {
        const auto watcher = db.openAnother();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        do {
            if (watcher->query(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                              "AND datname = current_database()"))
                    .recordCount() > 0)
                return true;
            std::this_thread::yield();
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
    long long procedures(const char* code) {
        return db.count(QStringLiteral("SELECT COUNT(*) FROM Tabelle WHERE Cat = 'DX' AND Cod = ?"), {Value(code)});
    }
    // Makes every deletion of override rows fail.
    void refuseOverrideDeletions() {
        if (GetParam() == db::Engine::SQLite) {
            c().execute(QStringLiteral("CREATE TRIGGER RefuseExt BEFORE DELETE ON TipiDocExt "
                                       "BEGIN SELECT RAISE(ABORT, 'cancellazione rifiutata'); END"));
            return;
        }
        c().execute(QStringLiteral("CREATE FUNCTION refuse_ext() RETURNS trigger AS $$ BEGIN "
                                   "RAISE EXCEPTION 'cancellazione rifiutata'; END $$ LANGUAGE plpgsql"));
        c().execute(QStringLiteral("CREATE TRIGGER refuse_ext BEFORE DELETE ON tipidocext FOR EACH ROW "
                                   "EXECUTE FUNCTION refuse_ext()"));
    }
};

TEST_P(ProcedureStore, ANewProcedureTakesTheNextCodeAndDropsLeftOverrides) {
    addProcedure("3", "NOTA|");
    addProcedure("X", "");  // not a number: ignored when numbering
    addOverride("PROF", "4");  // left by a procedure deleted long ago
    addOverride("NOTA", "3");
    const int code = SaveGenerationProcedure(c(), QStringLiteral("mario"),
                                             {0, QStringLiteral("Proforma in fattura"), false, {"PROF", "NOTA"}});
    ASSERT_EQ(code, 4);
    const db::Recordset row = c().query(QStringLiteral("SELECT * FROM Tabelle WHERE Cat = 'DX' AND Cod = '4'"));
    ASSERT_FALSE(row.isEmpty());
    EXPECT_EQ(row.text(QStringLiteral("Memo1")), QStringLiteral("PROF|NOTA|"));
    EXPECT_FALSE(row.boolean(QStringLiteral("flg1")));
    EXPECT_EQ(row.text(QStringLiteral("User")), QStringLiteral("mario"));
    EXPECT_EQ(row.integer(QStringLiteral("Mode")), 2);
    EXPECT_EQ(overrides("4"), 0);
    EXPECT_EQ(overrides("3"), 1);

    const auto loaded = LoadGenerationProcedure(c(), 4);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->name, QStringLiteral("Proforma in fattura"));
    EXPECT_EQ(loaded->sourceTypes, (QStringList{"PROF", "NOTA"}));
    EXPECT_FALSE(LoadGenerationProcedure(c(), 5));

    // Edited into a services procedure: written whole under the same code, types gone.
    EXPECT_EQ(SaveGenerationProcedure(c(), QStringLiteral("anna"), {4, QStringLiteral("Servizi"), true, {"PROF"}}), 4);
    const auto edited = LoadGenerationProcedure(c(), 4);
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->name, QStringLiteral("Servizi"));
    EXPECT_TRUE(edited->billsServices);
    EXPECT_TRUE(edited->sourceTypes.isEmpty());
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Tabelle WHERE Cat = 'DX' AND Cod = '4' AND Mode = 1")), 1);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Tabelle WHERE Cat = 'DX'")), 3);
}

TEST_P(ProcedureStore, AMemoIsReadUpToItsFirstEmptyToken) {
    addProcedure("1", "PROF||NOTA|");
    const auto loaded = LoadGenerationProcedure(c(), 1);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->sourceTypes, QStringList{"PROF"});
    EXPECT_EQ(SaveGenerationProcedure(c(), QStringLiteral("mario"), {0, QStringLiteral("Primo"), false, {}}), 2);
}

TEST_P(ProcedureStore, OverridesSavedReadAndRestored) {
    c().execute(QStringLiteral("UPDATE TipiDoc SET Protocollo = 'V', Serie = '1' WHERE Codice = 'FATT'"));
    c().execute(QStringLiteral("UPDATE TipiDoc SET NewDocSerie = 'B', NewDocDes = 'Rif. {NumDoc}', "
                               "RichiediEvasione = ?, MovMagCau = 'VEN' WHERE Codice = 'PROF'"),
                {Value(true)});
    // Without an override row: the type's own settings, the register of the type it makes, no flags.
    const auto defaults = ReadTypeOptions(c(), 1, QStringLiteral("PROF"));
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->newDocTipo, QStringLiteral("FATT"));
    EXPECT_EQ(defaults->newDocCau, QStringLiteral("VEN"));
    EXPECT_EQ(defaults->newDocSerie, QStringLiteral("B"));
    EXPECT_EQ(defaults->newDocDes, QStringLiteral("Rif. {NumDoc}"));
    EXPECT_EQ(defaults->movMagCau, QStringLiteral("VEN"));
    EXPECT_TRUE(defaults->richiediEvasione);
    EXPECT_EQ(defaults->regIvaTipo, QStringLiteral("V"));
    EXPECT_EQ(defaults->regIvaSerie, QStringLiteral("1"));
    EXPECT_EQ(defaults->flags, 0);
    EXPECT_FALSE(ReadTypeOverrides(c(), 1, QStringLiteral("PROF")));
    EXPECT_FALSE(ReadTypeOptions(c(), 1, ServicesProcedureRow));  // neither row

    ProcedureTypeOptions o{"NOTA", "VEN", "C", "", "Da {NumDoc}", false, "V", "2",
                           ProcedureFlagKeepWarehouses | ProcedureFlagCopyNotes};
    ASSERT_TRUE(SaveTypeOverrides(c(), QStringLiteral("mario"), 1, QStringLiteral("PROF"), o));
    o.flags = ProcedureFlagCopyNotes;
    o.newDocSerie = QStringLiteral("D");
    ASSERT_TRUE(SaveTypeOverrides(c(), QStringLiteral("mario"), 1, QStringLiteral("PROF"), o));
    ASSERT_TRUE(SaveTypeOverrides(c(), QStringLiteral("mario"), 1, ServicesProcedureRow, o));
    const auto stored = ReadTypeOptions(c(), 1, QStringLiteral("PROF"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->newDocTipo, QStringLiteral("NOTA"));
    EXPECT_EQ(stored->newDocSerie, QStringLiteral("D"));
    EXPECT_EQ(stored->newDocDes, QStringLiteral("Da {NumDoc}"));
    EXPECT_FALSE(stored->richiediEvasione);
    EXPECT_EQ(stored->regIvaSerie, QStringLiteral("2"));
    EXPECT_EQ(stored->flags, 2);
    EXPECT_EQ(overrides("1"), 2);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM TipiDocExt WHERE Tipo = 'DX' AND Mode = 1")), 1);
    // The services run reads what was stored for "@SERV@".
    EXPECT_EQ(ReadServicesProcedure(c(), QStringLiteral("1"))->series, QStringLiteral("D"));

    ASSERT_TRUE(RestoreTypeDefaults(c(), 1, QStringLiteral("PROF")));
    EXPECT_EQ(ReadTypeOptions(c(), 1, QStringLiteral("PROF"))->newDocTipo, QStringLiteral("FATT"));
    EXPECT_EQ(overrides("1"), 1);
}

TEST_P(ProcedureStore, DeletingRemovesTheProcedureAndAllItsOverrides) {
    addProcedure("1", "PROF|NOTA|");
    addProcedure("2", "PROF|");
    addOverride("PROF", "1");
    addOverride("NOTA", "1");
    addOverride("@SERV@", "1");
    addOverride("PROF", "2");
    ASSERT_TRUE(DeleteGenerationProcedure(c(), 1));
    EXPECT_EQ(procedures("1"), 0);
    EXPECT_EQ(overrides("1"), 0);
    EXPECT_EQ(procedures("2"), 1);
    EXPECT_EQ(overrides("2"), 1);
}

TEST_P(ProcedureStore, AFailedDeletionOfTheOverridesKeepsTheProcedure) {
    addProcedure("1", "PROF|");
    addOverride("PROF", "1");
    refuseOverrideDeletions();
    prompts.answer(PromptAnswer::Cancel);
    EXPECT_FALSE(DeleteGenerationProcedure(c(), 1));
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].title, QStringLiteral("Eliminazione procedura di generazione"));
    EXPECT_EQ(procedures("1"), 1);
    EXPECT_EQ(overrides("1"), 1);
}

// Another workstation saves its new procedure while this one creates one:
// this one waits for it and takes the next number, the other keeps its own.
TEST_P(ProcedureStore, TwoWorkstationsCreatingAtOnceTakeTwoCodes) {
    addProcedure("1", "PROF|");
    addOverride("FATT", "3");  // left under the number this one will take
    auto other = db.openAnother();
    db::Transaction theirs = other->transaction();
    other->execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, Memo1, flg1) VALUES ('DX', '2', 'NOTA|', ?)"),
                   {Value(false)});
    int mine = 0;
    std::thread saving([&] {
        mine = SaveGenerationProcedure(c(), QStringLiteral("mario"), {0, QStringLiteral("Mia"), true, {}});
    });
    // On a server the other commits once this one is seen waiting on its
    // lock; an embedded archive shows no waiter, and the outcome is the same
    // whichever comes first.
    if (GetParam() == db::Engine::PostgreSQL) EXPECT_TRUE(aSessionWaitsOnALock());
    theirs.commit();
    saving.join();
    EXPECT_EQ(mine, 3);
    EXPECT_EQ(LoadGenerationProcedure(c(), 2)->sourceTypes, QStringList{"NOTA"});
    EXPECT_EQ(LoadGenerationProcedure(c(), 3)->name, QStringLiteral("Mia"));
    EXPECT_EQ(overrides("3"), 0);
}

VELMARP_ON_BOTH_ENGINES(ProcedureStore);

}  // namespace
}  // namespace velmarp::services
