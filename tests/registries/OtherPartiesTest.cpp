// The other parties' records (saved by type and code, a contact by its row),
// their delete refusals and cascade, a contact made a client, and the
// data-request letter staged per workstation and printed.
#include <QDir>
#include <gtest/gtest.h>

#include "core/FixedDecimal.h"
#include "engine/ConnectionRowSource.h"
#include "engine/ReportRequest.h"
#include "engine/TemplateReader.h"
#include "letters/DataRequestLetter.h"
#include "clients/ClientRules.h"
#include "parties/ContactToClient.h"
#include "parties/PartyStore.h"
#include "registries/RegistriesTestSupport.h"
#include "support/ScriptedInputBox.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::registries {
namespace {

// Each test gets its own fixture object, and so its own database object, for the engine given as
// parameter. The helpers keep the tests on plain text rows, so that most checks read the tables
// directly instead of relying on the functions under test.
class OtherPartiesData : public ::testing::TestWithParam<db::Engine> {
protected:
    test::RegistriesDatabase db{GetParam()};
    db::Connection& c() { return db.connection(); }

    // Each row comes back as one string, its columns joined by "|" and a NULL shown as empty text,
    // as the expected values below are written.
    QStringList rows(const QString& sql, const std::vector<Value>& params = {}) { return db.rows(sql, params); }
    // Takes the first match, so the name should be unique within its type. With no match, value(0)
    // gives an empty string and the result is 0, which is no error by itself.
    long long idOf(const char* type, const char* name) {
        return rows("SELECT IDRec FROM Anagrafiche WHERE TipoAnag = ? AND RagSoc = ?", {Value(type), Value(name)})
            .value(0)
            .toLongLong();
    }
    // Without idRec the save is for a new record; with it, for that very row. The lambda keeps
    // only the pointer to the name, so the text must outlive the save, as the string literals
    // passed here do.
    PartySave named(const char* type, const char* code, std::optional<long long> idRec, const char* name) {
        PartySave s;
        s.type = type;
        s.code = code;
        s.idRec = idRec;
        s.fill = [name](db::Recordset& row) { row.setValue("RagSoc", Value(name)); };
        return s;
    }
};

TEST_P(OtherPartiesData, ContactsAreTheirRowsOthersTheirCode) {
    // A second contact under a code already in use: from here on the code alone does not identify
    // the row, and only IDRec tells the two apart.
    c().execute("INSERT INTO Anagrafiche (TipoAnag, CodAnag, Nr, RagSoc) VALUES ('X', '000001', 0, 'Omonimo')");
    const long long second = idOf("X", "Omonimo");
    long long written = 0;
    // The type is given in small letters and still finds the X rows. Were the save done by type
    // and code, the first contact, Studio Dell'Orto, could be renamed as well.
    ASSERT_EQ(SaveParty(c(), named("x", "000001", second, "Omonimo rinominato"), "Tester", &written),
              PartySaveResult::Saved);
    EXPECT_EQ(written, second);
    EXPECT_EQ(rows("SELECT RagSoc FROM Anagrafiche WHERE TipoAnag = 'X' AND CodAnag = '000001' ORDER BY IDRec"),
              (QStringList{"Studio Dell'Orto", "Omonimo rinominato"}));
    // A new contact may share a code; a new operator may not take one meanwhile taken.
    PartySave contact = named("X", "000001", std::nullopt, "Terzo");
    // The fill callback sets only the name, so the BPM01 read back from the party's own row must
    // come from this list of banks.
    contact.banks = {{"BPM01", "IT60", "X", "C1", ""}};
    ASSERT_EQ(SaveParty(c(), contact, "Tester", &written), PartySaveResult::Saved);
    EXPECT_EQ(written, idOf("X", "Terzo"));
    EXPECT_EQ(rows("SELECT CodBanca FROM Anagrafiche WHERE IDRec = ?", {Value(written)}), QStringList{"BPM01"});
    // Operators are identified by their code, so a new one under an existing code is refused
    // instead of overwriting the record.
    EXPECT_EQ(SaveParty(c(), named("O", "000001", std::nullopt, "Doppio"), "Tester"), PartySaveResult::TakenMeanwhile);
    // A row that no longer exists is reported and not inserted again, even though a contact with
    // that code is present.
    EXPECT_EQ(SaveParty(c(), named("X", "000001", 99999, "Sparito"), "Tester"), PartySaveResult::GoneMeanwhile);
    ASSERT_EQ(SaveParty(c(), named("O", "000002", std::nullopt, "Nuovo operatore"), "Tester", &written), PartySaveResult::Saved);
    // Nr, Stato and User are not set by the fill callback: the save itself supplies them for a new
    // record. User goes through the dialect because it is a reserved word in many databases.
    EXPECT_EQ(rows("SELECT TipoAnag, CodAnag, Nr, Stato, " + c().dialect().identifier("User") +
                   " FROM Anagrafiche WHERE IDRec = ?",
                   {Value(written)}),
              QStringList{"O|000002|0|0|Tester"});
}

TEST_P(OtherPartiesData, DeleteRefusalsAndCascade) {
    // Client 000002 now names administrator 000001, which is enough to refuse the administrator's
    // deletion.
    c().execute("UPDATE TbClient SET CodAdmin = '000001' WHERE cmclcodcli = '000002'");
    EXPECT_EQ(PartyDeleteRefusal(c(), "A", "000001"),
              "Impossibile eliminare il codice anagrafico 000001 in quanto risulta associato a dei clienti.");
    // An administrator whose code is a client's code with documents is no concern of the client's.
    EXPECT_TRUE(PartyDeleteRefusal(c(), "O", "000001").isEmpty());
    // The document must carry both the type X and the code; these two columns are how a document
    // points to its party.
    c().execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoControparte, Contropartita) VALUES (1, 9101, 'X', "
                "'000002')");
    EXPECT_EQ(PartyDeleteRefusal(c(), "X", "000002"),
              "Impossibile eliminare il codice anagrafico 000002 in quanto risulta referenziato nei documenti.");
    // The same operator was free to go a moment ago; one service row under its type and code now
    // blocks it.
    c().execute("INSERT INTO Servizi (Tipo, Codice, CodArt) VALUES ('O', '000001', 'CONS')");
    EXPECT_TRUE(PartyDeleteRefusal(c(), "O", "000001").endsWith("in quanto risultano associati dei servizi."));

