// A client's code changed or merged into another client: every table that
// names the client follows in one transaction (nothing left at the old code
// but the accounting program's balances), the report counts each table, a
// failure half-way or a stale decision leaves everything as it was, and two
// workstations changing the same client at once never half-move it.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "codechange/ClientCodeChange.h"
#include "codechange/CodeChangeCommand.h"
#include "db/Connection.h"
#include "dialogs/ModalRunner.h"
#include "grid/DataGrid.h"
#include "lists/frmList2.h"
#include "registries/RegistriesTestSupport.h"
#include "support/ScriptedInputBox.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::registries {
namespace {

// Seeds a database in which client 000003 owns rows in each table slice and 000002 is a merge
// target with clashing destination numbers and extension keys, then changes codes and compares
// what belongs to whom. kSlices says which rows belong to a code, and snapshot() runs those
// queries for one code, so a move shows as the old code's earlier snapshot reappearing under the
// new one. everything() dumps whole tables instead, for runs that must leave no trace. Three tests
// reach CambiaCodiceCliente through change(), one drives CambioCodice with scripted answers, and
// one races two connections in two threads. Snapshots of the old code must be taken before the
// change, which empties them.
const QString kAccount = QStringLiteral("1101");

// One table's rows that belong to a client code, as text lines; `prefix`
// goes before the code (the own list "C.").
struct Slice {
    // Becomes the key in Snapshot, so it must be unique: two slices of the same table, such as the
    // debit and credit sides of MovCoDetConti, would overwrite each other under one name.
    const char* name;
    // Holds exactly one placeholder, which snapshot() binds to the prefix plus the code. The
    // column filtered on is left out of the select list, because lines showing the code itself
    // could not be equal before and after a move.
    const char* sql;
    // Slices keyed by the bare code leave this out. With "C." the code 000003 is looked up as
    // C.000003, the key that Listini and TabLis share.
    const char* prefix = "";
};

// The 'C' filters keep rows of a supplier with the same code out of a slice. The literal 1101 in
// the two MovCoDetConti queries must stay equal to kAccount: a line counts as the client's when
// the other side is that account. In the MovMagTestata queries CodDest holds a client code and
// NrDest the number of one of its destinations, so a document can name one client as party and
// another as destination.
const Slice kSlices[] = {
    {"Destinazioni", "SELECT CodDest, RagSoc FROM Destinazioni WHERE TipoAnag = 'C' AND CodAnag = ? ORDER BY CodDest"},
    {"Articoli", "SELECT CodArt FROM Articoli WHERE ClienteAbit = ? ORDER BY CodArt"},
    {"MovCoDetConti dare",
     "SELECT DTCProg FROM MovCoDetConti WHERE DTCContoDare = ? AND DTCContoAvere = '1101' ORDER BY DTCProg"},
    {"MovCoDetConti avere",
     "SELECT DTCProg FROM MovCoDetConti WHERE DTCContoAvere = ? AND DTCContoDare = '1101' ORDER BY DTCProg"},
    {"MovCoTestata", "SELECT MCNumero FROM MovCoTestata WHERE MCTipCliFor = 'C' AND MCCodCliFor = ? ORDER BY MCNumero"},
    {"MovimentiContabili",
     "SELECT MOVNumero FROM MovimentiContabili WHERE MOVTipoConto = 'C' AND MOVCodiceConto = ? ORDER BY MOVNumero"},
    {"MovMagTestata", "SELECT Numero FROM MovMagTestata WHERE TipoControparte = 'C' AND Contropartita = ? ORDER BY Numero"},
    {"MovMagTestata CodDest",
     "SELECT Numero, NrDest FROM MovMagTestata WHERE TipoControparte = 'C' AND CodDest = ? ORDER BY Numero"},
    {"Scadenze", "SELECT Numero FROM Scadenze WHERE Tipo = 'C' AND CodAnag = ? ORDER BY Numero"},
    {"BancheCliFor", "SELECT CodBanca, CC FROM BancheCliFor WHERE Tipo = 'C' AND CodAnag = ? ORDER BY ID"},
    {"Servizi", "SELECT CodArt, Des FROM Servizi WHERE Tipo = 'C' AND Codice = ? ORDER BY ID"},
    {"ServiziPag", "SELECT Descrizione FROM ServiziPag WHERE TipoAnag = 'C' AND CodAnag = ? ORDER BY ID"},
    {"Listini", "SELECT CodArt, Prezzo FROM Listini WHERE CodLis = ? ORDER BY IDRec", "C."},
    {"TabLis", "SELECT flgContratto FROM TabLis WHERE Codice = ?", "C."},
    {"AnagraficheExt", "SELECT Tipo, CodSub FROM AnagraficheExt WHERE TipoAnag = 'C' AND CodAnag = ? ORDER BY Tipo, CodSub"},
    {"TbClient codiceFatt", "SELECT cmclcodcli FROM TbClient WHERE codiceFatt = ? ORDER BY cmclcodcli"},
};

using Snapshot = std::map<std::string, QStringList>;

// GoogleTest builds a new fixture object for each test and each engine value, so SetUp() seeds
// again every time and a test may change the data freely.
class ClientCodeChangeData : public ::testing::TestWithParam<db::Engine> {
protected:
    test::RegistriesDatabase db{GetParam()};
    db::Connection& c() { return db.connection(); }

