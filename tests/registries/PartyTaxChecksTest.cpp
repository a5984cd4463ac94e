// VAT numbers and fiscal codes of parties: check digits, duplicates among
// clients and suppliers, and who may accept a duplicate.
#include <gtest/gtest.h>

#include <stdexcept>

#include "registries/RegistriesTestSupport.h"
#include "support/ScriptedPrompter.h"
#include "tax/PartyTaxChecks.h"

using namespace velmarp;

namespace {

// Runs the VAT number and fiscal code checks against a small SQLite database holding two clients
// and one supplier, with a scripted prompter standing in for the user. Each fixture test starts
// from the rows that SetUp inserts, so the expected party codes in the messages are known. The
// duplicate test walks a table of cases and compares both the returned verdict and the box shown,
// if one is expected. The rights test uses no fixture, because it passes its look-up in as a
// function.
class PartyTaxChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        fx_.connection().execute("DELETE FROM BancheCliFor");
        fx_.connection().execute("DELETE FROM TbClient");
        fx_.connection().execute("DELETE FROM TbFornitori");
        // C001 holds both numbers. C002 is stored but has neither, so it can play an existing
        // client that takes over C001's.
        fx_.connection().execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclpiva, cmclcfiscale) VALUES "
                              "('C001', 'Alfa', '12345678903', 'RSSMRA85T10A562S'), ('C002', 'Beta', '', '')");
        // Both VAT numbers carry a valid check digit, so only the duplicate search can object. For
        // 12345678903 the odd places give 25 and the doubled even ones 4+8+3+7+0 = 22; 47 needs 3
        // to reach 50.
        fx_.connection().execute("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc, cmfopiva, cmfocfiscale) VALUES "
                              "('F001', 'Gamma', '22222222220', '')");
    }
    test::RegistriesDatabase fx_{db::Engine::SQLite};
    test::ScriptedPrompter prompter_;
};

TEST_F(PartyTaxChecksTest, Duplicates) {
    db::Connection& c = fx_.connection();
    const QString dupVat = "Partita I.V.A. già esistente per il codice anagrafico 'C001'";
    const QString dupFis = "Codice fiscale già esistente per il codice anagrafico 'C001'";
    // Without mayAccept, a duplicate VAT number is refused for the unstored C009 but only
    // questioned for the stored C002. A duplicate fiscal code gets no such leniency: C002 is
    // refused too.
    const struct {
        bool fiscal;
        bool mayAccept;
        const char* number;
        const char* party;
        const char* type;
        PromptAnswer answer;  // Ok when no question is expected
        bool result;
        // Empty when no box may appear. A flat refusal is also a box, acknowledged with Ok, so its
        // text belongs here.
        QString asked;
    } cases[] = {
        {false, false, "", "C009", "C", PromptAnswer::Ok, true, ""},
        {false, false, "22222222220", "C009", "C", PromptAnswer::Ok, true, ""},          // a supplier's, not a client's
        {false, false, "12345678903", "C001", "C", PromptAnswer::Ok, true, ""},          // its own number
        {false, false, "12345678903", "", "C", PromptAnswer::Ok, true, ""},              // no party: no search
        {false, false, "12345678903", "C009", "C", PromptAnswer::Ok, false, dupVat + ". Impossibile proseguire!"},
        {false, true, "12345678903", "C009", "C", PromptAnswer::Yes, true, dupVat + " ! Proseguire comunque?"},
        {false, false, "12345678903", "C002", "C", PromptAnswer::No, false, dupVat + " ! Proseguire comunque?"},
        {false, false, "22222222220", "F009", "F", PromptAnswer::Ok, false,
         "Partita I.V.A. già esistente per il codice anagrafico 'F001'. Impossibile proseguire!"},
        {true, false, "RSSMRA85T10A562S", "C002", "C", PromptAnswer::Ok, false, dupFis + ". Impossibile proseguire!"},
        {true, true, "RSSMRA85T10A562S", "C002", "C", PromptAnswer::Yes, true, dupFis + " ! Proseguire comunque?"},
        {true, false, "RSSMRA85T10A562T", "C002", "C", PromptAnswer::No, false,
         "Codice fiscale non corretto! Proseguire comunque?"},
    };
    for (const auto& k : cases) {
        // One prompter serves all the cases and its log keeps growing, so each case counts from
        // here.
        const size_t before = prompter_.asked().size();
        if (!k.asked.isEmpty()) prompter_.answer(k.answer);
        const bool ok = k.fiscal ? VerificaCodFis(c, k.mayAccept, k.number, k.party, k.type)
                                 : VerificaPIVA(c, k.mayAccept, k.number, k.party, k.type);
        EXPECT_EQ(ok, k.result) << k.number << " " << k.party;
        if (k.asked.isEmpty()) {
            EXPECT_EQ(prompter_.asked().size(), before) << k.number << " " << k.party;
        } else {
            // Must be an ASSERT, since back() below needs an entry; a failure also ends the
            // remaining cases.
            ASSERT_EQ(prompter_.asked().size(), before + 1) << k.number << " " << k.party;
            EXPECT_EQ(prompter_.asked().back().text, k.asked);
            EXPECT_EQ(prompter_.asked().back().title, "Controllo dati fiscali");
        }
    }
}

// A supplier's duplicate, then a failure while testing whether the party is
// an existing client: the error is shown and the number refused, never let through.
TEST_F(PartyTaxChecksTest, DatabaseErrorGrantsNothing) {
    fx_.connection().execute("DROP TABLE TbClient");
    prompter_.answer(PromptAnswer::Ok);  // the error box
    EXPECT_FALSE(VerificaPIVA(fx_.connection(), false, "22222222220", "F009", "F"));
    ASSERT_EQ(prompter_.asked().size(), 1u);
    EXPECT_EQ(prompter_.asked().back().title, "Controllo dati fiscali");
    // The wording of the error is left open; it just must not offer to proceed.
    EXPECT_FALSE(prompter_.asked().back().text.contains("Proseguire comunque"));
}

// The profile "Administrators" always may; others only with FULL on the
// key; a rights look-up that fails grants nothing.
TEST(PartyTaxRights, WhoMayAcceptADuplicate) {
    // Builds a look-up that ignores the key asked for and returns the given level as the first of
    // three strings.
    auto level = [](const char* l) { return [l](const QString&) { return QStringList{l, "", ""}; }; };
    // The lower-case spelling shows that the profile name is matched regardless of case, and the
    // empty function that it needs no look-up.
    EXPECT_TRUE(MayAcceptDuplicateParty("administrators", {}));
    EXPECT_FALSE(MayAcceptDuplicateParty("Operatori", {}));
    EXPECT_FALSE(MayAcceptDuplicateParty("Operatori", level("")));
    EXPECT_FALSE(MayAcceptDuplicateParty("Operatori", level("EDIT")));
    EXPECT_TRUE(MayAcceptDuplicateParty("Operatori", level("full")));
    // The return type is spelled out because a body that only throws would be deduced as void.
    EXPECT_FALSE(MayAcceptDuplicateParty("Operatori", [](const QString&) -> QStringList {
        throw std::runtime_error("rights table missing");
    }));
}

}  // namespace
