// Client records: the proposed code, the states, the e-invoice fields, the
// save of a client with its banks and own list (also against a second
// workstation), the delete with its refusals and cascade, and the rights.
#include <gtest/gtest.h>

#include "RecordRights.h"
#include "clients/ClientGridLookups.h"
#include "clients/ClientRules.h"
#include "clients/ClientStore.h"
#include "clients/PartyStates.h"
#include "core/FixedDecimal.h"
#include "registries/RegistriesTestSupport.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::registries {
namespace {

// Checks the client rules first as plain functions, then proposing, reading, saving and deleting
// clients against a database for each engine. A save of an existing client starts from
// loadedSave(), which keeps the record as read in `loaded`; a test alters the rest and
// SaveClient() compares the loaded record with what is stored by then. A save without `loaded` is
// a new client. The order of reading, outside change and saving therefore decides the result. The
// delete tests plant supplier rows under the same code to show that the type is respected.
TEST(ClientRules, StatesAndRecipientCodes) {
    EXPECT_EQ(PartyStateEntry(Value::null()), "0: Attivo");
    EXPECT_EQ(PartyStateEntry(Value(-3)), "-3: Non solvente");
    EXPECT_EQ(PartyStateEntry(Value(5)), "5: ?");
    EXPECT_EQ(PartyStateOf("5: ?"), 5);
    EXPECT_EQ(PartyStateOf("-1: Bloccato"), -1);
    EXPECT_FALSE(PartyStateOf(""));
    for (const char* ok : {"ABC123", "0000000", "abc1234"}) EXPECT_TRUE(IsRecipientCode(ok)) << ok;
    for (const char* bad : {"", "ABC12", "ABC12345", "ABC-12", "ÀBC123"}) EXPECT_FALSE(IsRecipientCode(bad)) << bad;
    EXPECT_TRUE(RecurringRowMessage("CONS").contains("Il servizio 'CONS' è stato impostato come ricorrente"));
    std::vector<ClientPriceRow> rows(3);
    rows[0].service = "A";
    rows[1].service = "B";
    rows[1].recurrence = 3;
    rows[2].service = "C";
    rows[2].recurrence = 1;
    EXPECT_EQ(RecurringRowWithoutStart(rows), "B");
    rows[1].start = Value(QDate(2026, 1, 1));
    EXPECT_EQ(RecurringRowWithoutStart(rows), "C");
    rows[2].start = Value(QDate(2026, 1, 1));
    EXPECT_FALSE(RecurringRowWithoutStart(rows));
}

class ClientData : public ::testing::TestWithParam<db::Engine> {
protected:
    test::RegistriesDatabase db{GetParam()};
    db::Connection& c() { return db.connection(); }

    // The code must exist, since the record read is used without a check. State, banks and own
    // list are copied over because the save replaces what is stored with them: an empty bank list,
    // for example, removes the banks. `values` stays empty, as columns not named there keep their
    // content.
    ClientSave loadedSave(db::Connection& on, const QString& code) {
        ClientSave s;
        s.code = code;
        s.loaded = ReadClient(on, code);
        s.state = s.loaded->row.value("Stato");
        s.banks = s.loaded->banks;
        s.ownList = s.loaded->ownList;
        return s;
    }
};

TEST_P(ClientData, ProposedCode) {
    // The greatest code found is 000004, so the proposal is 000005, filled up to the width of the
    // mask. With an empty mask nothing is proposed.
    EXPECT_EQ(ProposeClientCode(c(), "000000").greatest, "000004");
    EXPECT_EQ(ProposeClientCode(c(), "000000").proposed, "000005");
    EXPECT_EQ(ProposeClientCode(c(), "").proposed, "");
    // Codes starting with a letter are passed over; codes compare by the value of their digits.
    c().execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc) VALUES ('ZETA', 'Zeta'), ('A01', 'A'), ('12', 'Dodici')");
    // '12' is worth twelve and beats 000004, though it is shorter and was stored without zeros.
    // ZETA and A01 do not take part, not even with the digits in A01.
    EXPECT_EQ(ProposeClientCode(c(), "000000").greatest, "000012");
    EXPECT_EQ(ProposeClientCode(c(), "000000").proposed, "000013");
    c().execute("DELETE FROM TbClient WHERE cmclcodcli <> 'ZETA'");
    EXPECT_EQ(ProposeClientCode(c(), "000000").proposed, "000001");  // no code starts with a digit
    c().execute("DELETE FROM TbClient");
    EXPECT_EQ(ProposeClientCode(c(), "000000").proposed, "000001");
    EXPECT_EQ(NationVatLength(c(), "IT"), 11);
    // The nation is found in lower case too, and an unknown one gives 0 instead of an error.
    EXPECT_EQ(NationVatLength(c(), "fr"), 11);
    EXPECT_EQ(NationVatLength(c(), "XX"), 0);
}