    void SetUp() override {
        // change() passes kAccount as an argument, while CambioCodice is called without any
        // account; the host context is given the same value.
        db.host().Context().ContoClienti = kAccount;
        // Rows that came with the test database would upset the exact lists and counts expected
        // below. TbClient and Articoli are not emptied, because the seeding updates rows already
        // in them.
        for (const char* table : {"Destinazioni", "MovMagTestata", "Scadenze", "Servizi", "ServiziPag", "BancheCliFor",
                                  "AnagraficheExt", "MovCoTestata", "MovCoDetConti", "MovimentiContabili", "TbSaldCont"})
            c().execute(QStringLiteral("DELETE FROM ") + table);
        // Personal lists go, the other price lists stay.
        c().execute("DELETE FROM Listini WHERE CodLis LIKE 'C.%'");
        c().execute("DELETE FROM TabLis WHERE Codice LIKE 'C.%'");
        // The new client of a merge: its own destinations 1 and 2, its default bank, an extension row.
        addDestination("000002", 1, "Bianchi magazzino");
        // Both numbers are also used by 000003 below, so a merge cannot move the destinations
        // without renumbering them.
        addDestination("000002", 2, "Bianchi uffici");
        c().execute("INSERT INTO BancheCliFor (Tipo, CodAnag, CodBanca, CC, Predefinita) VALUES ('C', '000002', 'BPM01', "
                    "'B1', ?)",
                    {Value(true)});
        // Has the same key, EXT and 1, as one of the rows of 000003. The text in str50a is what
        // later tells the two apart.
        c().execute("INSERT INTO AnagraficheExt (TipoAnag, CodAnag, Tipo, CodSub, str50a) VALUES ('C', '000002', 'EXT', "
                    "'1', 'del nuovo')");
        // The client 000003 in every table.
        addDestination("000003", 1, "Verdi cantiere");
        addDestination("000003", 2, "Verdi deposito");
        // Picks one existing article, whatever its code, which is why the report expects a count
        // of 1.
        c().execute("UPDATE Articoli SET ClienteAbit = '000003' WHERE CodArt = (SELECT MIN(CodArt) FROM Articoli)");
        // Row 1 has the client in debit against 1101, row 2 in credit against 1101, and both
        // follow a change. Row 3 pairs the same code with 4001 and must stay as it is.
        c().execute("INSERT INTO MovCoDetConti (DTCEser, dtcidconti, DTCProg, dtcContoDare, dtcContoAvere) VALUES "
                    "(1, 1, 1, '000003', '1101'), (1, 1, 2, '1101', '000003'), (1, 1, 3, '000003', '4001')");
        // The second row has type F and the same code 000003. Such twins, repeated in the tables
        // below, show up any update that looks at the code and forgets the type.
        c().execute("INSERT INTO MovCoTestata (MCDEsercizio, MCNumero, MCTipCliFor, MCCodCliFor) VALUES (1, 1, 'C', "
                    "'000003'), (1, 2, 'F', '000003')");
        c().execute("INSERT INTO MovimentiContabili (MOVNumero, MOVTipoConto, MOVCodiceConto) VALUES (1, 'C', '000003'), "
                    "(2, 'F', '000003')");
        // 9001 to 9003 are the client's own documents, to destination numbers 0, 1 and 2. 9004 is
        // a supplier's document and must keep 000003 in CodDest. 9005 belongs to client 000001 but
        // goes to destination 1 of 000003, so its destination follows while its party stays. Hence
        // 3 headers and 4 destinations in the report.
        c().execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoControparte, Contropartita, CodDest, NrDest) VALUES "
                    "(1, 9001, 'C', '000003', '000003', 0), (1, 9002, 'C', '000003', '000003', 1), "
                    "(1, 9003, 'C', '000003', '000003', 2), (1, 9004, 'F', '000001', '000003', 0), "
                    "(1, 9005, 'C', '000001', '000003', 1)");
        c().execute("INSERT INTO Scadenze (Esercizio, Numero, Tipo, CodAnag) VALUES (1, 1, 'C', '000003'), "
                    "(1, 2, 'F', '000003')");
        // This is a default bank too, as is the one of 000002, so a merge that moved the row
        // unchanged would leave the target with two defaults.
        c().execute("INSERT INTO BancheCliFor (Tipo, CodAnag, CodBanca, CC, Predefinita) VALUES ('C', '000003', 'BPM01', "
                    "'V1', ?)",
                    {Value(true)});
        c().execute("INSERT INTO Servizi (Tipo, Codice, CodArt, Des) VALUES ('C', '000003', 'CONS', 'Consulenza'), "
                    "('F', '000003', 'CONS', 'Del fornitore')");
        c().execute("INSERT INTO ServiziPag (TipoAnag, CodAnag, Descrizione) VALUES ('C', '000003', 'Incasso')");
        // The description repeats the code, so moving the key alone would leave the old code
        // visible in the text.
        c().execute("INSERT INTO TabLis (Codice, Descrizione, Tipo, flgContratto) VALUES ('C.000003', 'Listino "
                    "personalizzato 000003', 1, ?)",
                    {Value(false)});
        c().execute("INSERT INTO Listini (CodLis, CodArt, Prezzo) VALUES ('C.000003', 'A1', 10), ('C.000003', 'A2', 20)");
        // Row 1 clashes with the row of 000002 and row 2 does not, which gives a merge one row to
        // leave behind and one to move.
        c().execute("INSERT INTO AnagraficheExt (TipoAnag, CodAnag, Tipo, CodSub, str50a) VALUES ('C', '000003', 'EXT', "
                    "'1', 'del vecchio'), ('C', '000003', 'EXT', '2', 'solo del vecchio')");
        // Billed to itself, and 000001 billed to it.
        c().execute("UPDATE TbClient SET codiceFatt = '000003' WHERE cmclcodcli IN ('000001', '000003')");
        // This row makes the report end with the request to recalculate the balances, and it must
        // still be there after the change.
        c().execute("INSERT INTO TbSaldCont (SCTipoConto, SCCodiceConto, SCEsercizio) VALUES ('C', '000003', 1)");
    }

    void addDestination(const char* party, int number, const char* name) {
        c().execute("INSERT INTO Destinazioni (TipoAnag, CodAnag, CodDest, RagSoc) VALUES ('C', ?, ?, ?)",
                    {Value(party), Value(number), Value(name)});
    }

    QStringList rows(const QString& sql, const std::vector<Value>& params = {}) { return db.rows(sql, params); }

    // A slice without rows still gets its key, with an empty list. Two snapshots therefore have
    // the same keys and can be compared whole, and at() finds any slice name.
    Snapshot snapshot(const QString& code) {
        Snapshot s;
        for (const Slice& slice : kSlices)
            s[slice.name] = rows(slice.sql, {Value(QString::fromLatin1(slice.prefix) + code)});
        return s;
    }

    // Every table whole, to compare before and after a change that must change nothing.
    QStringList everything() {
        QStringList all;
        // LOG is in the list, so a run that is rolled back may not leave its log entry either. The
        // table name goes in before its rows, so a difference can be placed. Ordering by column
        // position works without knowing the column names.
        for (const char* table : {"TbClient", "Destinazioni", "MovMagTestata", "Scadenze", "Servizi", "ServiziPag",
                                  "BancheCliFor", "AnagraficheExt", "MovCoTestata", "MovCoDetConti",
                                  "MovimentiContabili", "TbSaldCont", "Listini", "TabLis", "Articoli", "LOG"})
            all << QString::fromLatin1(table) << rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table));
        return all;
    }

    // The user and PC given here are the ones expected back in the LOG row. `step` is called with
    // table names during the change, which lets a test break off in the middle; left empty,
    // nothing is hooked in.
    CodeChangeResult change(const QString& from, const QString& to, bool merge, QString& report,
                            const CodeChangeStep& step = {}) {
        return CambiaCodiceCliente(c(), {from, to, merge}, {"Tester", "PC1", kAccount}, report, step);
    }
};

