// The data rules of the administration of documents: numbering series,
// registration counters, deleting document types and what the types editor
// writes beside the type's row, and locking or unlocking the ticked
// documents of the administration list.

#include <gtest/gtest.h>

#include <map>

#include "admin/DocAdminList.h"
#include "admin/DocTypeStore.h"
#include "admin/NumberingSeries.h"
#include "admin/RegistrationCounter.h"
#include "db/Connection.h"
#include "db/OperationRunner.h"
#include "documents/DocumentsDatabase.h"
#include "support/ScriptedInputBox.h"
#include "support/ScriptedPrompter.h"
#include "support/TestHost.h"
#include "support/Refusals.h"

namespace velmarp::documents {
namespace {

// Gives the tests two fiscal years and two document types that each number by themselves. Tests
// call the administration functions, which ask through a scripted prompter, and then count or read
// the rows left in the tables.
class AdminData : public ::testing::TestWithParam<db::Engine> {
protected:
    test::DocumentsDatabase db{GetParam()};
    db::Connection& c = db.connection();

    void SetUp() override {
        // Fiscal year 1 is 2025 and fiscal year 2 is 2026. Numbering series are keyed by the
        // calendar year, documents and registration counters by the fiscal year, so the two
        // numbers must not be mixed up in a call.
        db.addFiscalYear(1, 2025);
        db.addFiscalYear(2, 2026);
        db.context().currentFiscalYear = 2;
        c.execute(QStringLiteral("INSERT INTO TipiDoc (Codice, Descrizione, TipoDocNum) VALUES ('NOTA', 'Nota', "
                                 "'NOTA'), ('FATT', 'Fattura', 'FATT')"));
    }
    // numero is the registration number within the fiscal year, numDoc the number within the
    // series. The date is 10 January 2026 whatever the fiscal year.
    void addDocument(int esercizio, long long numero, const QString& type, const QString& serie, long long numDoc,
                     int stato = 0) {
        c.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, Stato, "
                                 "DataDoc) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {Value(esercizio), Value(numero), Value(type), Value(serie), Value(numDoc), Value(stato),
                   Value(QDate(2026, 1, 10))});
    }
    // Reads the first column of the first row as an integer, which suits the COUNT queries and
    // single numbers asked for here.
    long long scalar(const QString& sql, const std::vector<Value>& params = {}) {
        return c.query(sql, params).value(0).toInt();
    }
};

// --- numbering series ---

TEST_P(AdminData, SeriesAreAddedOverwrittenAndReadPerCalendarYear) {
    // No answer is queued for the three saves below, and the count at the end of the test confirms
    // that they asked nothing.
    test::ScriptedPrompter prompter;
    c.execute(QStringLiteral("INSERT INTO TblNumeri (TipoDoc, Anno, Serie, NrDoc) VALUES ('NOTA', 2025, '', 40)"));
    EXPECT_TRUE(SaveNumerazione(db.context(), "NOTA", 2026, "", 10));
    EXPECT_TRUE(SaveNumerazione(db.context(), "NOTA", 2026, "B", 7));
    EXPECT_TRUE(SaveNumerazione(db.context(), "NOTA", 2026, "", 4));  // lower numbers are accepted
    // The unnamed series comes first. It holds 4 and not 10, because saving a series that exists
    // overwrites its number without adding a row.
    const std::vector<SeriesCounter> series = LoadNumerazioni(c, "NOTA", 2026);
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0].serie, QString());
    EXPECT_EQ(series[0].nrDoc, 4);
    EXPECT_EQ(series[1].serie, QStringLiteral("B"));
    EXPECT_EQ(series[1].nrDoc, 7);
    EXPECT_EQ(scalar("SELECT NrDoc FROM TblNumeri WHERE Anno = 2025"), 40);
    EXPECT_EQ(c.query("SELECT * FROM TblNumeri WHERE Anno = 2026 AND Serie = 'B'").text("User"), QStringLiteral("mario"));

    prompter.answer(PromptAnswer::Ok);
    // 0 is refused with a message, and the number saved before it is not at risk because the call
    // returns false.
    EXPECT_FALSE(SaveNumerazione(db.context(), "NOTA", 2026, "", 0));
    EXPECT_EQ(prompter.asked().back().text, QStringLiteral("Specificare una numerazione corretta!"));
    EXPECT_TRUE(prompter.asked().size() == 1u);
}

