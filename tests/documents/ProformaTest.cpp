// The collected state of proforma rows and of the document, from the money
// collected for it and what the documents made from it bill of its rows.

#include <gtest/gtest.h>

#include "db/Connection.h"
#include "documents/DocumentsDatabase.h"
#include "records/ProformaCollections.h"
#include "support/ScriptedPrompter.h"
#include "seeds/ShippedDocumentTypes.h"

namespace velmarp::documents {
namespace {

Money M(const char* text) { return *Money::parse(text); }

struct ProformaRowSpec {
    const char* taxable;
    const char* vat;
    const char* withholding;
    int kind;
    const char* article;
    const char* billed = "0";  // what an invoice made from the note bills of the row
};

struct ExpectedRow {
    int state;
    const char* impEvaso;
};

struct ProformaCase {
    const char* name;
    bool contributionKept;
    std::vector<ProformaRowSpec> rows;
    const char* collected;
    int headerState;
    std::vector<ExpectedRow> expected;
};

class ProformaCollected : public ::testing::TestWithParam<db::Engine> {
protected:
    test::DocumentsDatabase db{GetParam()};

    void SetUp() override {
        schema::AddShippedDocumentTypes(db.connection());
        db.connection().execute(QStringLiteral("INSERT INTO Articoli (CodArt, TipoZaru, PctRicalcolo) VALUES ('CPA', 2, ?)"),
                                {Value(*Decimal8::parse("4"))});
    }

    void store(const ProformaCase& k, long long numero) {
        db::Connection& c = db.connection();
        c.execute(QStringLiteral("UPDATE TipiDoc SET GestioneCPA = ? WHERE Codice = 'PROF'"), {Value(k.contributionKept)});
        c.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, Stato) VALUES (1, ?, 'PROF', 7)"),
                  {Value(numero)});
        long long n = 0;
        for (const ProformaRowSpec& r : k.rows)
            c.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, Articolo, TipoZaru, "
                                     "Aliquota, AliqRit, CodRit, c_TotImp, Stato, ImpEvaso) VALUES (1, ?, ?, ?, ?, ?, ?, "
                                     "?, ?, 7, ?)"),
                      {Value(numero), Value(++n), Value(r.article), Value(r.kind), Value(*Decimal8::parse(r.vat)),
                       Value(*Decimal8::parse(r.withholding)),
                       // Only a row that withholds carries the withholding code, as the editor writes it.
                       Decimal8::parse(r.withholding)->isZero() ? Value::null() : Value(QStringLiteral("RA")),
                       Value(M(r.taxable)), Value(M("1"))});
        // The invoice made from the note, its rows naming the note's.
        c.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, Stato) VALUES (1, ?, 'FATT', 0)"),
                  {Value(1000 + numero)});
        n = 0;
        for (const ProformaRowSpec& r : k.rows) {
            ++n;
            if (M(r.billed).isZero()) continue;
            c.execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, Articolo, c_TotImp, "
                                     "RifEsercizio, RifNumero, RifNumRiga) VALUES (1, ?, ?, ?, ?, 1, ?, ?)"),
                      {Value(1000 + numero), Value(n), Value(r.article), Value(M(r.billed)), Value(numero), Value(n)});
        }
    }
};