TEST_P(ClientData, GridCodesDecode) {
    const auto bank = BankForCode(c(), "STUDIO01");
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->description, "Banca dello Studio - Agenzia 1");
    EXPECT_EQ(bank->cab, "05020");
    EXPECT_FALSE(BankForCode(c(), "NESSUNA"));
    c().execute("INSERT INTO Articoli (CodArt, Descrizione, PrezzoStd) VALUES ('PROVA', 'Consulenza', ?)",
                {Value(Decimal8::fromInt(80))});
    // The article is stored as PROVA, so the lookup has to ignore case. An unknown code gives an
    // empty result, as it does for banks.
    const auto service = ServiceForCode(c(), "prova");
    ASSERT_TRUE(service);
    EXPECT_EQ(service->description, "Consulenza");
    EXPECT_EQ(service->standardPrice.toDecimal(), Decimal8::fromInt(80));
    EXPECT_FALSE(ServiceForCode(c(), "NESSUNO"));
}

TEST_P(ClientData, NewClientWithBanksAndOwnList) {
    // `loaded` is left unset, which makes this the save of a new client.
    ClientSave s;
    s.code = "000010";
    s.values = {{"cmclragsoc", Value("Nuovo Cliente")}, {"cmclcodnaz", Value("IT")}, {"PFNome", Value("Anna")}};
    s.state = Value(-1);
    s.visitDay = 3;
    // The empty row in the middle must be dropped without breaking the order of the others. The
    // first row has a bank, so it becomes the default and its code is also written to cmclcobanc.
    s.banks = {{"STUDIO01", "IT40", "X", "123", ""}, {"", "", "", "", ""}, {"BPM01", "IT12", "", "9", "SW"}};
    ClientPriceRow p;
    p.service = "CONS";
    p.price = Value(*Decimal8::parse("80.5"));
    p.recurrence = 12;
    p.start = Value(QDate(2026, 1, 1));
    // Two rows for the same service around an empty one. They differ in the start date alone, so
    // the service code by itself cannot be the key of the own list.
    s.ownList = {p, ClientPriceRow{}, p};
    s.ownList[2].start = Value(QDate(2026, 7, 1));
    ASSERT_EQ(SaveClient(c(), s, "Tester"), ClientSaveResult::Saved);
    const auto stored = ReadClient(c(), "000010");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->row.value("cmclragsoc").toText(), "Nuovo Cliente");
    EXPECT_EQ(stored->row.value("PFNome").toText(), "Anna");
    EXPECT_EQ(stored->row.value("Stato").toInt(), -1);
    EXPECT_EQ(stored->row.value("cmclgiornovisita").toInt(), 3);
    EXPECT_EQ(stored->row.value("cmclcobanc").toText(), "STUDIO01");
    EXPECT_EQ(stored->row.value("User").toText(), "Tester");
    ASSERT_EQ(stored->banks.size(), 2u);  // the row without a bank is dropped
    EXPECT_EQ(stored->banks[1].bank, "BPM01");
    // Exactly one default among the two stored banks.
    EXPECT_EQ(db.count("SELECT ID FROM BancheCliFor WHERE CodAnag = '000010' AND Predefinita = ?", {Value(true)}), 1);
    ASSERT_EQ(stored->ownList.size(), 2u);  // both rows of one service with their start dates, in order
    EXPECT_EQ(stored->ownList[0].start.toDateTime().date(), QDate(2026, 1, 1));
    EXPECT_EQ(stored->ownList[1].start.toDateTime().date(), QDate(2026, 7, 1));
    EXPECT_EQ(stored->ownList[0].price.toDecimal(), *Decimal8::parse("80.5"));
}

TEST_P(ClientData, BanksWithoutADefault) {
    // The default is tied to the first row as entered, before empty rows are dropped. In the first
    // case STUDIO01 is stored but is not moved up to default, because the row ahead of it has no
    // bank.
    const struct {
        std::vector<ClientBankRow> banks;
        size_t stored;
        bool defaultBank;
    } cases[] = {
        {{{"", "IT00", "", "", ""}, {"STUDIO01", "", "", "", ""}}, 1, false},  // the first row has no bank
        {{}, 0, false},                                                       // no rows at all
    };
    for (const auto& k : cases) {
        // Read again for each case: the first save changes the banks, and a record loaded before
        // it would be refused as changed in the meantime.
        ClientSave s = loadedSave(c(), "000002");
        s.banks = k.banks;
        ASSERT_EQ(SaveClient(c(), s, "Tester"), ClientSaveResult::Saved);
        const auto stored = ReadClient(c(), "000002");
        EXPECT_EQ(stored->banks.size(), k.stored);
        // The bank code on the client's record has to be cleared along with the default, or it
        // would go on naming a bank that is no longer chosen.
        EXPECT_TRUE(stored->row.value("cmclcobanc").isNull());
        EXPECT_EQ(db.count("SELECT ID FROM BancheCliFor WHERE CodAnag = '000002' AND Predefinita = ?", {Value(true)}), 0);
    }
}

