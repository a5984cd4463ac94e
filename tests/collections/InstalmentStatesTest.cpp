// Instalment states, counts by state with their warning, and the kind codes
// of accounting causals.

#include <gtest/gtest.h>

#include "accounting/CausaleContabile.h"
#include "collections/CollectionsDatabase.h"
#include "db/Connection.h"
#include "duedates/InstalmentStates.h"

namespace velmarp::collections {
namespace {

// The defaults describe an open RD instalment with no dates, bank or links. The cases fill the
// fields by position and stop at the last one they need, so a field inserted in the middle would
// shift their values.
struct InstalmentRow {
    const char* tipo = "RD";
    bool settled = false;
    bool modified = false;
    bool issued = false;
    bool paidDate = false;
    long long accounting = 0;
    const char* bank = "";
    long long presentationList = 0;
};

// Tests build their data with addHeader and addInstalment, then call the state and count functions
// on it. The header must share its Numero with the instalments for the counts to reach them from a
// document or registration number.
class InstalmentStates : public ::testing::TestWithParam<db::Engine> {
protected:
    test::CollectionsDatabase db{GetParam()};
    db::Connection& c() { return db.connection(); }

    void addHeader(long long numero, long long numRegMag, long long numReg = 0) {
        c().execute(QStringLiteral("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag, NumReg) VALUES (1, ?, ?, ?)"),
                    {Value(numero), Value(numRegMag), Value(numReg)});
    }
    // Inserts one row and returns its id. The issued and paidDate switches become a fixed date or
    // null, since the table stores dates and not flags.
    long long addInstalment(long long numero, int nRata, const InstalmentRow& r) {
        c().execute(
            QStringLiteral("INSERT INTO ScadRighe (Esercizio, Numero, NRata, Tipo, flg1, Flg2, DataEmissione, "
                           "DataPag, RifNumReg, BancaAppoggio, DistNumero) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {Value(numero), Value(nRata), Value(r.tipo), Value(r.settled), Value(r.modified),
             r.issued ? Value(QDate(2026, 2, 1)) : Value::null(), r.paidDate ? Value(QDate(2026, 3, 1)) : Value::null(),
             Value(r.accounting), Value(r.bank), Value(r.presentationList)});
        // The highest id is the row just inserted, provided that ids grow and that nothing else
        // inserts in between.
        return c().query(QStringLiteral("SELECT MAX(IDRec) FROM ScadRighe")).value(0).toInt();
    }
};

TEST_P(InstalmentStates, StateOfOneInstalment) {
    struct Case {
        InstalmentRow row;
        const char* state;
    };
    // The cases fix which condition wins. Settled beats the rest, even with an issue date, a
    // payment date and a registration present. A registration comes next: it gives 16 when the RB
    // is issued and has a payment date, otherwise 14. Without one, an issue date gives 15 and a
    // bank alone gives 01. The bank does not count for BO, which stays at 00.
    const Case cases[] = {
        {{"RB", true, false, true, true, 5, "B1"}, "11;Rata saldata."},
        {{"RB", false, false, true, true, 5}, "16;Rata Ri.Ba. emessa"},
        {{"RB", false, false, true, false, 5}, "14;Rata contabilizzata."},
        {{"RD", false, false, false, false, 5}, "14;Rata contabilizzata."},
        {{"RB", false, false, true}, "15;Rata RI.BA. emessa."},
        {{"RB", false, false, false, false, 0, "B1"}, "01;Rata RI.BA. appoggiata."},
        {{"BO", false, false, false, false, 0, "B1"}, "00"},
        {{"RD"}, "00"},
    };
    addHeader(1, 1);
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state);
        EXPECT_EQ(GetStatoRata(db.context(), addInstalment(1, ++n, k.row)), QString::fromLatin1(k.state));
    }
    EXPECT_EQ(GetStatoRata(db.context(), 99999), QStringLiteral("10;Rata non esistente."));
    if (GetParam() == db::Engine::SQLite) {  // a legacy -1 counts as set
        const long long legacy = addInstalment(1, ++n, {});
        // The helper binds a bool, so the value -1 has to be written by a direct statement.
        c().execute(QStringLiteral("UPDATE ScadRighe SET flg1 = -1 WHERE IDRec = ?"), {Value(legacy)});
        EXPECT_EQ(GetStatoRata(db.context(), legacy), QStringLiteral("11;Rata saldata."));
    }
}