    // Two contacts share 000001: deleting one keeps the code's banks and extension rows; the last takes them.
    c().execute("INSERT INTO Anagrafiche (TipoAnag, CodAnag, Nr, RagSoc) VALUES ('X', '000001', 0, 'Omonimo')");
    c().execute("INSERT INTO AnagraficheExt (TipoAnag, CodAnag, Tipo, CodSub) VALUES ('X', '000001', 'E', '1')");
    // Deletes by IDRec, because both contacts answer to X and 000001. The bank and extension rows
    // hang on type and code, not on IDRec, so they must stay while another contact still uses the
    // code.
    ASSERT_TRUE(DeleteParty(c(), "X", "000001", idOf("X", "Omonimo")));
    EXPECT_EQ(rows("SELECT RagSoc FROM Anagrafiche WHERE TipoAnag = 'X' AND CodAnag = '000001'"),
              QStringList{"Studio Dell'Orto"});
    EXPECT_EQ(rows("SELECT CodBanca FROM BancheCliFor WHERE Tipo = 'X'"), QStringList{"BPM01"});
    ASSERT_TRUE(DeleteParty(c(), "X", "000001", idOf("X", "Studio Dell'Orto")));
    EXPECT_TRUE(rows("SELECT CodBanca FROM BancheCliFor WHERE Tipo = 'X'").isEmpty());
    EXPECT_TRUE(rows("SELECT CodSub FROM AnagraficheExt WHERE TipoAnag = 'X'").isEmpty());
    // An administrator is found by type and code, so the row number passed is 0. The client
    // updated above still names this one: DeleteParty does not ask for the refusal itself, and a
    // caller has to check PartyDeleteRefusal first.
    ASSERT_TRUE(DeleteParty(c(), "A", "000001", 0));
    EXPECT_TRUE(rows("SELECT RagSoc FROM Anagrafiche WHERE TipoAnag = 'A'").isEmpty());
}