// The check looks at documents of the type itself and of types that follow its numbering, within
// the one year and series.
TEST_P(AdminData, ANextNumberAlreadyUsedAsksFirst) {
    addDocument(2, 1, "NOTA", "", 12);
    // Its date falls in 2026 like the others, so it is the fiscal year that keeps it out; if it
    // counted, saving 15 below would ask as well.
    addDocument(1, 2, "NOTA", "", 30);  // another calendar year
    c.execute(QStringLiteral("INSERT INTO TipiDoc (Codice, Descrizione, TipoDocNum) VALUES ('NOTB', 'Segue', 'NOTA')"));
    addDocument(2, 3, "NOTB", "", 14);  // a type that follows NOTA's numbering
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::No);
    // 14 is taken by the NOTB document alone; the highest number of NOTA itself is 12.
    EXPECT_FALSE(SaveNumerazione(db.context(), "NOTA", 2026, "", 14));
    EXPECT_EQ(prompter.asked().back().text,
              QStringLiteral("Attenzione: il numero indicato risulta già utilizzato. Proseguire ugualmente?"));
    EXPECT_EQ(prompter.asked().back().escapeAnswer, PromptAnswer::No);
    // Answering No leaves no row behind, not even one with the number proposed.
    EXPECT_TRUE(LoadNumerazioni(c, "NOTA", 2026).empty());
    prompter.answer(PromptAnswer::Yes);
    EXPECT_TRUE(SaveNumerazione(db.context(), "NOTA", 2026, "", 14));
    EXPECT_TRUE(SaveNumerazione(db.context(), "NOTA", 2026, "", 15));  // above every number: no question
    // One question for each attempt at 14, none for 15.
    EXPECT_EQ(prompter.asked().size(), 2u);
}

// A series may have a row in TblNumeri, keyed by calendar year, and an old-style one in Tabelle,
// keyed by a code. Deleting it has to remove both together, which is why the call takes both the
// fiscal and the calendar year.
TEST_P(AdminData, DeletingASeriesTakesBothRowsOrNone) {
    c.execute(QStringLiteral("INSERT INTO TblNumeri (TipoDoc, Anno, Serie, NrDoc) VALUES ('NOTA', 2026, 'B', 5), "
                             "('NOTA', 2025, 'B', 9)"));
    c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, \"desc\") VALUES ('NN', ?, 'x')"),
              {Value(OldStyleCounterCode("NOTA", 2, "B"))});
    // The code is the type padded to six characters, the fiscal year in three digits, then the
    // series: "NOTA  " + "002" + "B".
    EXPECT_EQ(OldStyleCounterCode("NOTA", 2, "B"), QStringLiteral("NOTA  002B"));
    test::ScriptedPrompter prompter;
    // A failure between the two deletions: the old-style row comes back with the rollback.
    c.execute(QStringLiteral("ALTER TABLE TblNumeri RENAME TO TblNumeriAltrove"));
    // The Yes confirms the deletion, the Cancel closes the error raised by the renamed table.
    prompter.answer(PromptAnswer::Yes).answer(PromptAnswer::Cancel);
    EXPECT_FALSE(DeleteNumerazione(db.context(), "NOTA", 2, 2026, "B"));
    EXPECT_EQ(prompter.asked().back().title, QStringLiteral("Eliminazione numerazione documento NOTA"));
    // The table gets its name back before the counts, which read it.
    c.execute(QStringLiteral("ALTER TABLE TblNumeriAltrove RENAME TO TblNumeri"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Tabelle WHERE Cat = 'NN'"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TblNumeri"), 2);

    prompter.answer(PromptAnswer::No);
    EXPECT_FALSE(DeleteNumerazione(db.context(), "NOTA", 2, 2026, "B"));
    EXPECT_EQ(prompter.asked().back().escapeAnswer, PromptAnswer::No);
    // The question names the type and the series it deletes.
    EXPECT_TRUE(prompter.asked().back().text.endsWith(
        QStringLiteral("Eliminare la numerazione selezionata (tipo documento NOTA, serie \"B\")?")))
        << prompter.asked().back().text.toStdString();
    prompter.answer(PromptAnswer::Yes);
    EXPECT_TRUE(DeleteNumerazione(db.context(), "NOTA", 2, 2026, "B"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Tabelle WHERE Cat = 'NN'"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TblNumeri"), 1);  // the other year's series stays
}