// The zero date older archives stored in DataEmissione means not issued, as no date does.
TEST_P(InstalmentStates, TheZeroEmissionDateIsNotIssued) {
    addHeader(1, 10);
    struct Case {
        const char* name;
        Value emitted;
        const char* state;
        // The four counts are, in order: settled or modified, issued, ready with a bank, and on a
        // presentation list.
        ConteggioStati counts;
    } cases[] = {
        {"none", Value::null(), "01;Rata RI.BA. appoggiata.", {0, 0, 1, 0}},
        {"the zero date", Value(QDate(1899, 12, 30)), "01;Rata RI.BA. appoggiata.", {0, 0, 1, 0}},
        {"a date", Value(QDate(2026, 2, 1)), "15;Rata RI.BA. emessa.", {0, 1, 0, 0}},
    };
    // One row serves the three cases, because each case overwrites the issue date. The bank is
    // needed: it makes the unissued RB ready, so a wrongly accepted zero date would show up as 15
    // instead of 01.
    const long long id = addInstalment(1, 1, {"RB", false, false, false, false, 0, "B1"});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c().execute(QStringLiteral("UPDATE ScadRighe SET DataEmissione = ? WHERE IDRec = ?"), {k.emitted, Value(id)});
        EXPECT_EQ(GetStatoRata(db.context(), id), QString::fromLatin1(k.state));
        ConteggioStati counts;
        // The state of one row and the counts by document are worked out by separate functions,
        // which must agree on what an issue date means.
        ContaStatiScadenze(db.context(), 1, 0, 10, counts);
        EXPECT_EQ(counts, k.counts);
    }
}

TEST_P(InstalmentStates, CountsAndWarning) {
    addHeader(1, 10);
    addInstalment(1, 1, {"RB", true});                                     // settled
    addInstalment(1, 2, {"RD", false, true});                              // modified
    addInstalment(1, 3, {"RB", false, false, true});                       // issued
    addInstalment(1, 4, {"RB", false, false, false, false, 0, "B1", 12});  // ready and on a list: counted twice
    addInstalment(1, 5, {"BO", false, false, false, false, 0, "B1"});      // a transfer is never ready
    addHeader(2, 20, 77);                                                  // no instalments

    ConteggioStati counts;
    // The total is the sum of the counts, 2 + 1 + 1 + 1, and not the number of rows. It equals the
    // five rows here because the fourth counts twice and the fifth not at all.
    EXPECT_EQ(ContaStatiScadenze(db.context(), 1, 0, 10, counts), 5);
    EXPECT_EQ(counts, (ConteggioStati{2, 1, 1, 1}));
    // The marker text shows whether the call wrote a warning.
    QString text = QStringLiteral("untouched");
    // The result tells which groups are present. All four give 15, while the last two alone give
    // 12 at the end of this test, which leaves 3 for the first two.
    EXPECT_EQ(VerificaScadenzeDoc(db.context(), 1, 0, 10, text), 15);
    EXPECT_EQ(text,
              QStringLiteral("Attenzione: verificare lo stato attuale delle scadenze esistenti per il documento:\n"
                             "- n. 2 scadenze risultano Saldate o modificate\n"
                             "- n. 1 scadenze (RIBA) risultano emesse in definitiva\n"
                             "- n. 1 scadenze (RIBA) risultano appoggiate e pronte per l'emissione\n"
                             "- n. 1 scadenze (RIBA) risultano stampate in definitiva su una distinta di "
                             "presentazione\n"));

    // By accounting registration the document number is ignored.
    text = QStringLiteral("untouched");
    EXPECT_EQ(ContaStatiScadenze(db.context(), 1, 77, 10, counts), 0);
    // The structure still held the counts of the previous call, so zeros here prove that it is
    // reset even when nothing is found.
    EXPECT_EQ(counts, (ConteggioStati{0, 0, 0, 0}));
    EXPECT_EQ(VerificaScadenzeDoc(db.context(), 1, 77, 10, text), 0);
    EXPECT_EQ(VerificaScadenzeDoc(db.context(), 1, 0, 99, text), 0);
    EXPECT_EQ(text, QStringLiteral("untouched"));

    // Registration 77 now has one instalment that is both ready and on a list, so the same call
    // that answered 0 above answers 12.
    addInstalment(2, 1, {"RB", false, false, false, false, 0, "B1", 3});
    EXPECT_EQ(VerificaScadenzeDoc(db.context(), 1, 77, 10, text), 12);
}