TEST_P(OtherPartiesData, AContactBecomesAClientWithEverythingItHas) {
    c().execute("INSERT INTO AnagraficheExt (TipoAnag, CodAnag, Tipo, CodSub) VALUES ('X', '000001', 'E', '1')");
    // Two documents belong to the contact being converted and the third to another contact, to
    // show that only the matching code is moved.
    c().execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoControparte, Contropartita) VALUES (1, 9201, 'X', "
                "'000001'), (1, 9202, 'X', '000001'), (1, 9203, 'X', '000002')");
    c().execute("INSERT INTO Servizi (Tipo, Codice, CodArt) VALUES ('X', '000001', 'CONS')");
    c().execute("UPDATE Anagrafiche SET CodiceAdmin = '000001', scinc1 = ?, CodPag = 'RD' WHERE TipoAnag = 'X' AND "
                "CodAnag = '000001'",
                {Value(Decimal8::fromInt(5))});
    // Set before the conversion because both the proposed code and the completion of a typed one
    // follow this mask.
    db.host().Context().MaskCli = "000000";
    test::ScriptedPrompter prompter;
    test::ScriptedInputBox boxes;
    // Answered No: nothing; then the proposal, an existing code, a lower-case one.
    prompter.answer(PromptAnswer::No);
    // This question is already the first entry in asked(), which shifts the indexes used below by
    // one.
    EXPECT_FALSE(ContattoInCliente(c(), "c", "000001"));
    // In order: Yes to the conversion, Ok to the message that the code exists, Ok to the final
    // confirmation.
    prompter.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    // The mask completes "2" to 000002, an existing client, so the box is shown again; "ab7" is
    // not numeric and is only put in capitals.
    boxes.answer(QStringLiteral("2")).answer(QStringLiteral("ab7"));
    EXPECT_EQ(ContattoInCliente(c(), "c", "000001"), "AB7");
    EXPECT_EQ(boxes.asked()[0].proposed, "000005");
    EXPECT_EQ(boxes.asked()[0].title, "Nuovo codice cliente:");
    // After a refusal the box proposes the code just refused, in its completed form, and not the
    // first proposal again.
    EXPECT_EQ(boxes.asked()[1].proposed, "000002");
    // Index 2 because 0 is the question answered No and 1 the one answered Yes.
    EXPECT_EQ(prompter.asked()[2].text, "Il codice cliente '000002' è già esistente!");
    EXPECT_EQ(prompter.asked().back().text, "Il contatto è stato trasformato correttamente nel cliente con cod. AB7");
    EXPECT_EQ(prompter.pending() + boxes.pending(), 0);

    // The columns change name on the way: CodiceAdmin becomes CodAdmin and CodPag becomes
    // cmclcocopa. The row is compared as one string so that a failure shows every column at once.
    EXPECT_EQ(rows("SELECT cmclragsoc, cmclindirizzo, cmclcitta, cmclcobanc, CodAdmin, scinc1, cmclcocopa FROM TbClient "
                   "WHERE cmclcodcli = 'AB7'")
                  .join(';')
                  .toStdString(),
              "Studio Dell'Orto|Viale Monza, 140|Milano|BPM01|000001|5|RD");
    // Both the type and the code of the documents are rewritten, from X and 000001 to C and AB7.
    EXPECT_EQ(rows("SELECT Numero FROM MovMagTestata WHERE TipoControparte = 'C' AND Contropartita = 'AB7' ORDER BY "
                   "Numero"),
              (QStringList{"9201", "9202"}));
    EXPECT_EQ(rows("SELECT CodBanca FROM BancheCliFor WHERE Tipo = 'C' AND CodAnag = 'AB7'"), QStringList{"BPM01"});
    EXPECT_EQ(rows("SELECT CodArt FROM Servizi WHERE Tipo = 'C' AND Codice = 'AB7'"), QStringList{"CONS"});
    EXPECT_EQ(rows("SELECT CodSub FROM AnagraficheExt WHERE TipoAnag = 'C' AND CodAnag = 'AB7'"), QStringList{"1"});
    // The contact is moved, not copied: its own row goes once everything has passed to the client.
    EXPECT_TRUE(rows("SELECT IDRec FROM Anagrafiche WHERE TipoAnag = 'X' AND CodAnag = '000001'").isEmpty());
    EXPECT_EQ(rows("SELECT Contropartita FROM MovMagTestata WHERE Numero = 9203"), QStringList{"000002"});
}