// --- registration counters ---

TEST_P(AdminData, RegistrationCounterKinds) {
    // What is expected of one kind of counter: the mode and the key it is found by, the code it is
    // stored under, and its texts.
    struct Kind {
        int mode;
        const char* key;
        const char* quale;
        const char* descrizione;
        const char* caption;
        const char* ending;
    };
    const Kind kinds[] = {
        {0, "magazzino\\numerazione", "MVMG", "Movimenti di magazzino", "Progressivi numerazione movimenti di magazzino",
         " movimentazioni di magazzino;"},
        {3, "contab\\numregriba", "RIBA", "Distinte presentazione Ri.Ba.",
         "Progressivo numerazione distinte presentazione Ri.Ba.", " distinte Ri.Ba.;"},
        {4, "contab\\numregass", "ASS", "Assegni", "Progressivo numerazione titoli", " titoli;"},
    };
    test::ScriptedPrompter prompter;
    for (const Kind& k : kinds) {
        const RegistrationCounterKind* kind = RegistrationCounterOfMode(k.mode);
        ASSERT_TRUE(kind);
        // The key is looked up in upper case and still found, so case does not matter. Comparing
        // pointers shows that mode and key lead to the same entry and not to a copy.
        EXPECT_EQ(RegistrationCounterOfKey(QString::fromLatin1(k.key).toUpper()), kind);
        EXPECT_EQ(kind->quale, QString::fromLatin1(k.quale));
        EXPECT_EQ(kind->caption, QString::fromUtf8(k.caption));
        EXPECT_EQ(kind->warningEnding, QString::fromUtf8(k.ending));
        // A counter never saved reads as no value, which is different from 0.
        EXPECT_FALSE(ReadRegistrationCounter(c, 2, kind->quale));
        // The first save creates the row, with the description of its kind beside the number.
        EXPECT_TRUE(SaveRegistrationCounter(db.context(), *kind, 2, 25));
        EXPECT_EQ(ReadRegistrationCounter(c, 2, kind->quale), 25);
        EXPECT_EQ(c.query("SELECT CTDescrizione FROM Contatori WHERE CTEsercizio = 2 AND CTQuale = ?",
                          {Value(kind->quale)})
                      .text("CTDescrizione"),
                  QString::fromUtf8(k.descrizione));
        // The smallest number accepted is 1, so 0 is tested along with a negative one.
        for (long long refused : {0LL, -3LL}) {
            prompter.answer(PromptAnswer::Ok);
            EXPECT_FALSE(SaveRegistrationCounter(db.context(), *kind, 2, refused));
            EXPECT_EQ(prompter.asked().back().text,
                      QStringLiteral("Il numero di registrazione deve essere necessariamente maggiore di 0!"));
        }
    }
    // A mode without a counter gives a null pointer, so callers have to test the result before
    // using it.
    EXPECT_FALSE(RegistrationCounterOfMode(1));
}

