// Renumbering a new document within its series, and the accounting check
// offered to extensions.

#include <gtest/gtest.h>

#include "admin/DocRenumber.h"
#include "db/Connection.h"
#include "documents/DocumentsDatabase.h"
#include "support/ScriptedInputBox.h"
#include "support/ScriptedPrompter.h"
#include "support/TestHost.h"
#include "support/Refusals.h"

namespace velmarp::documents {
namespace {

using Input = std::optional<QString>;

// Runs DocCambiaNumero from the first prompt to the written rows, with scripted objects in place
// of the user, and reads the tables back afterwards. The fixture seeds four documents and one
// counter. A test queues typed inputs and button answers before the call, in the order in which
// they will be consumed, then compares the return code and the texts asked with what the header
// row, the counter and the audit log now hold. Documents are addressed by fiscal year and internal
// number, which stay fixed while the printed number changes. DocCheck is tested at the end on
// accounting rows alone, without any scripted answers.
class Renumbering : public ::testing::TestWithParam<db::Engine> {
protected:
    // gtest builds a new fixture object for each test and engine, so this member is constructed
    // anew every time and SetUp fills it again.
    test::DocumentsDatabase db{GetParam()};

    // The session is placed in fiscal year 2 while the seeded documents belong to year 1. Code
    // that took the year from the context instead of from its argument would look in the wrong
    // year and fail these tests.
    void SetUp() override {
        db.addFiscalYear(1, 2026);
        db.addFiscalYear(2, 2027);
        db.context().currentFiscalYear = 2;
        db::Connection& c = db.connection();
        c.execute(QStringLiteral("INSERT INTO TipiDoc (Codice, Descrizione, TipoDocNum) VALUES ('NOTA', 'Nota', 'NOTA')"));
        seedDocuments();
    }
    // In the empty series the dates rise with the numbers: 3 on 01/02, 5 on 10/03, 8 on 20/03.
    // That leaves 6 and 7 as a gap between two dated neighbours, and 9 as the next number. Series
    // B also has a number 5, which must not count as a duplicate or a neighbour of the empty
    // series.
    void seedDocuments() {
        addDocument(1, 1, "", 5, QDate(2026, 3, 10));
        addDocument(1, 2, "", 8, QDate(2026, 3, 20));
        addDocument(1, 3, "", 3, QDate(2026, 2, 1));
        addDocument(1, 4, "B", 5, QDate(2026, 6, 1));
        setCounter("", 9);
    }
    // numero is the internal key and numDoc the printed number that renumbering changes. One date
    // fills both DataDoc and DataReg, so a test can see whether both move together.
    void addDocument(int esercizio, long long numero, const char* serie, long long numDoc, const QDate& date) {
        db.connection().execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, "
                                               "DataDoc, DataReg, Stato) VALUES (?, ?, 'NOTA', ?, ?, ?, ?, 0)"),
                                {Value(esercizio), Value(numero), Value(QString::fromLatin1(serie)), Value(numDoc),
                                 Value(date), Value(date)});
    }
    // NrDoc holds the next number to give out, not the last one used. The row is keyed by the
    // calendar year 2026, not by fiscal year id 1. This is a plain INSERT, so a test that seeds
    // again has to delete the old row first.
    void setCounter(const char* serie, long long next) {
        db.connection().execute(QStringLiteral("INSERT INTO TblNumeri (TipoDoc, Anno, Serie, NrDoc) VALUES ('NOTA', "
                                               "2026, ?, ?)"),
                                {Value(QString::fromLatin1(serie)), Value(next)});
    }
    long long counter(const char* serie = "") {
        return db.connection()
            .query(QStringLiteral("SELECT NrDoc FROM TblNumeri WHERE TipoDoc = 'NOTA' AND Anno = 2026 AND Serie = ?"),
                   {Value(QString::fromLatin1(serie))})
            .integer("NrDoc");
    }
    // Looks the row up by internal number, so the same document is found before and after its
    // NumDoc changes.
    db::Recordset header(long long numero) {
        return db.connection().query(QStringLiteral("SELECT * FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?"),
                                     {Value(numero)});
    }
    int auditRows() {
        return int(db.connection().query(QStringLiteral("SELECT COUNT(*) AS n FROM LOG")).integer("n"));
    }
};