TEST_P(ClientCodeChangeData, AChangeMovesEveryTableAndLeavesOnlyTheBalances) {
    const Snapshot before = snapshot("000003");
    const QStringList name = rows("SELECT cmclragsoc, Stato FROM TbClient WHERE cmclcodcli = '000003'");
    QString report;
    ASSERT_EQ(change("000003", "000009", false, report), CodeChangeResult::Done);

    // Not const, because entries that are expected to differ are checked on their own and then set
    // level with `before`, so that one comparison can cover the rest.
    Snapshot after = snapshot("000009");
    // Documents of the old client and the other client's document to its destination.
    EXPECT_EQ(after["MovMagTestata CodDest"], (QStringList{"9001|0", "9002|1", "9003|2", "9005|1"}));
    after["MovMagTestata CodDest"] = before.at("MovMagTestata CodDest");
    // The client billed to itself is billed to its new code.
    EXPECT_EQ(after["TbClient codiceFatt"], (QStringList{"000001", "000009"}));
    // This slice lists client codes, so it does change: 000001 and 000003 before, 000001 and
    // 000009 after. Without this line the comparison of the two maps would fail on a correct
    // change.
    after["TbClient codiceFatt"] = before.at("TbClient codiceFatt");
    EXPECT_EQ(after, before);
    // The slices for codiceFatt and for the destinations on documents are included, so references
    // held by other clients must have let go of the old code as well.
    for (const auto& [table, left] : snapshot("000003")) EXPECT_TRUE(left.isEmpty()) << table;
    EXPECT_EQ(rows("SELECT cmclragsoc, Stato FROM TbClient WHERE cmclcodcli = '000009'"), name);
    // A plain change renames the client's record. A merge, by contrast, keeps the old record and
    // marks it.
    EXPECT_TRUE(rows("SELECT cmclcodcli FROM TbClient WHERE cmclcodcli = '000003'").isEmpty());
    // What is not the client's stays: the supplier's rows, the pairing with another account, the balances.
    EXPECT_EQ(rows("SELECT Numero FROM MovMagTestata WHERE CodDest = '000003'"), QStringList{"9004"});
    EXPECT_EQ(rows("SELECT DTCProg FROM MovCoDetConti WHERE dtcContoDare = '000003'"), QStringList{"3"});
    EXPECT_EQ(rows("SELECT Numero FROM Scadenze WHERE CodAnag = '000003'"), QStringList{"2"});
    EXPECT_EQ(rows("SELECT CodArt FROM Servizi WHERE Codice = '000003'"), QStringList{"CONS"});
    EXPECT_EQ(rows("SELECT SCEsercizio FROM TbSaldCont WHERE SCCodiceConto = '000003'"), QStringList{"1"});
    // The TabLis slice reads the contract flag alone, so the rewritten description needs a check
    // of its own.
    EXPECT_EQ(rows("SELECT Descrizione FROM TabLis WHERE Codice = 'C.000009'"),
              QStringList{"Listino personalizzato 000009"});

    // The report is compared whole, so an extra line or another order fails too. The count of 4
    // destinations against 3 document headers comes from 9005, and the 2 billed clients are 000001
    // and the client itself.
    EXPECT_EQ(report, QStringLiteral("Modifica cod. cliente 000003 in 000009:\n"
                                     "- Destinazioni modificate: 2\n"
                                     "- Cliente abituale su articoli: 1\n"
                                     "- testate regitrazioni contabili modificate: 1\n"
                                     "- Movimenti contabili modificati: 1\n"
                                     "- Testate documenti modificate: 3\n"
                                     "- Destinazioni su Testate documenti modificate: 4\n"
                                     "- Testate scadenze modificate: 1\n"
                                     "- Banche cliente modificate: 1\n"
                                     "- Servizi modificati: 1\n"
                                     "- Pagamenti servizi modificati: 1\n"
                                     "- Righe listino personalizzato modificate: 2\n"
                                     "- Estensioni anagrafiche modificate: 2\n"
                                     "- Clienti fatturati al codice modificati: 2\n"
                                     "- Il vecchio codice ha saldi contabili: ricalcolare i saldi nel programma di "
                                     "contabilità.\n"
                                     "Il vecchio codice 000003 è stato sostituito correttamente."));
    // One entry is expected for the whole change, not one for each table.
    const QStringList log = rows("SELECT Tipo, Operazione, utente, PCName FROM LOG WHERE Tipo = 'ANAGCLI'");
    EXPECT_EQ(log, QStringList{"ANAGCLI|Cambio codice|Tester|PC1"});
}