TEST_P(AdminData, DocumentsCounterAtOrBelowARegistrationAsks) {
    // Registration number 30 but document number 1: the question below can only come from the
    // registration number.
    addDocument(2, 30, "NOTA", "", 1);
    const RegistrationCounterKind& documents = *RegistrationCounterOfMode(0);
    const RegistrationCounterKind& riba = *RegistrationCounterOfMode(3);
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::No);
    // 30 is already taken, so saving it asks; 31 is past the last registration and goes through.
    // The No leaves the counter without a row.
    EXPECT_FALSE(SaveRegistrationCounter(db.context(), documents, 2, 30));
    EXPECT_EQ(prompter.asked().back().text,
              QStringLiteral("Attenzione: il numero indicato risulta già utilizzato. Proseguire ugualmente?"));
    EXPECT_FALSE(ReadRegistrationCounter(c, 2, "MVMG"));
    EXPECT_TRUE(SaveRegistrationCounter(db.context(), documents, 2, 31));
    // 5 lies below registration 30, but this counter does not number documents, so there is
    // nothing to ask.
    EXPECT_TRUE(SaveRegistrationCounter(db.context(), riba, 2, 5));
    EXPECT_EQ(prompter.asked().size(), 1u);
}

// --- document types ---

TEST_P(AdminData, CausalListsSkipEmptyParts) {
    // A list reads the same with or without bars at its ends. Joining always ends in a bar, so
    // parsing has to drop the empty part after it for a list to come back unchanged.
    EXPECT_EQ(ParseCausalList("|A|B|"), (QStringList{"A", "B"}));
    EXPECT_EQ(ParseCausalList("A|B"), (QStringList{"A", "B"}));
    EXPECT_EQ(ParseCausalList("|"), QStringList());
    EXPECT_EQ(JoinCausalList({"A", "B"}), QStringLiteral("A|B|"));
    EXPECT_EQ(JoinCausalList({}), QString());
}

TEST_P(AdminData, ATypeInUseIsNotDeleted) {
    struct Use {
        const char* name;
        const char* sql;
    };
    // Each statement makes FATT used in one way only, so a check that missed one of the four would
    // fail under that name.
    const Use uses[] = {
        {"a document of another year", "INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc) VALUES (1, 1, 'FATT')"},
        {"numbering", "UPDATE TipiDoc SET TipoDocNum = 'FATT' WHERE Codice = 'NOTA'"},
        {"reports", "UPDATE TipiDoc SET TipoDocRep = 'FATT' WHERE Codice = 'NOTA'"},
        {"turned into", "UPDATE TipiDoc SET NewDocTipo = 'FATT' WHERE Codice = 'NOTA'"},
    };
    test::ScriptedPrompter prompter;
    for (const Use& u : uses) {
        SCOPED_TRACE(u.name);
        c.execute(QString::fromLatin1(u.sql));
        prompter.answer(PromptAnswer::Ok);
        // The deletion rests on the same rule, so the two results must agree.
        EXPECT_TRUE(DocumentTypeInUse(c, "FATT"));
        EXPECT_FALSE(DeleteDocumentType(db.context(), "FATT", "Fattura"));
        EXPECT_EQ(prompter.asked().back().text, QStringLiteral("Il tipo documento 'FATT' è utilizzato da documenti o "
                                                               "da altri tipi documento: impossibile eliminarlo."));
        EXPECT_EQ(prompter.asked().back().icon, PromptIcon::Warning);
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM TipiDoc WHERE Codice = 'FATT'"), 1);
        // Undoes whatever this case set up; otherwise the next one would be refused for the
        // earlier reason.
        c.execute("DELETE FROM MovMagTestata");
        c.execute("UPDATE TipiDoc SET TipoDocNum = 'NOTA', TipoDocRep = NULL, NewDocTipo = NULL WHERE Codice = 'NOTA'");
    }
    // FATT still has its own code in TipoDocNum, as the fixture stored it. If that counted, no
    // type that numbers itself could ever be deleted.
    EXPECT_FALSE(DocumentTypeInUse(c, "FATT"));  // its own numbering does not count
}

