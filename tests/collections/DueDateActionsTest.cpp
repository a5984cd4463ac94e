// The due-date actions of "contab\scadenzeexec": their questions, their
// effect on instalments in every state, refused identifier lists and rights.

#include <gtest/gtest.h>

#include "collections/ScheduleFixture.h"
#include "db/Connection.h"
#include "schedule/DueDateActions.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::collections {
namespace {

using test::InstalmentRow;

// Holds one instalment in each state the actions tell apart, so that a test can check both the
// rows it selects and the ones it must leave alone.
class DueDateActions : public ::testing::TestWithParam<db::Engine> {
protected:
    // Runs before each test and is also called by hand between the cases of the first one, so it
    // has to refill the four ids. The 77 on the last row is what sets it apart from the plain
    // settled one: its settlement comes from accounting.
    void SetUp() override {
        open = db.add({1, 1, QDate(2026, 3, 31), "100"});
        suspended = db.add({1, 2, QDate(2026, 4, 30), "100", "000001", "C", "0", false, true});
        settled = db.add({2, 1, QDate(2026, 3, 31), "200", "000001", "C", "200", true});
        accounted = db.add({3, 1, QDate(2026, 3, 31), "300", "000001", "C", "300", true, false, 77});
    }

    // "level/dated/suspended/settled/paid/stamped" of one instalment.
    std::string state(long long id) {
        // The column User is quoted through the dialect, as the name is reserved on some engines,
        // and read back under the alias U.
        db::Recordset rs = db.connection().query(
            QStringLiteral("SELECT Sollecito, DtSollecito, flg3, flg1, Pagato, c_Pagato, DataPag, %1 AS U "
                           "FROM ScadRighe WHERE IDRec = ?")
                .arg(db.connection().dialect().identifier(QStringLiteral("User"))),
            {Value(id)});
        // A missing reminder level reads "-", distinct from a stored 0. An instalment reminded
        // once by mario gives "1/dated///0/mario".
        return (rs.value("Sollecito").isNull() ? std::string("-") : std::to_string(rs.integer("Sollecito"))) + '/' +
               (rs.value("DtSollecito").isNull() ? "" : "dated") + '/' + (rs.boolean("flg3") ? "suspended" : "") +
               '/' + (rs.boolean("flg1") ? "settled" : "") + '/' + rs.money("Pagato").toString() + '/' +
               rs.text("U").toStdString();
    }
    // The order open, suspended, settled, accounted is the one in which the cases list their
    // expected texts.
    std::vector<std::string> states() { return {state(open), state(suspended), state(settled), state(accounted)}; }
    QString ids(std::initializer_list<long long> list) {
        QStringList parts;
        for (long long id : list) parts << QString::number(id);
        return parts.join(QLatin1Char(','));
    }