// The merge into a client with destinations 1 and 2: the old client's 1 and 2
// become 3 and 4, and the documents that named them follow.
TEST_P(ClientCodeChangeData, AMergeRenumbersDestinationsAndCancelsTheOldClient) {
    const Snapshot before = snapshot("000003");
    // Needed next to `before` because the target already owns rows: the merged slices are its own
    // rows plus those of the old client.
    const Snapshot target = snapshot("000002");
    QString report;
    ASSERT_EQ(change("000003", "000002", true, report), CodeChangeResult::Done);

    Snapshot after = snapshot("000002");
    // The target's greatest number is 2, so the old client's destinations move up by 2: 1 becomes
    // 3 and 2 becomes 4.
    EXPECT_EQ(after["Destinazioni"],
              (QStringList{"1|Bianchi magazzino", "2|Bianchi uffici", "3|Verdi cantiere", "4|Verdi deposito"}));
    // Follows the same shift: 9002 goes from 1 to 3, 9003 from 2 to 4, and 9005 of the other
    // client from 1 to 3. 9001 keeps 0, for which no destination row was seeded.
    EXPECT_EQ(after["MovMagTestata CodDest"], (QStringList{"9001|0", "9002|3", "9003|4", "9005|3"}));
    EXPECT_EQ(after["MovMagTestata"], before.at("MovMagTestata"));
    EXPECT_EQ(after["Servizi"], before.at("Servizi"));
    EXPECT_EQ(after["Listini"], before.at("Listini"));
    // The slice is ordered by ID and the target's bank was inserted first, so its row comes before
    // the moved one. Both accounts are at BPM01 and both survive: a shared bank code does not
    // count as a duplicate.
    EXPECT_EQ(after["BancheCliFor"], target.at("BancheCliFor") + before.at("BancheCliFor"));
    // The new client's default stays the only one.
    EXPECT_EQ(rows("SELECT CC FROM BancheCliFor WHERE CodAnag = '000002' AND Predefinita = " +
                   c().dialect().boolLiteral(true)),
              QStringList{"B1"});
    // The extension row whose key the new client has stays with the cancelled one.
    EXPECT_EQ(after["AnagraficheExt"], (QStringList{"EXT|1", "EXT|2"}));
    // The slice above looks the same whichever EXT 1 row won. The text proves that the target's
    // own row was kept and not overwritten.
    EXPECT_EQ(rows("SELECT str50a FROM AnagraficheExt WHERE CodAnag = '000002' ORDER BY CodSub"),
              (QStringList{"del nuovo", "solo del vecchio"}));
    EXPECT_EQ(rows("SELECT CodSub FROM AnagraficheExt WHERE CodAnag = '000003'"), QStringList{"1"});
    // The old client remains as a record in state -2 instead of disappearing, which also gives the
    // extension row left behind an owner.
    EXPECT_EQ(rows("SELECT Stato FROM TbClient WHERE cmclcodcli = '000003'"), QStringList{"-2"});
    // The other client billed to the old code follows; the cancelled one keeps its own row.
    EXPECT_EQ(rows("SELECT cmclcodcli, codiceFatt FROM TbClient WHERE cmclcodcli IN ('000001', '000003') ORDER BY 1"),
              (QStringList{"000001|000002", "000003|000003"}));
    // The target has taken over a personal list, so its flag for one must be set.
    EXPECT_EQ(rows("SELECT cmcllistinoadhoc FROM TbClient WHERE cmclcodcli = '000002'"),
              QStringList{Value(true).toText()});
    // In a merge the destinations are added under new numbers, and the report has no line for
    // them: the heading is followed directly by the articles.
    EXPECT_TRUE(report.startsWith("Modifica cod. cliente 000003 in 000002:\n- Cliente abituale su articoli: 1\n"));
    EXPECT_FALSE(report.contains("- Destinazioni modificate"));
    // Of the two extension rows one is counted as moved and one as left behind. The texts go
    // through fromUtf8 because one of them has an accented letter.
    for (const char* line : {"- Destinazioni su Testate documenti modificate: 4\n", "- Testate documenti modificate: 3\n",
                             "- Estensioni anagrafiche modificate: 1\n",
                             "- Estensioni anagrafiche rimaste al vecchio codice perché già presenti nel nuovo: 1\n",
                             "- Banche cliente modificate: 1\n"})
        EXPECT_TRUE(report.contains(QString::fromUtf8(line))) << line;
    EXPECT_TRUE(report.endsWith("Il vecchio codice 000003 è stato unito correttamente al nuovo codice 000002"));
}