TEST_P(AdminData, DeletingATypeTakesItsNumberingOfEveryYearAndItsExtensionRows) {
    // Rows of two calendar years and a named series for FATT, and one row for NOTA that must
    // survive. The old-style codes and extension rows below follow the same pattern.
    c.execute("INSERT INTO TblNumeri (TipoDoc, Anno, Serie, NrDoc) VALUES ('FATT', 2025, '', 3), ('FATT', 2026, 'B', 4), "
              "('NOTA', 2026, '', 8)");
    c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod) VALUES ('NN', 'FATT  001'), ('NN', 'FATT  002B'), "
                             "('NN', 'NOTA  002')"));
    c.execute("INSERT INTO TipiDocExt (Codice, Tipo, CodSub) VALUES ('FATT', 'DOC', '1'), ('FATT', 'REPORT', '1'), "
              "('NOTA', 'DOC', '1')");
    test::ScriptedPrompter prompter;
    // Deleting takes two confirmations, and a No to the second still stops it with everything in
    // place.
    prompter.answer(PromptAnswer::Yes).answer(PromptAnswer::No);
    EXPECT_FALSE(DeleteDocumentType(db.context(), "FATT", "Fattura"));
    EXPECT_EQ(prompter.asked()[0].text, QStringLiteral("Attenzione l'eliminazione di una tipologia di documento può "
                                                       "causare delle gravi anomalie nel funzionamento della procedura!\n"
                                                       "Eliminare il tipo di documento 'Fattura' ?"));
    EXPECT_EQ(prompter.asked()[1].text, QStringLiteral("Riconfermi l'eliminazione del tipo documento 'Fattura' ?\n(Tutte "
                                                       "le numerazioni relative al tipo documento verranno eliminate.)"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TipiDoc WHERE Codice = 'FATT'"), 1);
    prompter.answer(PromptAnswer::Yes).answer(PromptAnswer::Yes);
    EXPECT_TRUE(DeleteDocumentType(db.context(), "FATT", "Fattura"));
    // What is left in each of the four tables is the single NOTA row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TipiDoc"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TblNumeri"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM Tabelle WHERE Cat = 'NN'"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TipiDocExt"), 1);
}

TEST_P(AdminData, ReportsAndMailTextsBesideTheTypesRow) {
    // Values beside the mail texts that other code keeps in the same row; writing subject and body
    // must leave them as they are.
    c.execute("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str1a, flg1, Flags) VALUES ('NOTA', 'DOC', '1', '1', ?, 12)",
              {Value(true)});
    // The sub-codes are stored as text, where '10' would sort before '9'. Read as numbers, they
    // give x as 0, then 9, then 10.
    c.execute("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str50a, str255) VALUES ('NOTA', 'REPORT', '10', 'Dieci', "
              "'b.rpt'), ('NOTA', 'REPORT', '9', '', 'a.rpt'), ('NOTA', 'REPORT', 'x', '  ', 'c.rpt')");
    // By the sub-code's number (none counts 0); an empty or blank title reads the same everywhere.
    const std::vector<TypeReport> read = ReadTypeReports(c, "NOTA");
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].file, QStringLiteral("c.rpt"));
    // This title is two blanks and the next one is empty; both fall back to the same text.
    EXPECT_EQ(read[0].title, QStringLiteral("<report non definito>"));
    EXPECT_EQ(read[1].title, QStringLiteral("<report non definito>"));
    EXPECT_EQ(read[2].file, QStringLiteral("b.rpt"));
    ASSERT_TRUE(db::RunOperation(c, "x", [&] {
        // The 60 letters are cut to the 50 that str50a holds. The new list replaces the old one,
        // so three reports become two.
        WriteTypeReports(db.context(), "NOTA", {{1, QString(60, QLatin1Char('T')), "x.rpt"}, {2, "Breve", "y.rpt"}});
        WriteTypeMailTexts(db.context(), "NOTA", {"Oggetto", "Riga 1\nRiga 2"});
        // FATT has no row for its mail texts yet, so this write has to create one, while the write
        // for NOTA updates the row it has.
        WriteTypeMailTexts(db.context(), "FATT", {"Solo", ""});
    }));
    const db::Recordset reports = c.query("SELECT * FROM TipiDocExt WHERE Tipo = 'REPORT' ORDER BY CodSub");
    ASSERT_EQ(reports.recordCount(), 2);
    EXPECT_EQ(reports.text("CodSub"), QStringLiteral("1"));
    EXPECT_EQ(reports.text("str50a"), QString(50, QLatin1Char('T')));
    const db::Recordset doc = c.query("SELECT * FROM TipiDocExt WHERE Codice = 'NOTA' AND Tipo = 'DOC'");
    // The subject is kept in str255 and the body, line break included, in memo1.
    EXPECT_EQ(doc.text("str255"), QStringLiteral("Oggetto"));
    EXPECT_EQ(doc.text("memo1"), QStringLiteral("Riga 1\nRiga 2"));
    EXPECT_EQ(doc.text("str1a"), QStringLiteral("1"));
    EXPECT_TRUE(doc.boolean("flg1"));
    EXPECT_EQ(doc.integer("Flags"), 12);
    EXPECT_EQ(ReadTypeMailTexts(c, "FATT").subject, QStringLiteral("Solo"));
}

