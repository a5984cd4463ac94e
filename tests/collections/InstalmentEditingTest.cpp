// Loading and saving one instalment as the instalment editor does: locks by
// state, the modified flag, the reminder, and a change made by another
// workstation since loading.

#include <gtest/gtest.h>

#include "collections/ScheduleFixture.h"
#include "db/Connection.h"
#include "schedule/InstalmentEditing.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::collections {
namespace {

using test::M;

// The tests run once per database engine. GoogleTest builds a new fixture for each run, so rows,
// ids and recorded prompts do not carry over. The prompter is not handed to the code under test; a
// test queues answers on it beforehand and reads back what was asked.
class InstalmentEditing : public ::testing::TestWithParam<db::Engine> {
protected:
    // Reads the row back from the table, so the assertions check what was stored and not the edit
    // structure in memory.
    db::Recordset row(long long id) {
        return db.connection().query(QStringLiteral("SELECT * FROM ScadRighe WHERE IDRec = ?"), {Value(id)});
    }
    test::ScheduleDatabase db{GetParam()};
    test::ScriptedPrompter prompts;
};

TEST_P(InstalmentEditing, LoadsStateAndLocks) {
    struct Case {
        test::InstalmentRow row;
        const char* stato;
        bool closed, byAccounting;
    };
    // The rows differ in their trailing fields. The third is closed while its state is still "00",
    // so closed() cannot be worked out from the state text alone. The second and fourth share
    // state 11, and the closing 9 in the fourth is what makes it settled by accounting.
    const std::vector<Case> cases = {
        {{1, 1, QDate(2026, 3, 1), "100"}, "00", false, false},
        {{2, 1, QDate(2026, 3, 1), "100", "000001", "C", "100", true}, "11;Rata saldata.", true, false},
        {{3, 1, QDate(2026, 3, 1), "100", "000001", "C", "0", false, true}, "00", true, false},
        {{4, 1, QDate(2026, 3, 1), "100", "000001", "C", "100", true, false, 9}, "11;Rata saldata.", true, true},
    };
    for (const Case& k : cases) {
        InstalmentEdit e;
        ASSERT_TRUE(LoadInstalmentEdit(db.context(), db.add(k.row), e));
        EXPECT_EQ(e.Stato, QString::fromLatin1(k.stato)) << k.row.numero;
        EXPECT_EQ(e.closed(), k.closed) << k.row.numero;
        EXPECT_EQ(e.settledByAccounting(), k.byAccounting) << k.row.numero;
        EXPECT_EQ(e.RagSoc, QStringLiteral("Rossi Mario"));
    }
    // The table holds just the four rows added above, so this id has no match and the load reports
    // false.
    InstalmentEdit none;
    EXPECT_FALSE(LoadInstalmentEdit(db.context(), 9999, none));
}

TEST_P(InstalmentEditing, SaveStoresFieldsFlagAndReminderInCompanyCurrency) {
    const long long id = db.add({1, 1, QDate(2026, 3, 1), "100"});
    // The rate is changed before loading, so the loaded copy already carries it. With a rate of 2,
    // an amount of 100 must come back as 200 in the c_ columns.
    db.connection().execute(QStringLiteral("UPDATE ScadRighe SET Cambio = ? WHERE IDRec = ?"),
                            {Value(test::D("2")), Value(id)});
    InstalmentEdit loaded;
    ASSERT_TRUE(LoadInstalmentEdit(db.context(), id, loaded));
    // The loaded copy stays as it was read, because the save takes both it and the edited one.
    InstalmentEdit edited = loaded;
    edited.DataScad = QDate(2026, 7, 1);
    edited.Tipo = QStringLiteral("BO");
    edited.DataPag = QDate(2026, 6, 10);
    edited.Pagato = M("100");
    edited.flg1 = true;
    edited.Note = QStringLiteral("Pagato con bonifico 'urgente'");
    ASSERT_EQ(SaveInstalmentEdit(db.context(), loaded, edited, true, true), InstalmentSaved);
    db::Recordset rs = row(id);
    EXPECT_EQ(rs.dateTime("DataScad").date(), QDate(2026, 7, 1));
    EXPECT_EQ(rs.text("Tipo"), QStringLiteral("BO"));
    EXPECT_EQ(rs.money("c_Pagato"), M("200"));
    EXPECT_EQ(rs.money("c_Importo"), M("200"));
    EXPECT_TRUE(rs.boolean("flg1"));
    // The edit sets neither Flg2 nor the reminder fields; the save fills them itself. The reminder
    // time also differs from both dates entered above.
    EXPECT_TRUE(rs.boolean("Flg2"));
    EXPECT_EQ(rs.integer("Sollecito"), 1);
    EXPECT_EQ(rs.dateTime("DtSollecito").toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), QStringLiteral("2026-06-15 10:30:00"));
    // The quotes in the note must survive the trip through SQL unchanged.
    EXPECT_EQ(rs.text("Note"), edited.Note);
    EXPECT_TRUE(prompts.asked().empty());
}

TEST_P(InstalmentEditing, AChangeFromAnotherWorkstationIsNeverOverwritten) {
    const long long id = db.add({1, 1, QDate(2026, 3, 1), "100"});
    InstalmentEdit loaded;
    ASSERT_TRUE(LoadInstalmentEdit(db.context(), id, loaded));
    // Another workstation records a payment after this one opened the instalment.
    std::unique_ptr<db::Connection> other = db.database().openAnother();
    other->setCatalogue(db.connection().catalogue());
    other->execute(QStringLiteral("UPDATE ScadRighe SET Pagato = ?, c_Pagato = ?, flg1 = ?, DataPag = ? WHERE IDRec = ?"),
                   {Value(M("100")), Value(M("100")), Value(true), Value(QDate(2026, 6, 14)), Value(id)});
    // The loaded copy is out of date by now. The edit touches just the note, which the other
    // connection left alone, and the save must still refuse it: changes are not merged field by
    // field.
    InstalmentEdit edited = loaded;
    edited.Note = QStringLiteral("nota");
    prompts.answer(PromptAnswer::Ok);
    EXPECT_EQ(SaveInstalmentEdit(db.context(), loaded, edited, true, true), InstalmentChangedElsewhere);
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_TRUE(prompts.asked()[0].text.contains(QStringLiteral("un'altra postazione")));
    db::Recordset rs = row(id);
    // The first two checks show that the other payment survives. The last two show that the
    // refused save wrote nothing of its own, neither note nor reminder.
    EXPECT_EQ(rs.money("Pagato"), M("100"));
    EXPECT_TRUE(rs.boolean("flg1"));
    EXPECT_TRUE(rs.text("Note").isEmpty());
    EXPECT_EQ(rs.integer("Sollecito"), 0);
}

VELMARP_ON_BOTH_ENGINES(InstalmentEditing);

}  // namespace
}  // namespace velmarp::collections