// The conversion proposes the code the client card proposes: with no client
// yet, the first code of the mask (it used to propose nothing).
TEST_P(OtherPartiesData, TheConversionProposesTheClientCardsCode) {
    db.host().Context().MaskCli = "000000";
    c().execute("DELETE FROM TbClient");
    test::ScriptedPrompter prompter;
    test::ScriptedInputBox boxes;
    prompter.answer(PromptAnswer::Yes);
    // An empty answer stands for a cancelled box: the conversion stops there, and the contact's
    // row must still be in place.
    boxes.answer(std::nullopt);
    EXPECT_FALSE(ContattoInCliente(c(), "C", "000001"));
    ASSERT_EQ(boxes.asked().size(), 1u);
    EXPECT_EQ(boxes.asked()[0].proposed, "000001");
    // Compared with the client card's own function as well as with the literal, so that the two
    // proposals cannot drift apart unnoticed.
    EXPECT_EQ(boxes.asked()[0].proposed, ProposeClientCode(c(), "000000").proposed);
    EXPECT_EQ(rows("SELECT RagSoc FROM Anagrafiche WHERE TipoAnag = 'X' AND CodAnag = '000001'").size(), 1);
}

TEST_P(OtherPartiesData, AContactWithoutOneMainRowOrAnotherTypeChangesNothing) {
    // The main row is the one with Nr 0. Contact 000002 now has two of them and 000003 has only a
    // row with Nr 1, hence none; both cases must be refused.
    c().execute("INSERT INTO Anagrafiche (TipoAnag, CodAnag, Nr, RagSoc) VALUES ('X', '000002', 0, 'Doppione'), "
                "('X', '000003', 1, 'Senza principale')");
    test::ScriptedPrompter prompter;
    // Only clients can be the target: type F ends at once, before any message, so no answer is
    // queued for it.
    EXPECT_FALSE(ContattoInCliente(c(), "F", "000001"));
    EXPECT_TRUE(prompter.asked().empty());
    for (const char* contact : {"000002", "000003"}) {
        prompter.answer(PromptAnswer::Ok);
        EXPECT_FALSE(ContattoInCliente(c(), "C", contact));
        EXPECT_EQ(prompter.asked().back().text,
                  QStringLiteral("Impossibile trasformare il contatto '%1' in cliente: il contatto non ha un recapito "
                                 "principale univoco.")
                      .arg(contact));
    }
    // Inside the transaction too: a second main row appearing after the question rolls everything back.
    prompter.answer(PromptAnswer::Ok);
    // Called directly, past the checks that ContattoInCliente makes before its question, to reach
    // the check inside the transaction. Neither a client 000050 nor a lost contact row may remain.
    EXPECT_FALSE(ConvertContact(c(), "000002", "000050"));
    EXPECT_TRUE(rows("SELECT cmclcodcli FROM TbClient WHERE cmclcodcli = '000050'").isEmpty());
    EXPECT_EQ(rows("SELECT IDRec FROM Anagrafiche WHERE TipoAnag = 'X' AND CodAnag = '000002'").size(), 2);
    // Without the right to edit clients.
    db.host().levels["archivi\\clienti"] = "VIEW";
    prompter.answer(PromptAnswer::Ok);
    // Contact 000001 has a single main row, so the VIEW right is the only thing left to stop the
    // conversion.
    EXPECT_FALSE(ContattoInCliente(c(), "C", "000001"));
    // Four answers were queued, one for each refusal, and all were used: each refusal showed its
    // message.
    EXPECT_EQ(prompter.pending(), 0);
}