// --- the administration list ---

class AdminList : public AdminData {
protected:
    // Runs the base setup first, because the documents need its fiscal years and types. Headers
    // start in state 0 and their rows in 7, so a change to one cannot be mistaken for a change to
    // the other.
    void SetUp() override {
        AdminData::SetUp();
        for (long long n : {1, 2, 3}) {
            addDocument(2, n, "NOTA", "", n);
            c.execute("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, Stato) VALUES (2, ?, 1, 7)", {Value(n)});
        }
        // Same type but the other fiscal year: lists and state checks for year 2 must not include
        // it.
        addDocument(1, 9, "NOTA", "", 9);
    }
    // The table name is spliced in because it cannot be bound. Reading year 2 in order of number
    // lines the results up with documents 1, 2 and 3.
    std::vector<int> states(const char* table) {
        std::vector<int> out;
        for (db::Recordset r = c.query(QStringLiteral("SELECT Stato FROM %1 WHERE Esercizio = 2 ORDER BY Numero")
                                            .arg(QString::fromLatin1(table)));
             !r.eof(); r.moveNext())
            out.push_back(int(r.integer("Stato")));
        return out;
    }
    // Pairs of fiscal year and registration number, the key of a document.
    const std::vector<TickedDocument> all{{2, 1}, {2, 2}, {2, 3}};
};

TEST_P(AdminList, LockWithRowsThenUnlockHeadersOnly) {
    test::ScriptedInputBox inputs;
    // One answer serves three documents: the reason is asked for once and then written to the log
    // for each of them.
    inputs.answer(QStringLiteral("chiusura"));
    EXPECT_EQ(ChangeTickedDocuments(db.context(), AdminAction::LockWithRows, all), 3);
    EXPECT_EQ(inputs.asked()[0].prompt, QStringLiteral("Specificare il motivo per il cambio di stato del documento:"));
    EXPECT_EQ(inputs.asked()[0].title, QStringLiteral("Modifica stato"));
    EXPECT_EQ(inputs.asked()[0].proposed, QStringLiteral("amministrazione documenti"));
    EXPECT_EQ(states("MovMagTestata"), (std::vector<int>{10, 10, 10}));
    EXPECT_EQ(states("MovimentiMagazzino"), (std::vector<int>{10, 10, 10}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LOG WHERE log = ?",
                     {Value(QStringLiteral("Modifica stato documento (e stato righe) per: chiusura"))}),
              3);
    inputs.answer(QStringLiteral("riapertura"));
    // Plain Unlock touches the header alone. Document 2 goes to 0 while its row stays at 10, and
    // the documents not ticked stay locked.
    EXPECT_EQ(ChangeTickedDocuments(db.context(), AdminAction::Unlock, {{2, 2}}), 1);
    EXPECT_EQ(states("MovMagTestata"), (std::vector<int>{10, 0, 10}));
    EXPECT_EQ(states("MovimentiMagazzino"), (std::vector<int>{10, 10, 10}));
}