    test::ScheduleDatabase db{GetParam()};
    test::ScriptedPrompter prompts;
    long long open = 0, suspended = 0, settled = 0, accounted = 0;
};

TEST_P(DueDateActions, WordsOnInstalmentStates) {
    struct Case {
        const char* word;
        std::vector<int> rows;  // 0 open, 1 suspended, 2 settled, 3 settled by accounting
        PromptAnswer answer;
        int result;
        const char* question;  // empty: none asked
        std::vector<std::string> after;
    };
    // Mixed spellings show that case does not matter, and a leading minus undoes the action. The
    // user stamp marks the rows really changed: SOSPENDI on rows 0 and 1 stamps only the open one,
    // and -SALDO on 0, 2 and 3 reopens row 2 with 0 paid while the one settled by accounting keeps
    // its 300. The question is singular for one row and plural for more.
    const std::vector<Case> cases = {
        {"sollecita", {0}, PromptAnswer::Yes, 0, "Sollecitare la rata selezionata?",
         {"1/dated///0/mario", "-//suspended//0/", "-///settled/200/", "-///settled/300/"}},
        {"-SOLLECITA", {0, 2}, PromptAnswer::Yes, 0, "Annullare il sollecito registrato per le rate selezionate?",
         {"-////0/mario", "-//suspended//0/", "-///settled/200/mario", "-///settled/300/"}},
        {"SOSPENDI", {0, 1}, PromptAnswer::Yes, 0, "Sospendere le rate selezionate?",
         {"-//suspended//0/mario", "-//suspended//0/", "-///settled/200/", "-///settled/300/"}},
        {"-sospendi", {0, 1}, PromptAnswer::Yes, 0, "Riprendere le rate selezionate?",
         {"-////0/", "-////0/mario", "-///settled/200/", "-///settled/300/"}},
        {"-SALDO", {0, 2, 3}, PromptAnswer::Yes, 0, "Annullare il saldo per le rate selezionate?",
         {"-////0/", "-//suspended//0/", "-////0/mario", "-///settled/300/"}},
        {"SOSPENDI", {0}, PromptAnswer::No, ActionDeclined, "Sospendere la rata selezionata?",
         {"-////0/", "-//suspended//0/", "-///settled/200/", "-///settled/300/"}},
        {"ANNULLA", {0}, PromptAnswer::Yes, ActionUnknown, "",
         {"-////0/", "-//suspended//0/", "-///settled/200/", "-///settled/300/"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.word);
        // Each case starts from the same four instalments.
        db.connection().execute(QStringLiteral("DELETE FROM ScadRighe"));
        // Headers go as well as instalments, because SetUp() adds the same document numbers again.
        db.connection().execute(QStringLiteral("DELETE FROM Scadenze"));
        SetUp();
        // The ids are read after SetUp(), since the rows of the case before are gone and k.rows
        // holds positions, not ids.
        const long long now[] = {open, suspended, settled, accounted};
        QStringList list;
        for (int r : k.rows) list << QString::number(now[r]);
        // A prompter per case makes asked() count this case's questions alone. An answer is
        // scripted only where a question is expected.
        test::ScriptedPrompter local;
        if (*k.question) local.answer(k.answer);
        EXPECT_EQ(EseguiAzioneScadenza(db.context(), QString::fromLatin1(k.word), list.join(','), {}), k.result);
        // Must be an ASSERT: the next line reads the first question, which does not exist if none
        // was asked.
        ASSERT_EQ(local.asked().size(), *k.question ? 1u : 0u);
        if (*k.question) EXPECT_EQ(local.asked()[0].text, QString::fromUtf8(k.question));
        EXPECT_EQ(states(), k.after);
    }
}

TEST_P(DueDateActions, RefusedListsAndRightsChangeNothing) {
    const std::vector<std::string> before = states();
    struct Case {
        const char* word;
        QString ids;
        const char* level;
    };
    // One bad part refuses the whole list, even when it starts with a valid id. The last two lists
    // are fine and fail on the user's level instead, "print" being given in lower case.
    const std::vector<Case> cases = {
        {"SOLLECITA", QStringLiteral("%1,15) OR (1=1").arg(open), ""},
        {"SOSPENDI", QStringLiteral("%1;%2").arg(open).arg(settled), ""},
        {"-SALDO", QStringLiteral("0"), ""},
        {"SOLLECITA", QString(), ""},
        {"VIEW", QStringLiteral("abc"), ""},
        {"SOLLECITA", QString::number(open), "VIEW"},
        {"-SALDO", QString::number(settled), "print"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ids.toStdString() + " " + k.level);
        db.host.level = QString::fromLatin1(k.level);
        test::ScriptedPrompter local;
        local.answer(PromptAnswer::Ok);
        // The callback would set this flag, so the VIEW case also proves that a refused list opens
        // no editor.
        bool opened = false;
        EXPECT_EQ(EseguiAzioneScadenza(db.context(), QString::fromLatin1(k.word), k.ids,
                                       [&](long long) { opened = true; }),
                  ActionRefused);
        EXPECT_FALSE(opened);
        ASSERT_EQ(local.asked().size(), 1u);
        EXPECT_EQ(local.asked()[0].icon, PromptIcon::Warning);
        EXPECT_EQ(states(), before);
    }
}

TEST_P(DueDateActions, ViewOpensTheEditorOnTheFirstInstalmentEvenForAViewer) {
    db.host.level = QStringLiteral("VIEW");
    std::vector<long long> opened;
    // First means first in the list as passed: settled comes before open here although it was
    // added later. No question is asked, and the level VIEW is enough.
    EXPECT_EQ(EseguiAzioneScadenza(db.context(), QStringLiteral("view"), ids({settled, open}),
                                   [&](long long id) { opened.push_back(id); }),
              0);
    EXPECT_EQ(opened, std::vector<long long>{settled});
    EXPECT_TRUE(prompts.asked().empty());
}

// Needs no database, so it is a plain TEST that runs once. Spaces around a number are accepted; a
// sign, an exponent, a zero or an empty part after a comma is not.
TEST(InstalmentIds, OnlyWholePositiveNumbers) {
    struct Case {
        const char* text;
        std::vector<long long> ids;
    };
    const std::vector<Case> cases = {
        {"12", {12}},        {"12,15", {12, 15}}, {" 12 , 15 ", {12, 15}}, {"12,", {}},
        {"12,15) OR (1=1", {}}, {"-3", {}},          {"+3", {}},               {"1e3", {}},
        {"0", {}},           {"", {}},
    };
    for (const Case& k : cases) {
        // The list starts with a stale 99, so a refused text must also empty it, not just return
        // false.
        std::vector<long long> ids{99};
        EXPECT_EQ(ParseInstalmentIds(QString::fromLatin1(k.text), ids), !k.ids.empty()) << k.text;
        EXPECT_EQ(ids, k.ids) << k.text;
    }
}

VELMARP_ON_BOTH_ENGINES(DueDateActions);

}  // namespace
}  // namespace velmarp::collections