TEST_P(OtherPartiesData, TheLetterIsStagedPerWorkstationAndPrints) {
    // The address columns are made NULL to show that they are staged as empty text and do not stop
    // the staging.
    c().execute("UPDATE TbClient SET cmclindirizzo = NULL, cmclcap = NULL, cmclcitta = NULL, cmclcodprov = NULL WHERE "
                "cmclcodcli = '000002'");
    EXPECT_EQ(StageDataRequestLetter(c(), "PC1", "X", "000001"), 1);
    // The double quotes in the workstation name test it twice: as a value in the table here, and
    // inside the report formula when this letter is printed below.
    EXPECT_EQ(StageDataRequestLetter(c(), "PC \"2\"", "c", "000002"), 1);
    EXPECT_EQ(rows("SELECT IDPC, Codice, Indirizzo, Cap, Prov FROM zTEMP_StampaElenchi ORDER BY IDPC"),
              (QStringList{"PC \"2\"|000002|||", "PC1|000001|Viale Monza, 140|20127|MI"}));
    // Staged again: the workstation's rows replaced; without a code: emptied.
    EXPECT_EQ(StageDataRequestLetter(c(), "PC1", "X", "000001"), 1);
    EXPECT_EQ(rows("SELECT Codice FROM zTEMP_StampaElenchi WHERE IDPC = 'PC1'").size(), 1);

    const QDir templates(QDir(VELMARP_TESTS_DIR).filePath("../templates"));
    // The formulas carry the workstation name and must be applied before rendering, since they
    // decide whose staged rows are printed.
    auto render = [&](const QString& workstation) {
        reports::ConnectionRowSource source(c());
        reports::ReportTemplate t = reports::ReadTemplateFile(templates.filePath(kDataRequestLetterReport));
        reports::ReportRequest request;
        request.formulas = DataRequestLetterFormulas(workstation);
        reports::ApplyRequest(t, request, source);
        return reports::RenderReport(t, source);
    };
    const reports::DrawnReport letter = render("PC1");
    ASSERT_EQ(letter.pages.size(), 1u);
    const QString text = letter.texts(0).join('\n');
    EXPECT_TRUE(text.contains("Studio Dell'Orto")) << text.toStdString();
    EXPECT_TRUE(text.contains("20127 Milano (MI)")) << text.toStdString();
    // Bianchi is the client staged by the other workstation; its name here would mean that the
    // letter is not limited to its own rows.
    EXPECT_FALSE(text.contains("Bianchi"));
    const reports::DrawnReport other = render("PC \"2\"");
    ASSERT_EQ(other.pages.size(), 1u);
    EXPECT_TRUE(other.texts(0).join('\n').contains("Bianchi S.r.l."));

    // With an empty code the old rows are still removed and nothing is staged, hence 0; the row of
    // the other workstation must survive, which the last count checks.
    EXPECT_EQ(StageDataRequestLetter(c(), "PC1", "X", ""), 0);
    EXPECT_TRUE(rows("SELECT Codice FROM zTEMP_StampaElenchi WHERE IDPC = 'PC1'").isEmpty());
    EXPECT_EQ(rows("SELECT Codice FROM zTEMP_StampaElenchi").size(), 1);
}

// The parameterized tests above run only through this instantiation, once for each engine.
VELMARP_ON_BOTH_ENGINES(OtherPartiesData);

}  // namespace
}  // namespace velmarp::registries