TEST_P(AdminList, CancelledOrEmptyReasonNoTickAndRights) {
    test::ScriptedInputBox inputs;
    test::ScriptedPrompter prompter;
    // A reason of blanks counts as empty, so it ends like a cancelled box: a message and 0
    // documents changed.
    for (const std::optional<QString>& reason : {std::optional<QString>(), std::optional<QString>(QStringLiteral(" "))}) {
        inputs.answer(reason);
        prompter.answer(PromptAnswer::Ok);
        EXPECT_EQ(ChangeTickedDocuments(db.context(), AdminAction::Lock, all), 0);
        EXPECT_EQ(prompter.asked().back().text, QStringLiteral("Nessuna modifica eseguita!"));
    }
    inputs.answer(QStringLiteral("motivo"));
    prompter.answer(PromptAnswer::Ok);
    // With a reason given but no document ticked, the message is a different one, shown as
    // information and not as a warning.
    EXPECT_EQ(ChangeTickedDocuments(db.context(), AdminAction::Lock, {}), 0);
    EXPECT_EQ(prompter.asked().back().text, QStringLiteral("Nessun documento selezionato!"));
    EXPECT_EQ(prompter.asked().back().icon, PromptIcon::Information);

    // Created only at this point, so that the attempts above run without its refusal.
    test::TestHost host;
    host.rights = [](const QString&) { return QStringList{QStringLiteral("NONE"), QString(), QString()}; };
    prompter.answer(PromptAnswer::Ok);
    EXPECT_EQ(ChangeTickedDocuments(db.context(), AdminAction::Lock, all), 0);
    EXPECT_TRUE(test::IsRefusal(prompter.asked().back().text)) << (prompter.asked().back().text).toStdString();
    // Covers all the attempts of the test at once: no header changed and no audit row written.
    EXPECT_EQ(states("MovMagTestata"), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LOG"), 0);
}

TEST_P(AdminList, TheListHoldsTheTypesDocumentsOfTheYearWithTheirParty) {
    c.execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc) VALUES ('000001', 'Rossi Srl')");
    c.execute("UPDATE MovMagTestata SET TipoControparte = 'C', Contropartita = '000001' WHERE Numero = 2");
    // A named series with number 1 again. It sorts after the unnamed series, which shows that the
    // series comes before the number in the order.
    addDocument(2, 4, "NOTA", "A", 1);
    // Another type in the same year, expected to be missing from the list of NOTA.
    addDocument(2, 5, "FATT", "", 1);
    std::vector<std::pair<QString, long long>> rows;
    QString party;
    // AdminDocumentsSelect returns the text of a query without relying on its order; wrapping it
    // as q lets the caller add the sorting.
    c.forEachRow(QStringLiteral("SELECT * FROM (%1) q ORDER BY SerieDoc, NumDoc, Numero")
                     .arg(AdminDocumentsSelect(c.dialect(), "NOTA", 2)),
                 {}, [&](const db::RowView& r) {
                     // Each row starts unticked.
                     EXPECT_FALSE(r.value(QStringLiteral("Selected")).toBool());
                     rows.emplace_back(r.value(QStringLiteral("SerieDoc")).toText(), r.value(QStringLiteral("NumDoc")).toInt());
                     if (r.value(QStringLiteral("Numero")).toInt() == 2)
                         party = r.value(QStringLiteral("ragione sociale")).toText();
                     return true;
                 });
    // Four rows remain: document 9 is left out for its year and document 5 for its type.
    EXPECT_EQ(rows, (std::vector<std::pair<QString, long long>>{{"", 1}, {"", 2}, {"", 3}, {"A", 1}}));
    EXPECT_EQ(party, QStringLiteral("Rossi Srl"));
    const std::vector<DocTypeItem> types = DocumentTypesByDescription(c);
    ASSERT_EQ(types.size(), 2u);
    // Sorted by description, Fattura comes before Nota, though the fixture inserted them the other
    // way round.
    EXPECT_EQ(types[0].codice, QStringLiteral("FATT"));
}