TEST_P(ProformaCollected, RowAndHeaderStatesFollowTheMoney) {
    // A row is completed once the money covers it whole and it is billed
    // whole; it keeps as processed what the documents made from the note
    // bill of it, money collected without an invoice billing nothing.
    const std::vector<ProformaCase> cases = {
        {"NothingCollected", true, {{"100", "22", "0", 0, "ONO"}}, "0", 0, {{0, "0"}}},
        // 1.000 + 22 % − 20 %, and the contribution 40 + 22 %: 1.068,80.
        {"ExactlyTheAmountDue", true, {{"1000", "22", "20", 0, "ONO", "1000"}, {"40", "22", "0", 2, "CPA", "40"}},
         "1068.80", 10, {{10, "1000"}, {10, "40"}}},
        {"HalfOfTheAmountDue", true, {{"1000", "22", "20", 0, "ONO", "500"}, {"40", "22", "0", 2, "CPA", "20"}},
         "534.40", 7, {{7, "500"}, {7, "20"}}},
        {"MoneyRunsOutInTheSecondRow", false, {{"100", "0", "0", 0, "A", "100"}, {"100", "0", "0", 0, "B", "50"}},
         "150", 7, {{10, "100"}, {7, "50"}}},
        // Collected without an invoice: covered, billed by none.
        {"EveryRowCoveredNoneBilled", false, {{"100", "0", "0", 0, "A"}, {"100", "0", "0", 0, "B"}}, "200", 10,
         {{7, "0"}, {7, "0"}}},
        // The money ends at a row boundary with rows left: partly collected;
        // a row billed whole that the money does not cover yet, partly.
        {"EndsAtARowBoundary", false, {{"100", "0", "0", 0, "A", "100"}, {"100", "0", "0", 0, "B", "100"}}, "100", 7,
         {{10, "100"}, {7, "100"}}},
        // A fee without a contribution row: what it costs the client.
        {"TypeWithoutContribution", false, {{"1000", "22", "20", 0, "ONO", "1000"}}, "1020", 10, {{10, "1000"}}},
    };
    long long numero = 0;
    for (const ProformaCase& k : cases) {
        SCOPED_TRACE(k.name);
        store(k, ++numero);
        EXPECT_EQ(RipristinaStatoDocDaIncassi(db.context(), 1, numero, M(k.collected)), k.headerState);
        EXPECT_EQ(db.connection()
                      .query(QStringLiteral("SELECT Stato FROM MovMagTestata WHERE Numero = ?"), {Value(numero)})
                      .integer("Stato"),
                  k.headerState);
        db::Recordset rows = db.connection().query(
            QStringLiteral("SELECT Stato, ImpEvaso FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = ? ORDER BY NumRiga"),
            {Value(numero)});
        ASSERT_EQ(size_t(rows.recordCount()), k.expected.size());
        for (const ExpectedRow& e : k.expected) {
            EXPECT_EQ(rows.integer("Stato"), e.state);
            EXPECT_EQ(rows.money("ImpEvaso"), M(e.impEvaso));
            rows.moveNext();
        }
    }
    // Each restore wrote its reset to the audit log.
    EXPECT_EQ(db.connection().query(QStringLiteral("SELECT ID FROM LOG")).recordCount(), int(cases.size()));
}

TEST_P(ProformaCollected, FailureLeavesTheDocumentAsItWas) {
    store({"", true, {{"100", "22", "0", 0, "ONO"}}, "0", 0, {}}, 1);
    db.connection().execute(QStringLiteral("DROP TABLE LOG"));  // the reset's audit row cannot be written
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    EXPECT_EQ(RipristinaStatoDocDaIncassi(db.context(), 1, 1, M("50")), -1);
    EXPECT_EQ(db.connection().query(QStringLiteral("SELECT Stato FROM MovMagTestata")).integer("Stato"), 7);
    db::Recordset row = db.connection().query(QStringLiteral("SELECT Stato, ImpEvaso FROM MovimentiMagazzino"));
    EXPECT_EQ(row.integer("Stato"), 7);
    EXPECT_EQ(row.money("ImpEvaso"), M("1"));
}

TEST_P(ProformaCollected, AMissingDocumentIsRefusedAndNothingIsLogged) {
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    EXPECT_EQ(RipristinaStatoDocDaIncassi(db.context(), 1, 42, M("50")), -1);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(prompter.asked()[0].text.contains(QStringLiteral("Documento non esistente!")));
    EXPECT_TRUE(db.connection().query(QStringLiteral("SELECT ID FROM LOG")).isEmpty());
}

VELMARP_ON_BOTH_ENGINES(ProformaCollected);

}  // namespace
}  // namespace velmarp::documents
