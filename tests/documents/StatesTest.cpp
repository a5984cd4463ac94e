// Document states: their texts, the change of state with its audit row, and
// locking and unlocking by hand.

#include <gtest/gtest.h>

#include "db/Connection.h"
#include "documents/DocumentsDatabase.h"
#include "records/DocumentStates.h"
#include "support/ScriptedPrompter.h"
#include "support/TestHost.h"
#include "support/Refusals.h"

namespace velmarp::documents {
namespace {

// Codes without a text of their own give an empty string instead of an error: 5 lies between known
// codes, 1 and -1 outside the named ones, and all three read "".
TEST(DocumentStateTexts, EveryCode) {
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "Nuovo"}, {2, "Stampato"}, {5, ""}, {7, "Parz. Evaso"}, {8, "Evaso"}, {10, "Completato"}, {1, ""}, {-1, ""}};
    for (const auto& [code, text] : cases) EXPECT_EQ(DescrizioneStatoDocumento(code), QString::fromUtf8(text)) << code;
    EXPECT_TRUE(IsDocumentEditable(0));
    EXPECT_FALSE(IsDocumentEditable(10));
}

// Works on one document, fiscal year 1 number 5, whose header is in state 7 and whose two rows
// differ in state. Each test acts on it through the state functions, then reads header, rows and
// audit log back from the database.
class DocumentStates : public ::testing::TestWithParam<db::Engine> {
protected:
    test::DocumentsDatabase db{GetParam()};

    void SetUp() override {
        db::Connection& c = db.connection();
        c.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, Stato) VALUES (1, 5, 'FATT', 7)"));
        // Both rows start with a quantity, an amount and a date of processing, and the second with
        // Evasa set, so that a lock which failed to clear one of these columns would show.
        c.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, Stato, Evasa, Qte, ImpEvaso, "
                                 "DataEvasione) VALUES (1, 5, 1, 7, ?, ?, ?, ?), (1, 5, 2, 10, ?, ?, ?, ?)"),
                  {Value(false), Value(*Decimal8::parse("2")), Value(*Money::parse("50")), Value(QDate(2026, 1, 2)),
                   Value(true), Value(*Decimal8::parse("1")), Value(*Money::parse("80")), Value(QDate(2026, 1, 3))});
    }
    // Queries afresh at each call and stands on the first record, so rows().integer("Stato") reads
    // row 1 alone; checking both rows takes a loop.
    db::Recordset rows() {
        return db.connection().query(QStringLiteral("SELECT * FROM MovimentiMagazzino ORDER BY NumRiga"));
    }
    // Has no WHERE clause, so it relies on the fixture storing a single header.
    int headerState() {
        return int(db.connection().query(QStringLiteral("SELECT Stato FROM MovMagTestata")).integer("Stato"));
    }
    db::Recordset audit() { return db.connection().query(QStringLiteral("SELECT * FROM LOG ORDER BY ID")); }
};

// Builds the callback that supplies the reason, checking the title and the proposed text on the
// way. The reason is captured by value because the callback outlives this function's parameter. An
// empty optional stands for no reason given.
ReasonAsker Answer(std::optional<QString> reason) {
    return [reason](const QString& prompt, const QString& title, const QString& proposed) {
        EXPECT_EQ(title, QStringLiteral("Modifica stato"));
        EXPECT_EQ(proposed, QStringLiteral("amministrazione documenti"));
        return reason;
    };
}

TEST_P(DocumentStates, LockAndUnlockClearTheRowsProcessingAndAreAudited) {
    test::ScriptedPrompter prompter;
    // One Yes for the lock and one for the unlock below, taken in that order.
    prompter.answer(PromptAnswer::Yes).answer(PromptAnswer::Yes);
    ASSERT_TRUE(BloccoSbloccoDocumento(db.context(), true, 1, 5, Answer(QStringLiteral("verifica"))));
    EXPECT_EQ(headerState(), 10);
    for (db::Recordset r = rows(); !r.eof(); r.moveNext()) {
        EXPECT_EQ(r.integer("Stato"), 10);
        EXPECT_FALSE(r.boolean("Evasa"));
        EXPECT_EQ(r.decimal("Qte"), Decimal8());
        EXPECT_EQ(r.money("ImpEvaso"), Money());
        EXPECT_TRUE(r.value("DataEvasione").isNull());
        EXPECT_EQ(r.text("User"), QStringLiteral("mario"));
    }
    ASSERT_TRUE(BloccoSbloccoDocumento(db.context(), false, 1, 5, Answer(QStringLiteral("riapertura"))));
    EXPECT_EQ(headerState(), 0);
    // Unlocking brings the rows to 0 as well, not back to the 7 and 10 they had before the lock.
    EXPECT_EQ(rows().integer("Stato"), 0);

    db::Recordset log = audit();
    ASSERT_EQ(log.recordCount(), 2);
    // The recordset stands on the oldest entry, the lock, which is why the reason found is
    // "verifica" and not "riapertura".
    EXPECT_EQ(log.text("Tipo"), QStringLiteral("DOC"));
    EXPECT_EQ(log.text("Operazione"), QStringLiteral("Modifica stato documento"));
    EXPECT_EQ(log.text("log"), QStringLiteral("Modifica stato documento (e stato righe) per: verifica"));
    // RifN1 holds the fiscal year and RifN2 the document number.
    EXPECT_EQ(log.integer("RifN1"), 1);
    EXPECT_EQ(log.integer("RifN2"), 5);
    EXPECT_EQ(log.text("utente"), QStringLiteral("mario"));
    EXPECT_EQ(log.text("PCName"), QStringLiteral("PC1"));
}