TEST_P(AdminList, EachDocumentShowsItsPartysMainRowWhateverKindOfPartyItIs) {
    c.execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc) VALUES ('000001', 'Rossi Srl')");
    // The supplier has the same code as the client above, so the party can only be found by kind
    // and code together.
    c.execute("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc) VALUES ('000001', 'Verdi Forniture')");
    // Two contacts may share a code: the first one written is shown. Rows other than Nr 0 are not main rows.
    c.execute("INSERT INTO Anagrafiche (TipoAnag, CodAnag, Nr, RagSoc) VALUES ('X', 'K1', 0, 'Contatto primo'), "
              "('X', 'K1', 0, 'Contatto secondo'), ('A', 'AM1', 1, 'Riga seconda'), ('A', 'AM1', 0, 'Amm. Bianchi')");
    // A second address of the client, which must not take the place of the client's own name in
    // the list.
    c.execute("INSERT INTO Destinazioni (TipoAnag, CodAnag, CodDest, RagSoc) VALUES ('C', '000001', 1, 'Sede due')");
    addDocument(2, 4, "NOTA", "", 4);
    addDocument(2, 5, "NOTA", "", 5);
    // One document for each kind of party, and a last one whose code exists nowhere: it is
    // expected with an empty name.
    const struct {
        long long numero;
        const char* type;
        const char* code;
        const char* name;
    } parties[] = {{1, "C", "000001", "Rossi Srl"},   {2, "F", "000001", "Verdi Forniture"},
                   {3, "X", "K1", "Contatto primo"}, {4, "A", "AM1", "Amm. Bianchi"},
                   {5, "C", "999999", ""}};
    for (const auto& p : parties)
        c.execute("UPDATE MovMagTestata SET TipoControparte = ?, Contropartita = ? WHERE Esercizio = 2 AND Numero = ?",
                  {Value(QString::fromLatin1(p.type)), Value(QString::fromLatin1(p.code)), Value(p.numero)});
    std::map<long long, QString> shown;
    c.forEachRow(QStringLiteral("SELECT * FROM (%1) q ORDER BY SerieDoc, NumDoc, Numero")
                     .arg(AdminDocumentsSelect(c.dialect(), "NOTA", 2)),
                 {}, [&](const db::RowView& r) {
                     shown[r.value(QStringLiteral("Numero")).toInt()] = r.value(QStringLiteral("ragione sociale")).toText();
                     return true;
                 });
    // As many numbers as documents: the one without a known party stays in the list, which an
    // inner join would have dropped.
    ASSERT_EQ(shown.size(), std::size(parties));
    for (const auto& p : parties) EXPECT_EQ(shown[p.numero], QString::fromLatin1(p.name)) << p.numero;
}

VELMARP_ON_BOTH_ENGINES(AdminData);
// GoogleTest ties parameterized tests to the name of their fixture, so the derived one needs a
// registration of its own.
VELMARP_ON_BOTH_ENGINES(AdminList);

}  // namespace
}  // namespace velmarp::documents