TEST_P(ClientCodeChangeData, AFailureHalfWayOrAStaleDecisionChangesNothing) {
    const QStringList before = everything();
    QString report;
    {
        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok);
        EXPECT_EQ(change("000003", "000009", false, report,
                         [](const QString& table) {
                             // The exception has to be caught inside the change and come back as
                             // Failed. Were it to escape, the test would end here with an error.
                             if (table == "Servizi") throw std::runtime_error("disco pieno");
                         }),
                  CodeChangeResult::Failed);
        // The failure is announced to the user in a single message.
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked()[0].title, "Cambio codice cliente");
    }
    EXPECT_EQ(everything(), before);
    // Asked as a change, but the new code is a client by now; asked as a merge, but it is gone; the old one is gone.
    EXPECT_EQ(change("000003", "000002", false, report), CodeChangeResult::Stale);
    EXPECT_EQ(change("000003", "000009", true, report), CodeChangeResult::Stale);
    EXPECT_EQ(change("000077", "000009", false, report), CodeChangeResult::Stale);
    // Compared with the same dump from the start of the test, so the three stale calls must not
    // have written a log entry either.
    EXPECT_EQ(everything(), before);
}

// The command: the old code found ignoring case, the new one in the code's
// rule, refusals before anything, the merge question.
TEST_P(ClientCodeChangeData, TheCommandAsksChecksAndReports) {
    db.host().Session().IDPC = "PC1";
    const QStringList before = everything();
    // Answers are used up in the order queued, and asked() keeps growing through the whole test.
    // The fixed positions 1 to 4 below therefore shift if a message is added or dropped earlier
    // on.
    test::ScriptedPrompter prompter;
    test::ScriptedInputBox boxes;
    prompter.answer(PromptAnswer::Ok);
    EXPECT_FALSE(CambioCodice(c(), "cli", "000077"));
    EXPECT_EQ(prompter.asked().back().text, "Il codice cliente '000077' non esiste!");
    // The same code in other case, then too long; then cancelled.
    boxes.answer(QStringLiteral("000003")).answer(QStringLiteral("12345678901234567")).answer(std::nullopt);
    // One call shows the input box three times: each of the two bad codes gets a message and the
    // box comes back, and the cancelled box ends the call without a message. The long code has 17
    // characters, one over the limit.
    prompter.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    EXPECT_FALSE(CambioCodice(c(), "CLI", "000003"));
    EXPECT_EQ(prompter.asked()[1].text, "Il nuovo codice coincide con il vecchio!");
    EXPECT_TRUE(prompter.asked()[2].text.contains("al massimo 16 caratteri"));
    // No to the merge question.
    boxes.answer(QStringLiteral("2"));
    // The typed 2 is completed to 000002, which is an existing client and so leads to the merge
    // question. Answering No still brings a closing message, hence the second answer.
    prompter.answer(PromptAnswer::No).answer(PromptAnswer::Ok);
    EXPECT_FALSE(CambioCodice(c(), "cli", "000003"));
    EXPECT_EQ(prompter.asked()[3].text, "Il nuovo codice '000002' identifica già il cliente 'Bianchi S.r.l.'. Procedere "
                                        "con l'unione delle anagrafiche?");
    EXPECT_TRUE(prompter.asked()[4].text.endsWith("Modifica codice non eseguita!"));
    // A merge needs the right to delete clients.
    db.host().levels["archivi\\clienti"] = "EDIT";
    // Under EDIT the question is asked and answered Yes first; the refusal for the missing right
    // to delete comes after it.
    boxes.answer(QStringLiteral("000002"));
    prompter.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    EXPECT_FALSE(CambioCodice(c(), "cli", "000003"));
    EXPECT_TRUE(prompter.asked().back().text.contains("eliminazione"));
    // Covers the four refused calls together, down to the LOG table.
    EXPECT_EQ(everything(), before);

    // A lower-case key and a code typed without its mask.
    boxes.answer(QStringLiteral("abc9"));
    prompter.answer(PromptAnswer::Ok);
    // The code comes back in upper case and is not filled with zeros as the digits were. The level
    // is still EDIT, so a change without a merge does not need the right to delete.
    EXPECT_EQ(CambioCodice(c(), "cli", "000003"), "ABC9");
    EXPECT_TRUE(prompter.asked().back().text.startsWith("Modifica codice avvenuta con successo!\nModifica cod. cliente "
                                                        "000003 in ABC9:"));
    EXPECT_EQ(rows("SELECT cmclcodcli FROM TbClient WHERE cmclcodcli = 'ABC9'"), QStringList{"ABC9"});
    // The menu entry without a code: the client list asks for the client.
    ScopedModalRunner list([](QDialog& dialog) {
        // Any other dialog gets 0 without being touched, so the test does not type into a window
        // it does not know.
        auto* clients = dynamic_cast<frmList2*>(&dialog);
        if (!clients) return 0;
        clients->searchBox()->clear();
        for (const QChar ch : QStringLiteral("ABC9")) {
            // For digits and capital letters the Qt key codes equal the character codes, so the
            // character can serve as the key as well. A lower-case letter would not match its key
            // code.
            QKeyEvent key(QEvent::KeyPress, ch.unicode(), Qt::NoModifier, QString(ch));
            QApplication::sendEvent(clients->grid(), &key);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(clients->grid(), &enter);
        return 1;
    });
    // 000003 is free again because the change to ABC9 renamed its record. This call therefore
    // needs no merge question.
    boxes.answer(QStringLiteral("000003"));
    prompter.answer(PromptAnswer::Ok);
    EXPECT_EQ(CambioCodice(c(), "cli", ""), "000003");
    // The prompt names ABC9, which shows that the row picked in the list reached the command.
    EXPECT_EQ(boxes.asked().back().prompt, "Specificare il nuovo codice da sostituire al cod. ABC9:");
    db.host().levels["archivi\\clienti"] = "VIEW";
    // With VIEW a single message is queued and no input box: the refusal has to come before a new
    // code is asked for.
    prompter.answer(PromptAnswer::Ok);
    EXPECT_FALSE(CambioCodice(c(), "cli", "000003"));
    // A call that stopped too early would leave some of its scripted answers unused.
    EXPECT_EQ(prompter.pending() + boxes.pending(), 0);
}

// Two workstations changing the same client at once: one does it, the other
// finds the client gone; nothing is half moved.
TEST_P(ClientCodeChangeData, TwoWorkstationsAtOnce) {
    db::ConnectionSettings settings = db.settings();
    // A long wait for a locked database, so that the second workstation waits for the first to
    // finish and gets to see the client gone, instead of giving up on the lock.
    settings.busyTimeoutMs = 60000;
    auto first = db::OpenConnection(settings);
    auto second = db::OpenConnection(settings);
    CodeChangeResult a{}, b{};
    QString ra, rb;
    // Each thread has its own connection, result and report, so nothing is shared but the
    // database. The two targets differ and are both free, which leaves the disappearance of 000003
    // as the one reason for a refusal. The catalogue is set here because these connections are not
    // the fixture's.
    auto run = [](db::Connection& on, const QString& to, CodeChangeResult& result, QString& report) {
        on.setCatalogue(&schema::CompanyCatalogue());
        result = CambiaCodiceCliente(on, {"000003", to, false}, {"W", "PC", kAccount}, report);
    };
    std::thread ta([&] { run(*first, "000010", a, ra); });
    std::thread tb([&] { run(*second, "000011", b, rb); });
    ta.join();
    tb.join();
    // Either thread may win, so the outcomes are counted. Two Done would break the first sum, and
    // a Failed on either side would leave one of the sums at 0.
    EXPECT_EQ(int(a == CodeChangeResult::Done) + int(b == CodeChangeResult::Done), 1);
    EXPECT_EQ(int(a == CodeChangeResult::Stale) + int(b == CodeChangeResult::Stale), 1);
    const QString winner = a == CodeChangeResult::Done ? "000010" : "000011";
    const QString loser = a == CodeChangeResult::Done ? "000011" : "000010";
    // The refused target must own nothing at all, and neither may the old code, so no row can have
    // been split between the two.
    for (const auto& [table, moved] : snapshot(loser)) EXPECT_TRUE(moved.isEmpty()) << table;
    for (const auto& [table, left] : snapshot("000003")) EXPECT_TRUE(left.isEmpty()) << table;
    EXPECT_EQ(snapshot(winner)["Servizi"], QStringList{"CONS|Consulenza"});
    // The refused workstation leaves no log entry.
    EXPECT_EQ(rows("SELECT Tipo FROM LOG WHERE Tipo = 'ANAGCLI'").size(), 1);
}

// Tests written with TEST_P do not run until their suite is instantiated with parameter values,
// here the database engines.
VELMARP_ON_BOTH_ENGINES(ClientCodeChangeData);

}  // namespace
}  // namespace velmarp::registries