TEST_P(InstalmentStates, KindCodesOfAccountingCausals) {
    struct Case {
        const char* code;
        // Columns of TabCauCont to switch on; an empty list leaves the row as inserted.
        std::vector<const char*> flags;
        int kind;
        const char* vatRegister;
    };
    // Where two flags are set, the more specific one decides: RB is 3 and not the invoice's 0, INC
    // is 17 and not 8, NI is 31 and not 0. Kind 0 is also the answer when no flag is set, as NONE
    // shows, so it does not prove that the invoice flag is on.
    const Case cases[] = {
        {"FV", {"ckemfattura"}, 0, "E"},
        {"RB", {"ckemfattura", "ckemricevutabancaria"}, 3, ""},
        {"NCF", {"ckemnotaaccreditofornitore"}, 18, "E"},
        {"FA", {"ckrifattura"}, 8, "R"},
        {"NCR", {"ckrinotaaddebitocliente"}, 21, "R"},
        {"ACC", {"ckripagamentoacconto"}, 15, ""},
        {"INC", {"ckrifattura", "ckvaincassofattura"}, 17, ""},
        {"LIB", {"ckvalibero"}, 22, ""},
        {"FI", {"FAVenINTRA"}, 30, "E"},
        {"NI", {"ckemfattura", "NCVenINTRA"}, 31, ""},
        {"NONE", {}, 0, "E"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        c().execute(QStringLiteral("INSERT INTO TabCauCont (CodCauCont, DesCauCont) VALUES (?, ?)"),
                    {Value(k.code), Value(QStringLiteral("Causale ") + k.code)});
        // A column name cannot be bound as a parameter, so it is put into the statement text; the
        // names come from the constant table above.
        for (const char* flag : k.flags)
            c().execute(
                QStringLiteral("UPDATE TabCauCont SET %1 = ? WHERE CodCauCont = ?").arg(QString::fromLatin1(flag)),
                {Value(true), Value(k.code)});
        const CausaleContabile causal = GetCausaleContabile(db.context(), k.code);
        EXPECT_EQ(causal.CodCauCont, QString::fromLatin1(k.code));
        EXPECT_EQ(causal.DesCauCont, QStringLiteral("Causale ") + k.code);
        EXPECT_EQ(causal.Tipo, k.kind);
        EXPECT_EQ(GetTipoRegistroIva(causal.Tipo), QString::fromLatin1(k.vatRegister));
    }
    // An unknown code gives an empty record of kind 0, the same kind as a plain invoice. A caller
    // has to look at CodCauCont to tell them apart.
    const CausaleContabile missing = GetCausaleContabile(db.context(), "XX");
    EXPECT_TRUE(missing.CodCauCont.isEmpty());
    EXPECT_TRUE(missing.DesCauCont.isEmpty());
    EXPECT_EQ(missing.Tipo, 0);
}

TEST_P(InstalmentStates, DefaultBankOfAParty) {
    // Two banks of the first customer are marked as default, and one answer must still come out.
    // The supplier shares the customer's code, so the lookup has to use the party type as well.
    const char* rows[][4] = {{"C", "000001", "B1", "0"}, {"C", "000001", "B2", "1"}, {"C", "000001", "B3", "1"},
                             {"F", "000001", "F1", "1"}, {"C", "000002", "B4", "0"}};
    for (const auto& r : rows)
        c().execute(QStringLiteral("INSERT INTO BancheCliFor (Tipo, CodAnag, CodBanca, Predefinita) VALUES (?, ?, ?, ?)"),
                    {Value(r[0]), Value(r[1]), Value(r[2]), Value(r[3][0] == '1')});
    EXPECT_EQ(GetBancaPredefinita(db.context(), "C", "000001"), QStringLiteral("B2"));
    EXPECT_EQ(GetBancaPredefinita(db.context(), "c", "000001"), QStringLiteral("B2"));
    EXPECT_EQ(GetBancaPredefinita(db.context(), "F", "000001"), QStringLiteral("F1"));
    // This party has a bank, but none marked as default. The answer is empty and does not fall
    // back to the first bank.
    EXPECT_EQ(GetBancaPredefinita(db.context(), "C", "000002"), QString());
}

VELMARP_ON_BOTH_ENGINES(InstalmentStates);

}  // namespace
}  // namespace velmarp::collections