// An unknown stored state and the columns the window does not show survive a save.
TEST_P(ClientData, UnknownStateAndHiddenColumnsKept) {
    c().execute("UPDATE TbClient SET Stato = 7, CodZona = 'GONE', CodAdmin = 'X1' WHERE cmclcodcli = '000001'");
    // Loaded after the direct update, so the save sees no difference from the stored record and
    // state 7 travels through it as read.
    ClientSave s = loadedSave(c(), "000001");
    // Just the name is handed over. The other two columns must survive because they are not
    // mentioned, not because they are written back.
    s.values = {{"cmclragsoc", Value("Rossi Mario Luigi")}};
    ASSERT_EQ(SaveClient(c(), s, "Tester"), ClientSaveResult::Saved);
    const auto stored = ReadClient(c(), "000001");
    EXPECT_EQ(stored->row.value("Stato").toInt(), 7);
    EXPECT_EQ(stored->row.value("CodZona").toText(), "GONE");
    EXPECT_EQ(stored->row.value("CodAdmin").toText(), "X1");
}

TEST_P(ClientData, VetoInsideTheTransactionWritesNothing) {
    const auto before = ReadClient(c(), "000001");
    ClientSave s = loadedSave(c(), "000001");
    s.values = {{"cmclragsoc", Value("Cambiato")}};
    // Banks and own list are emptied as well, so a veto that undid the client's record alone would
    // show up in the comparison below.
    s.banks.clear();
    s.ownList.clear();
    QString seen;
    EXPECT_EQ(SaveClient(c(), s, "Tester",
                         [&](const QString& code) {
                             seen = code;
                             return false;
                         }),
              ClientSaveResult::Vetoed);
    // Shows that the callback was called with the client's code, so the result comes from its
    // answer and not from an earlier check.
    EXPECT_EQ(seen, "000001");
    EXPECT_EQ(ReadClient(c(), "000001"), before);
    // The refusal must also close the transaction; one left open would take in whatever this
    // connection writes next.
    EXPECT_FALSE(c().inTransaction());
}

// A second workstation took the code, changed the client or deleted it since
// this one read it: the save is refused and what the other wrote stays.
TEST_P(ClientData, SecondWorkstation) {
    auto other = db.openAnother();
    ClientSave mine;
    mine.code = "000020";
    mine.values = {{"cmclragsoc", Value("Mio")}};
    // Both saves are new clients with the same code and neither has a loaded record, so the second
    // one has to be stopped by the code being taken.
    ClientSave theirs = mine;
    theirs.values = {{"cmclragsoc", Value("Suo")}};
    ASSERT_EQ(SaveClient(*other, theirs, "Altro"), ClientSaveResult::Saved);
    EXPECT_EQ(SaveClient(c(), mine, "Tester"), ClientSaveResult::TakenMeanwhile);
    EXPECT_EQ(ReadClient(c(), "000020")->row.value("cmclragsoc").toText(), "Suo");

    // The first three changes touch the client's record, its banks and its own list in turn: a
    // difference in any of them counts as a changed client. The last one removes the record and
    // gets a result of its own.
    const struct {
        const char* change;
        ClientSaveResult result;
    } cases[] = {
        {"UPDATE TbClient SET cmclcitta = 'Ostia' WHERE cmclcodcli = '000001'", ClientSaveResult::ChangedMeanwhile},
        {"UPDATE BancheCliFor SET CC = '1' WHERE CodAnag = '000002'", ClientSaveResult::ChangedMeanwhile},
        {"UPDATE Listini SET Prezzo = 1 WHERE CodLis = 'C.000001'", ClientSaveResult::ChangedMeanwhile},
        {"DELETE FROM TbClient WHERE cmclcodcli = '000004'", ClientSaveResult::GoneMeanwhile},
    };
    // Gives the third case a list row to change; an update that matched no row would leave nothing
    // to detect.
    c().execute("INSERT INTO Listini (CodLis, CodArt, Prezzo) VALUES ('C.000001', 'ZZ', 3)");
    for (const auto& k : cases) {
        // The code is found in the text of the statement, and 'C.000001' counts as 000001 too. A
        // new case must name one of these codes or it is tested against 000004.
        const QString code = QString::fromLatin1(k.change).contains("000001") ? "000001"
                             : QString::fromLatin1(k.change).contains("000002") ? "000002"
                                                                               : "000004";
        // This order is the point of the test: read here, changed by the other workstation, then
        // saved here.
        ClientSave s = loadedSave(c(), code);
        s.values = {{"cmclragsoc", Value("Sovrascritto")}};
        other->execute(k.change);
        EXPECT_EQ(SaveClient(c(), s, "Tester"), k.result) << k.change;
        const auto now = ReadClient(c(), code);
        if (now) EXPECT_NE(now->row.value("cmclragsoc").toText(), "Sovrascritto") << k.change;
    }
    // The refused save must not bring the deleted client back.
    EXPECT_FALSE(ReadClient(c(), "000004"));
}