struct Case {
    const char* name;
    // The internal number passed to DocCambiaNumero, not the printed one: 2 here means the
    // document printed as 8.
    long long numero;
    // An empty optional stands for a cancelled input box, as opposed to text that cannot be used.
    std::vector<Input> inputs;
    std::vector<PromptAnswer> answers;  // every message and question, in order
    int result;
    // A negative value skips the check, for the case where there is no row to read.
    long long numDoc;  // the document's number afterwards
    long long next;    // the counter of the empty series afterwards
    // An empty string is itself an expectation: no message or question at all may have appeared.
    const char* lastMessage;
};

TEST_P(Renumbering, EdgeCases) {
    // Number 7 falls between 5 and 8, so dates from 10/03 to 20/03 are accepted, both ends
    // included; 21/03 and 09/03 each bring a message and a new request. The counter follows the
    // series: moving the last document from 8 to 6 lowers it from 9 to 8, moving it to 12 raises
    // it to 13, and moving document 3 from the middle to 20 raises it to 21. Cancelled or
    // unreadable input ends the call silently, while a number already in use is announced before
    // any date is asked.
    const std::vector<Case> cases = {
        {"into a gap, dated on the upper bound", 1, {"7", "20/03/2026"}, {PromptAnswer::Yes, PromptAnswer::Ok}, 0, 7, 9,
         "Numero documento modificato con successo!"},
        {"its own number", 1, {"5"}, {PromptAnswer::Ok}, -9, 5, 9,
         "Il documento NOTA 5 è già esistente! La modifica non verrà effettuata."},
        {"cancelled number", 1, {std::nullopt}, {}, -9, 5, 9, ""},
        {"number 0", 1, {"0"}, {}, -9, 5, 9, ""},
        {"cancelled date", 1, {"7", std::nullopt}, {}, -9, 5, 9, ""},
        {"not a date", 1, {"7", "domani"}, {}, -9, 5, 9, ""},
        {"date one day outside, asked again", 1, {"7", "21/03/2026", "09/03/2026", std::nullopt},
         {PromptAnswer::Ok, PromptAnswer::Ok}, -9, 5, 9, "La data specificata non è valida per la numerazione impostata!"},
        {"answered No", 1, {"7", "15/03/2026"}, {PromptAnswer::No}, -9, 5, 9,
         "Procedere con la variazione del numero documento 5 del 10/03/2026 con il n. 7 del 15/03/2026"},
        {"the last number, downwards", 2, {"6", "20/03/2026"}, {PromptAnswer::Yes, PromptAnswer::Ok}, 0, 6, 8,
         "Numero documento modificato con successo!"},
        {"the last number, upwards: the counter stays ahead", 2, {"12", "20/03/2026"},
         {PromptAnswer::Yes, PromptAnswer::Ok}, 0, 12, 13, "Numero documento modificato con successo!"},
        {"above the counter from the middle", 3, {"20", "31/12/2026"}, {PromptAnswer::Yes, PromptAnswer::Ok}, 0, 20, 21,
         "Numero documento modificato con successo!"},
        {"a number typed with a thousands point", 3, {"1.250", "31/12/2026"}, {PromptAnswer::Yes, PromptAnswer::Ok}, 0,
         1250, 1251, "Numero documento modificato con successo!"},
        {"a number with decimals", 1, {"7,5"}, {}, -9, 5, 9, ""},
        {"not existing", 99, {}, {PromptAnswer::Ok}, -9, -1, 9, "Documento non esistente!"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The cases share one database, so each starts from a fresh seed. This also removes the
        // rows SetUp inserted, which would otherwise be there twice in the first round.
        db.connection().execute(QStringLiteral("DELETE FROM MovMagTestata"));
        db.connection().execute(QStringLiteral("DELETE FROM TblNumeri"));
        seedDocuments();
        test::ScriptedPrompter prompter;
        test::ScriptedInputBox inputs;
        for (const Input& i : k.inputs) inputs.answer(i);
        for (PromptAnswer a : k.answers) prompter.answer(a);
        EXPECT_EQ(DocCambiaNumero(db.context(), 1, k.numero), k.result);
        // Leftover answers mean the call stopped earlier than the case expects, even if the return
        // code happens to match.
        EXPECT_EQ(inputs.pending(), 0);
        EXPECT_EQ(prompter.pending(), 0);
        if (k.numDoc >= 0) EXPECT_EQ(header(k.numero).integer("NumDoc"), k.numDoc);
        EXPECT_EQ(counter(), k.next);
        if (*k.lastMessage) {
            // A fatal assertion, because calling back() on an empty list in the next line would be
            // undefined.
            ASSERT_FALSE(prompter.asked().empty());
            EXPECT_EQ(prompter.asked().back().text, QString::fromUtf8(k.lastMessage));
        } else {
            EXPECT_TRUE(prompter.asked().empty());
        }
        // Only a completed change leaves an audit row. The log is emptied below so that the next
        // case counts from zero.
        EXPECT_EQ(auditRows(), k.result == 0 ? 1 : 0);
        db.connection().execute(QStringLiteral("DELETE FROM LOG"));
    }
}

TEST_P(Renumbering, BoundsNeighboursOrTheDocumentsOwnFiscalYear) {
    test::ScriptedInputBox inputs;
    // Cancelling at the date stops the call once both prompts have been recorded, so the documents
    // stay unchanged for the calls further down.
    inputs.answer(QStringLiteral("7")).answer(std::nullopt);
    DocCambiaNumero(db.context(), 1, 1);
    ASSERT_EQ(inputs.asked().size(), 2u);
    EXPECT_EQ(inputs.asked()[0].prompt, QStringLiteral("Digitare il nuovo numero per il documento:"));
    EXPECT_EQ(inputs.asked()[0].title, QStringLiteral("Modifica numero documento"));
    EXPECT_EQ(inputs.asked()[0].proposed, QStringLiteral("5"));
    // The lower bound is the document's own date: its present number 5 is the nearest one below 7.
    EXPECT_EQ(inputs.asked()[1].prompt, QStringLiteral("Digitare la nuova data per il documento (la data deve essere "
                                                       "compresa tra il 10/03/2026 e il 20/03/2026:"));
    EXPECT_EQ(inputs.asked()[1].proposed, QStringLiteral("10/03/2026"));

    // The only document of series B, in fiscal year 1 while the session is in year 2: the bounds
    // of its own fiscal year beyond the document itself.
    inputs.answer(QStringLiteral("2")).answer(std::nullopt).answer(QStringLiteral("9")).answer(std::nullopt);
    DocCambiaNumero(db.context(), 1, 4);
    EXPECT_EQ(inputs.asked()[3].prompt.toStdString(), "Digitare la nuova data per il documento (la data deve essere "
                                                      "compresa tra il 01/01/2026 e il 01/06/2026:");
    DocCambiaNumero(db.context(), 1, 4);
    EXPECT_EQ(inputs.asked()[5].prompt.toStdString(), "Digitare la nuova data per il documento (la data deve essere "
                                                      "compresa tra il 01/06/2026 e il 31/12/2026:");
}

TEST_P(Renumbering, WritesNumberDatesAndAuditRowTogether) {
    // The due dates name the document by its number and date: they follow.
    db.connection().execute(QStringLiteral("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag, NumDoc, DataDoc, Documento) "
                                           "VALUES (1, 40, 1, 5, ?, 'Nota 2026-5 del 10/03/2026')"),
                            {Value(QDate(2026, 3, 10))});
    test::ScriptedPrompter prompter;
    test::ScriptedInputBox inputs;
    inputs.answer(QStringLiteral("7")).answer(QStringLiteral("15/03/2026"));
    prompter.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    ASSERT_EQ(DocCambiaNumero(db.context(), 1, 1), RenumberDone);
    const db::Recordset h = header(1);
    EXPECT_EQ(h.dateTime("DataDoc").date(), QDate(2026, 3, 15));
    EXPECT_EQ(h.dateTime("DataReg").date(), QDate(2026, 3, 15));
    const db::Recordset log = db.connection().query(QStringLiteral("SELECT * FROM LOG"));
    EXPECT_EQ(log.text("Tipo"), QStringLiteral("DOC"));
    EXPECT_EQ(log.text("Operazione"), QStringLiteral("Cambio numero documento"));
    EXPECT_EQ(log.text("log"), QStringLiteral("Modifica numerazione documento NOTA dal n. 5 del 10/03/2026 al n. 7 "
                                              "del 15/03/2026"));
    EXPECT_EQ(log.integer("RifN1"), 1);
    EXPECT_EQ(log.integer("RifN2"), 1);
    const db::Recordset due = db.connection().query(QStringLiteral("SELECT NumDoc, DataDoc, Documento FROM Scadenze"));
    EXPECT_EQ(due.integer("NumDoc"), 7);
    EXPECT_EQ(due.dateTime("DataDoc").date(), QDate(2026, 3, 15));
    EXPECT_EQ(due.text("Documento"), QStringLiteral("Nota 2026-7 del 15/03/2026"));
}

TEST_P(Renumbering, RefusedStatesAndRights) {
    // Document 1 is completed in its header. Document 2 keeps an open header and has one completed
    // line, which is enough to refuse it with a different message.
    db.connection().execute(QStringLiteral("UPDATE MovMagTestata SET Stato = 10 WHERE Numero = 1"));
    db.connection().execute(QStringLiteral("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, Stato) VALUES "
                                           "(1, 2, 1, 10)"));
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    EXPECT_EQ(DocCambiaNumero(db.context(), 1, 1), RenumberNotDone);
    EXPECT_EQ(prompter.asked().back().text,
              QStringLiteral("Documento completato! Impossibile modificarne la numerazione."));
    EXPECT_EQ(DocCambiaNumero(db.context(), 1, 2), RenumberNotDone);
    EXPECT_EQ(prompter.asked().back().text, QStringLiteral("Una o più righe del documento risultano completate! "
                                                           "Impossibile modificare la numerazione del documento."));
    // Created only after the first two calls, so the rights apply to the third alone. Document 3
    // has an open header and no completed lines, which leaves the missing right as the reason for
    // its refusal.
    test::TestHost host;
    host.rights = [](const QString& key) {
        return key == QLatin1String("vendite\\docmgr") ? QStringList{QStringLiteral("NONE"), QString(), QString()}
                                                    : QStringList{QString(), QString(), QString()};
    };
    EXPECT_EQ(DocCambiaNumero(db.context(), 1, 3), RenumberNotDone);
    EXPECT_TRUE(test::IsRefusal(prompter.asked().back().text)) << (prompter.asked().back().text).toStdString();
    EXPECT_EQ(header(3).integer("NumDoc"), 3);
}

TEST_P(Renumbering, AnExtensionVetoLeavesEverythingAsItWas) {
    test::TestHost host;
    QVariantList raised;
    // A nonzero return is the veto. The hook runs inside the transaction, so refusing there can
    // still undo the number, the dates, the counter and the audit row together.
    host.hooks = [&](const QVariantList& event, QVariant*) {
        raised = event;
        EXPECT_TRUE(db.connection().inTransaction());
        ShowMessage(QStringLiteral("Domanda dell'estensione"));  // never shown while the transaction is open
        return 1;
    };
    test::ScriptedPrompter prompter;
    test::ScriptedInputBox inputs;
    inputs.answer(QStringLiteral("12")).answer(QStringLiteral("20/03/2026"));
    prompter.answer(PromptAnswer::Yes);
    EXPECT_EQ(DocCambiaNumero(db.context(), 1, 2), RenumberNotDone);
    // The last element is 8, the number before the change, and not the requested 12.
    EXPECT_EQ(raised, (QVariantList{QStringLiteral("DocCambiaNumero"), 1, 2LL, 8LL}));
    EXPECT_EQ(prompter.asked().size(), 1u);  // the question only: a veto is not announced
    EXPECT_EQ(header(2).integer("NumDoc"), 8);
    EXPECT_EQ(header(2).dateTime("DataDoc").date(), QDate(2026, 3, 20));
    EXPECT_EQ(counter(), 9);
    EXPECT_EQ(auditRows(), 0);
}

// Workstation A has asked everything when workstation B renumbers another
// document to the same number and commits: A's transaction checks again and
// refuses.
class InterleavingPrompter : public Prompter {
public:
    std::function<void()> beforeFirstConfirmation;
    std::vector<PromptRequest> asked;
    PromptAnswer ask(const PromptRequest& request) override {
        asked.push_back(request);
        if (request.buttons == PromptButtons::YesNo && beforeFirstConfirmation) {
            // The action is taken out and cleared before it runs, because the renumbering it
            // starts asks its own yes/no question through this same prompter. Left in place, it
            // would start itself again from there.
            auto run = std::move(beforeFirstConfirmation);
            beforeFirstConfirmation = nullptr;
            run();
        }
        return request.buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
    }
};

TEST_P(Renumbering, TwoWorkstationsNeverGiveOneNumberToTwoDocuments) {
    // A second connection to the same database lets the other workstation commit separately. Both
    // run on one thread, so a lock held by A while its question is open could not be released
    // until B had finished.
    std::unique_ptr<db::Connection> other = db.openAnother();
    DocumentContext otherContext{*other, QStringLiteral("luigi"), QStringLiteral("PC2")};
    InterleavingPrompter prompter;
    Prompter* previous = &CurrentPrompter();
    SetPrompter(&prompter);
    test::ScriptedInputBox inputs;
    // A takes its number and date before its question appears, so B, started from inside that
    // question, finds the next two entries.
    inputs.answer(QStringLiteral("7")).answer(QStringLiteral("15/03/2026"));   // A: document 5
    inputs.answer(QStringLiteral("7")).answer(QStringLiteral("12/03/2026"));   // B: document 3
    prompter.beforeFirstConfirmation = [&] { EXPECT_EQ(DocCambiaNumero(otherContext, 1, 3), RenumberDone); };
    const int a = DocCambiaNumero(db.context(), 1, 1);
    // The prompter is a local object and must not stay installed once this test returns.
    SetPrompter(previous);
    EXPECT_EQ(a, RenumberNotDone);
    // The last text is A's refusal: it follows A's question, B's question and B's success message.
    EXPECT_EQ(prompter.asked.back().text,
              QStringLiteral("Il documento NOTA 7 è già esistente! La modifica non verrà effettuata."));
    EXPECT_EQ(header(1).integer("NumDoc"), 5);
    EXPECT_EQ(header(3).integer("NumDoc"), 7);
    EXPECT_EQ(db.connection()
                  .query(QStringLiteral("SELECT COUNT(*) AS n FROM MovMagTestata WHERE Esercizio = 1 AND NumDoc = 7"))
                  .integer("n"),
              1);
}

TEST_P(Renumbering, DocCheckFindsTheDocumentInAccounting) {
    db::Connection& c = db.connection();
    c.execute(QStringLiteral("INSERT INTO MovCoTestata (MCDEsercizio, MCNumero, MCSerDocum, MCNumDocum, MCAutom) "
                             "VALUES (1, 40, 'A', 12, 1), (1, 41, 'A', 12, 0), (2, 42, 'A', 13, 0)"));
    QString message = QStringLiteral("invariato");
    // With 1 as the second argument the check passes, although A12 is registered and is refused
    // below with 0. The message must come back untouched whenever the result is 0.
    EXPECT_EQ(DocCheck(c, 1, message, {1, QStringLiteral("A"), 12}), 0);
    EXPECT_EQ(message, QStringLiteral("invariato"));
    // A13 is registered only in fiscal year 2, so asking for year 1 finds nothing.
    EXPECT_EQ(DocCheck(c, 0, message, {1, QStringLiteral("A"), 13}), 0);
    EXPECT_EQ(message, QStringLiteral("invariato"));
    // Movements 40 and 41 both carry A12. The one reported is 41, whose MCAutom is 0.
    EXPECT_EQ(DocCheck(c, 0, message, {1, QStringLiteral("A"), 12}), -9);
    EXPECT_EQ(message, QStringLiteral("Attenzione! Il documento A12 è stato già registrato con il movimento n° 41"));
}

// A TEST_P suite needs to be instantiated with parameter values before its tests run; GetParam
// hands the fixture the value for the current run.
VELMARP_ON_BOTH_ENGINES(Renumbering);

}  // namespace
}  // namespace velmarp::documents