TEST_P(DocumentStates, HeaderOnlyChangeLeavesTheRows) {
    ASSERT_EQ(ModificaStatoDocumento(db.context(), 1, 5, 10, false, "motivo"), 0);
    EXPECT_EQ(headerState(), 10);
    EXPECT_EQ(rows().integer("Stato"), 7);
    // The two spaces are expected: the words "(e stato righe)" stand between them when the rows
    // change too.
    EXPECT_EQ(audit().text("log"), QStringLiteral("Modifica stato documento  per: motivo"));
}

TEST_P(DocumentStates, RefusedOrEmptyReasonChangesNothing) {
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::No);
    EXPECT_FALSE(BloccoSbloccoDocumento(db.context(), true, 1, 5, Answer(QStringLiteral("x"))));
    // The Yes confirms the change, the Ok closes the message that nothing was done. An empty
    // reason and a missing one end the same way.
    prompter.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    EXPECT_FALSE(BloccoSbloccoDocumento(db.context(), true, 1, 5, Answer(QString())));
    EXPECT_EQ(prompter.asked().back().text, QStringLiteral("Nessuna modifica eseguita!"));
    prompter.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    EXPECT_FALSE(BloccoSbloccoDocumento(db.context(), true, 1, 5, Answer(std::nullopt)));
    EXPECT_EQ(headerState(), 7);
    EXPECT_TRUE(audit().isEmpty());
}

TEST_P(DocumentStates, LockIsRefusedToAProfileWithoutTheAdministrationOfDocuments) {
    test::ScriptedPrompter prompter;
    test::TestHost host;
    QStringList asked;
    // Records each key asked for and refuses all of them, so the order of the checks can be
    // compared afterwards.
    host.rights = [&asked](const QString& key) {
        asked << key;
        return QStringList{QStringLiteral("NONE"), QString(), QString()};
    };
    prompter.answer(PromptAnswer::Ok);
    EXPECT_FALSE(BloccoSbloccoDocumento(db.context(), true, 1, 5, Answer(QStringLiteral("x"))));
    // The administration of documents and the lock's own key, which it is reached by, decide; the
    // refusal names the first that refuses.
    EXPECT_EQ(asked.mid(0, 2), (QStringList{QStringLiteral("vendite\\docmgr"), QStringLiteral("vendite\\bloccadettaglio")}));
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked().back().text, test::RefusalOf(QStringLiteral("vendite\\docmgr"), QStringLiteral("modifica")));
    EXPECT_EQ(headerState(), 7);
    EXPECT_TRUE(audit().isEmpty());
}

TEST_P(DocumentStates, FailureRollsBackBeforeTheErrorIsShownAndOffersNoGoOn) {
    // The header update fails after the rows were written: the rows go back too.
    db.connection().execute(QStringLiteral("ALTER TABLE MovMagTestata RENAME TO MovMagTestataAltrove"));
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Cancel);
    // The order of writes matters here: with the rows already changed to 10, only a rollback can
    // bring row 1 back to the 7 checked below.
    EXPECT_NE(ModificaStatoDocumento(db.context(), 1, 5, 10, true, "x"), 0);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, QStringLiteral("Modifica stato documento"));
    EXPECT_NE(prompter.asked()[0].buttons, PromptButtons::AbortRetryIgnore);
    EXPECT_EQ(rows().integer("Stato"), 7);
    EXPECT_TRUE(audit().isEmpty());
}

VELMARP_ON_BOTH_ENGINES(DocumentStates);

}  // namespace
}  // namespace velmarp::documents