TEST_P(ClientData, DeleteRefusalsInOrder) {
    // The reasons are added from the weakest to the strongest, and the earlier rows stay. Each new
    // message therefore proves that its check comes before the previous one: accounting first,
    // then documents, then services.
    c().execute("INSERT INTO Servizi (Tipo, Codice, TipoZaru) VALUES ('C', '000004', 0)");
    EXPECT_EQ(ClientDeleteRefusal(c(), "000004"),
              "Impossibile eliminare il codice anagrafico 000004 in quanto risultano associati dei servizi.");
    // One document blocks two clients: 000003 as its party and 000004 through the destination.
    c().execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoControparte, Contropartita, CodDest, NrDest) VALUES "
                "(1, 900, 'C', '000003', '000004', 1)");
    const QString documents = " in quanto risulta referenziato nei documenti e/o nelle movimentazioni di magazzino.";
    EXPECT_EQ(ClientDeleteRefusal(c(), "000004"), "Impossibile eliminare il codice anagrafico 000004" + documents);
    EXPECT_EQ(ClientDeleteRefusal(c(), "000003"), "Impossibile eliminare il codice anagrafico 000003" + documents);
    c().execute("INSERT INTO MovCoTestata (MCDEsercizio, MCNumero, MCTipCliFor, MCCodCliFor) VALUES (1, 900, 'C', '000004')");
    EXPECT_EQ(ClientDeleteRefusal(c(), "000004"),
              "Impossibile eliminare il codice anagrafico 000004 in quanto risulta movimentato in contabilità.");
    // An empty text means that nothing stands in the way of the delete.
    EXPECT_EQ(ClientDeleteRefusal(c(), "000002"), "");
}

TEST_P(ClientData, DeleteTakesEverythingOfTheClient) {
    // Each table that suppliers share gets a row of type F under the same code, here and in the
    // next two inserts, so a delete that looked at the code alone would be caught.
    c().execute("INSERT INTO TbSaldCont (SCTipoConto, SCCodiceConto, SCEsercizio) VALUES ('C', '000001', 1), "
                "('F', '000001', 1)");
    c().execute("INSERT INTO AnagraficheExt (TipoAnag, CodAnag, Tipo, CodSub) VALUES ('C', '000001', 'X', '1'), "
                "('F', '000001', 'X', '1')");
    c().execute("INSERT INTO Destinazioni (TipoAnag, CodAnag, CodDest, RagSoc) VALUES ('F', '000001', 1, 'Fornitore')");
    c().execute("INSERT INTO BancheCliFor (Tipo, CodAnag, CodBanca) VALUES ('C', '000001', 'STUDIO01')");
    c().execute("INSERT INTO Listini (CodLis, CodArt, Prezzo) VALUES ('C.000001', 'ZZ', 3)");
    ASSERT_TRUE(DeleteClient(c(), "000001"));
    for (const char* gone : {"SELECT * FROM TbClient WHERE cmclcodcli = '000001'",
                             "SELECT * FROM TbSaldCont WHERE SCTipoConto = 'C'",
                             "SELECT * FROM AnagraficheExt WHERE TipoAnag = 'C'",
                             "SELECT * FROM Destinazioni WHERE TipoAnag = 'C' AND CodAnag = '000001'",
                             "SELECT * FROM BancheCliFor WHERE Tipo = 'C' AND CodAnag = '000001'",
                             "SELECT * FROM Listini WHERE CodLis = 'C.000001'",
                             "SELECT * FROM TabLis WHERE Codice = 'C.000001'"})
        EXPECT_EQ(db.count(gone), 0) << gone;
    // The last query has no condition: the other clients must still be there.
    for (const char* kept : {"SELECT * FROM TbSaldCont WHERE SCTipoConto = 'F'",
                             "SELECT * FROM AnagraficheExt WHERE TipoAnag = 'F'",
                             "SELECT * FROM Destinazioni WHERE TipoAnag = 'F'", "SELECT * FROM TbClient"})
        EXPECT_GT(db.count(kept), 0) << kept;
}

VELMARP_ON_BOTH_ENGINES(ClientData);

}  // namespace
}  // namespace velmarp::registries
