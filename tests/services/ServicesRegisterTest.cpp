// The services register's data: the list of a party's services, saving and
// deleting a service (hours, kind, price list, stale rows, one transaction),
// one code as client and supplier, and the services sheet's work rows.

#include <gtest/gtest.h>

#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/TypedValue.h"
#include "register/RegisterParty.h"
#include "register/RegisterPrints.h"
#include "register/ServiceEditing.h"
#include "register/ServiceList.h"
#include "services/ServicesDatabase.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::services {
namespace {

using test::D;
using test::M;
using test::ServiceRow;

// Runs each test once per engine. GoogleTest builds a new fixture object for every test, so each
// starts from its own database with just the rows of SetUp, and IDs or row counts can be checked
// exactly.
class ServicesRegister : public ::testing::TestWithParam<db::Engine> {
protected:
    // Code C1 is entered both as a client and as a supplier, with different names, addresses and
    // price list flags, so that a lookup which forgets the party's type returns visibly wrong
    // data.
    void SetUp() override {
        db::Connection& c = db.connection();
        c.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclindirizzo, cmclcap, cmclcitta, "
                                 "cmclcodprov, cmclemail, cmcllistinoadhoc, NoteDoc) VALUES "
                                 "('C1', 'Rossi Srl', 'Via Roma 1', '20100', 'Milano', 'MI', 'rossi@example.it', ?, "
                                 "'Pagare a vista')"),
                  {Value(true)});
        c.execute(QStringLiteral("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc, cmfoindirizzo, cmfocap, cmfocitta, "
                                 "cmfocodprov, cmfoemail, cmfolistinoadhoc) VALUES "
                                 "('C1', 'Bianchi Spa', 'Via Po 2', '10100', 'Torino', 'TO', 'bianchi@example.it', ?)"),
                  {Value(false)});
        // CPA has kind 2, unlike the 0 a new record carries, so a test can tell whether the kind
        // came from the catalogue. Its groups are empty, while CONS points to group G1 and line
        // L1.
        c.execute(QStringLiteral("INSERT INTO Articoli (CodArt, Descrizione, TipoZaru, PrezzoStd, grMerc1, grMerc2) "
                                 "VALUES ('CONS', 'Consulenza', 0, 80, 'G1', 'L1'), "
                                 "('CPA', 'Contributo', 2, 0, '', '')"));
        // A group's own description sits in the row with an empty Linea, and a line's description
        // in the row that has both keys. The sheet test needs both rows to get 'Fiscale' and
        // 'Dichiarazioni' for CONS.
        c.execute(QStringLiteral("INSERT INTO GruppiMerceologici (Gruppo, Linea, DesGruppo, DesLinea) VALUES "
                                 "('G1', '', 'Fiscale', ''), ('G1', 'L1', '', 'Dichiarazioni')"));
    }

    // A complete, unsaved service for client C1, billed to nobody yet. Its date of 10 March 2026
    // matters to the price list test, where it decides which dated row applies.
    ServiceRecord record(const QString& codArt = QStringLiteral("CONS"), const char* prz = "100") {
        ServiceRecord s;
        s.tipo = QStringLiteral("C");
        s.codice = QStringLiteral("C1");
        s.data = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
        s.codArt = codArt;
        s.des = QStringLiteral("Consulenza");
        s.um = QStringLiteral("NR");
        s.qta = D("1");
        s.prz = D(prz);
        s.codIva = QStringLiteral("22");
        s.aliquota = D("22");
        return s;
    }

    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // selection.
    std::vector<long long> ids(const ServiceList& list) {
        std::vector<long long> out;
        for (const auto& r : list.rows) out.push_back(r.id);
        return out;
    }

    // Initialized from GetParam() when the fixture is constructed, so the database is ready before
    // SetUp inserts into it. The default workstation name PC1 is the one the sheet queries filter
    // on.
    test::ServicesDatabase db{GetParam()};
    const documents::DocumentContext& context() { return db.context().documents; }
};

// Seven services are added and each one left out fails a single condition: the day after the
// period, another code, another type, or being billed. Those remaining come by date, and the two
// of 1 January in the order they were added.
TEST_P(ServicesRegister, ListTakesThePeriodsEndsAndLeavesOutBilledOnRequest) {
    const long long first = db.addService({.data = QDate(2026, 1, 1), .prz = "10", .qta = "2"});
    const long long billed = db.addService({.data = QDate(2026, 1, 15), .prz = "5", .stato = 10});
    const long long lastDay = db.addService({.data = QDate(2026, 1, 31), .prz = "1.5", .qta = "3"});
    db.addService({.data = QDate(2026, 2, 1)});
    db.addService({.codice = "C2", .data = QDate(2026, 1, 10)});
    db.addService({.data = QDate(2026, 1, 10), .tipo = "F"});
    const long long sameDay = db.addService({.data = QDate(2026, 1, 1), .prz = "0"});
    // The day's time does not push the service out of the period.
    db.connection().execute(QStringLiteral("UPDATE Servizi SET Data = ? WHERE ID = ?"),
                            {Value(QDateTime(QDate(2026, 1, 31), QTime(18, 30))), Value(lastDay)});

    ServiceListFilter filter{{QStringLiteral("C"), QStringLiteral("C1")}, QDate(2026, 1, 1), QDate(2026, 1, 31), true};
    ServiceList list = LoadServiceList(db.connection(), filter);
    EXPECT_EQ(ids(list), (std::vector<long long>{first, sameDay, lastDay}));
    // 2 x 10 for the first, 0 for the one without a price and 3 x 1.5 for the last day make 24.5.
    // The billed service adds its 5 further down, giving 29.5.
    EXPECT_EQ(list.total, M("24.5"));
    EXPECT_EQ(list.rows[0].totImp, M("20"));

    filter.excludeBilled = false;
    list = LoadServiceList(db.connection(), filter);
    EXPECT_EQ(ids(list), (std::vector<long long>{first, sameDay, billed, lastDay}));
    EXPECT_EQ(list.total, M("29.5"));
}

// Type and code together identify a party. Every lookup here is made with code C1, so only the
// type can separate Rossi from Bianchi in the details, the list, the sheet and the list of codes.
TEST_P(ServicesRegister, OneCodeAsClientAndSupplierKeepsEachPartysOwnData) {
    const long long client = db.addService({.data = QDate(2026, 1, 5)});
    const long long supplier = db.addService({.data = QDate(2026, 1, 6), .tipo = "F"});
    const auto c = LoadPartyDetails(db.connection(), {QStringLiteral("C"), QStringLiteral("C1")});
    const auto f = LoadPartyDetails(db.connection(), {QStringLiteral("F"), QStringLiteral("C1")});
    ASSERT_TRUE(c && f);
    EXPECT_EQ(c->name, QStringLiteral("Rossi Srl"));
    EXPECT_EQ(c->email, QStringLiteral("rossi@example.it"));
    EXPECT_EQ(c->notes, QStringLiteral("Pagare a vista"));
    EXPECT_TRUE(c->ownPriceList);
    EXPECT_EQ(f->name, QStringLiteral("Bianchi Spa"));
    EXPECT_EQ(f->email, QStringLiteral("bianchi@example.it"));
    // The insert for the supplier sets no notes, so they must come back empty and not as those of
    // the client with the same code.
    EXPECT_EQ(f->notes, QString());
    EXPECT_FALSE(f->ownPriceList);
    EXPECT_EQ(f->address, QStringLiteral("Via Po 2\r\n10100 Torino (TO)"));

    // Two null dates leave the period open at both ends, so the supplier's service is found
    // without naming its day.
    const ServiceListFilter all{{QStringLiteral("F"), QStringLiteral("C1")}, {}, {}, false};
    EXPECT_EQ(ids(LoadServiceList(db.connection(), all)), (std::vector<long long>{supplier}));
    ASSERT_TRUE(FillServicesSheet(context(), all));
    const db::Recordset sheet =
        db.connection().query(QStringLiteral("SELECT Tipo, RagSoc FROM zTEMP_StampaServizi WHERE IDPC = 'PC1'"));
    ASSERT_EQ(sheet.recordCount(), 1);
    EXPECT_EQ(sheet.text(QStringLiteral("Tipo")), QStringLiteral("F"));
    EXPECT_EQ(sheet.text(QStringLiteral("RagSoc")), QStringLiteral("Bianchi Spa"));
    EXPECT_EQ(PartyCodes(db.connection(), QStringLiteral("F")), QStringList{QStringLiteral("C1")});
    // The client's service only has to exist, so that the supplier's list and sheet have something
    // to leave out. Its ID is not compared.
    Q_UNUSED(client)
}

// 8:30 to 10:15 is 105 minutes, and 105 / 60 gives 1.75 hours. Equal times are a valid quantity of
// zero, whereas an end before the start or a missing start gives no quantity at all.
TEST_P(ServicesRegister, HoursBecomeAQuantityAndAnEarlierEndIsRefused) {
    EXPECT_EQ(HoursQuantity(QTime(8, 30), QTime(10, 15)), D("1.75"));
    EXPECT_EQ(HoursQuantity(QTime(9, 0), QTime(9, 0)), D("0"));
    EXPECT_EQ(HoursQuantity(QTime(10, 15), QTime(8, 30)), std::nullopt);
    EXPECT_EQ(HoursQuantity(QTime(), QTime(8, 30)), std::nullopt);
    EXPECT_TRUE(IsHourUnit(QStringLiteral("hr")));
    EXPECT_FALSE(IsHourUnit(QStringLiteral("NR")));
}

TEST_P(ServicesRegister, SaveStoresTheCatalogueKindAndChainsARecurringService) {
    // The lower-case code must still find the catalogue entry: the saved row holds the catalogue's
    // spelling CPA and its kind 2 in place of the 0 set below.
    ServiceRecord cpa = record(QStringLiteral("cpa"));
    cpa.tipoZaru = 0;  // what the kind list shows for a kind it does not offer
    cpa.ricorrenzaTipo = QStringLiteral("m");
    cpa.ricorrenzaNumero = 1;
    cpa.hrInizio = QTime(8, 30);
    cpa.hrFine = QTime(10, 15);
    long long id = 0;
    // The second member of the request is the row as it was loaded; nullopt marks a new service.
    // The last one asks for the price list to be updated too.
    ASSERT_EQ(SaveService(context(), {cpa, std::nullopt, false}, &id), ServiceSaveResult::Saved);
    auto saved = LoadService(db.connection(), id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tipoZaru, 2);
    EXPECT_EQ(saved->codArt, QStringLiteral("CPA"));
    // A recurring service starts its chain with itself as parent, so its IDParent equals the ID it
    // received on insert.
    EXPECT_EQ(saved->idParent, id);
    EXPECT_EQ(saved->hrInizio, QTime(8, 30));
    EXPECT_EQ(saved->hrFine, QTime(10, 15));

    // Turned back into a single service it keeps its chain.
    ServiceRecord once = *saved;
    once.ricorrenzaNumero = 0;
    // The row read back after the first save serves as the loaded state here. Passing the edited
    // copy instead would hide what changed from the check for stale rows.
    ASSERT_EQ(SaveService(context(), {once, saved, false}), ServiceSaveResult::Saved);
    EXPECT_EQ(LoadService(db.connection(), id)->idParent, id);

    // Without a catalogue code the chosen kind stays.
    ServiceRecord expense = record(QString());
    expense.tipoZaru = 1;
    ASSERT_EQ(SaveService(context(), {expense, std::nullopt, false}, &id), ServiceSaveResult::Saved);
    EXPECT_EQ(LoadService(db.connection(), id)->tipoZaru, 1);
    // This one never recurred, so it has no parent. Compare the service above, which keeps its
    // parent after the recurrence is removed.
    EXPECT_EQ(LoadService(db.connection(), id)->idParent, 0);
}

// The billed service and the new one share the same client, so a state or document reference
// carried over from the earlier row would show up here.
TEST_P(ServicesRegister, ANewServiceAfterABilledOneHasNoBillingLink) {
    const long long billed = db.addService({.data = QDate(2026, 1, 5), .stato = 10});
    // No WHERE is needed, because the billed service is the only row at this point.
    db.connection().execute(QStringLiteral("UPDATE Servizi SET RifEsercizio = 1, RifNumero = 7, RifNumRiga = 2"));
    ServiceRecord fresh = record();
    long long id = 0;
    ASSERT_EQ(SaveService(context(), {fresh, std::nullopt, false}, &id), ServiceSaveResult::Saved);
    EXPECT_NE(id, billed);
    const auto s = LoadService(db.connection(), id);
    EXPECT_EQ(s->stato, 0);
    EXPECT_EQ(s->rifNumero, 0);
    EXPECT_EQ(s->tipo, QStringLiteral("C"));
    EXPECT_EQ(s->codice, QStringLiteral("C1"));
}

// Saving compares the row as loaded with the row as it now stands, and refuses when they differ.
// The other workstation is played by a second connection to the same database.
TEST_P(ServicesRegister, AStaleRowIsRefusedAndLeftAsTheOtherWorkstationWroteIt) {
    const long long id = db.addService({.data = QDate(2026, 1, 5)});
    const auto loaded = LoadService(db.connection(), id);
    // Another workstation bills it meanwhile.
    auto other = db.openAnother();
    other->execute(QStringLiteral("UPDATE Servizi SET Stato = 10, RifEsercizio = 1, RifNumero = 3, RifNumRiga = 1 "
                                  "WHERE ID = ?"),
                   {Value(id)});
    ServiceRecord changed = *loaded;
    changed.prz = D("999");
    // The request also asks for a price list update. The empty Listini checked below shows that
    // the refusal comes before, or undoes, any write there as well as to the service.
    EXPECT_EQ(SaveService(context(), {changed, loaded, true}), ServiceSaveResult::Stale);
    const auto now = LoadService(db.connection(), id);
    EXPECT_EQ(now->stato, 10);
    EXPECT_EQ(now->prz, D("100"));
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Listini")), 0);

    // A row deleted meanwhile is refused the same way.
    other->execute(QStringLiteral("DELETE FROM Servizi WHERE ID = ?"), {Value(id)});
    // With the row gone, the save must not insert it again: the count stays at zero.
    EXPECT_EQ(SaveService(context(), {changed, loaded, false}), ServiceSaveResult::Stale);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Servizi")), 0);
}

// Three rows price the same article: 50 without a date, 60 from 1 January and 70 from 1 June 2026.
// For a service of 10 March the January row is in force, so that one becomes 65 and the others
// keep their price.
TEST_P(ServicesRegister, PriceListRowValidOnTheServiceDateIsTheOneChanged) {
    db::Connection& c = db.connection();
    // A party's own list is named by its type, a dot and its code. That keeps client C1 (C.C1) and
    // supplier C1 (F.C1) on separate lists.
    c.execute(QStringLiteral("INSERT INTO TabLis (Codice, Descrizione, Tipo) VALUES ('C.C1', 'Listino', 1)"));
    c.execute(QStringLiteral("INSERT INTO Listini (CodLis, CodArt, Prezzo, dt1) VALUES "
                             "('C.C1', 'CONS', ?, NULL), ('C.C1', 'CONS', ?, ?), ('C.C1', 'CONS', ?, ?)"),
              {Value(D("50")), Value(D("60")), Value(QDate(2026, 1, 1)), Value(D("70")), Value(QDate(2026, 6, 1))});
    ASSERT_EQ(SaveService(context(), {record(QStringLiteral("CONS"), "65"), std::nullopt, true}),
              ServiceSaveResult::Saved);
    std::vector<std::pair<QString, QString>> prices;
    // Sorting by IDRec is meant to return the rows in the order they were inserted, which the
    // indexes below rely on. The user column shows which row was written by the save.
    c.forEachRow(QStringLiteral("SELECT Prezzo, %1 FROM Listini ORDER BY IDRec").arg(c.dialect().identifier("User")), {}, [&](const db::RowView& r) {
        prices.emplace_back(QString::fromStdString(db::DecimalOf(r.value(0)).toString()), db::TextOf(r.value(1)));
        return true;
    });
    ASSERT_EQ(prices.size(), 3u);
    EXPECT_EQ(prices[0].first, QStringLiteral("50"));
    EXPECT_EQ(prices[1], std::make_pair(QStringLiteral("65"), QStringLiteral("SERVIZI")));
    EXPECT_EQ(prices[2].first, QStringLiteral("70"));

    // A service the list lacks gets its row; a list of its own is made for the party when missing.
    c.execute(QStringLiteral("DELETE FROM TabLis"));
    ServiceRecord supplier = record(QStringLiteral("CPA"), "12");
    supplier.tipo = QStringLiteral("F");
    ASSERT_EQ(SaveService(context(), {supplier, std::nullopt, true}), ServiceSaveResult::Saved);
    const db::Recordset list = c.query(QStringLiteral("SELECT Descrizione, CodVal, Tipo FROM TabLis WHERE Codice = 'F.C1'"));
    ASSERT_EQ(list.recordCount(), 1);
    EXPECT_EQ(list.text(QStringLiteral("Descrizione")), QStringLiteral("Listino personalizzato C1"));
    EXPECT_EQ(list.text(QStringLiteral("CodVal")), QStringLiteral("EUR"));
    EXPECT_EQ(list.integer(QStringLiteral("Tipo")), 0);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM Listini WHERE CodLis = 'F.C1' AND CodArt = 'CPA' "
                                      "AND Prezzo = ?"),
                       {Value(D("12"))}),
              1);
}

// The save touches the service, the list header and the list row. Making the last of these fail
// shows whether the earlier writes are undone with it.
TEST_P(ServicesRegister, AFailedListRowLeavesServiceAndListUnchanged) {
    db::Connection& c = db.connection();
    const long long id = db.addService({.data = QDate(2026, 1, 5), .codArt = "CONS"});
    const auto loaded = LoadService(c, id);
    // The engines differ in trigger syntax: SQLite raises the error in the trigger body, while
    // PostgreSQL needs a trigger function, created before the trigger that names it.
    if (GetParam() == db::Engine::SQLite) {
        c.execute(QStringLiteral("CREATE TRIGGER refuse_price BEFORE INSERT ON Listini "
                                 "BEGIN SELECT RAISE(ABORT, 'listino bloccato'); END"));
    } else {
        c.execute(QStringLiteral("CREATE FUNCTION refuse_price() RETURNS trigger AS $$ BEGIN "
                                 "RAISE EXCEPTION 'listino bloccato'; END $$ LANGUAGE plpgsql"));
        c.execute(QStringLiteral("CREATE TRIGGER refuse_price BEFORE INSERT ON Listini "
                                 "FOR EACH ROW EXECUTE FUNCTION refuse_price()"));
    }
    test::ScriptedPrompter prompter;
    // Answers Abort if the failed statement leads to a question, so the test does not wait for a
    // person.
    prompter.answer(PromptAnswer::Abort);
    ServiceRecord changed = *loaded;
    changed.prz = D("150");
    changed.des = QStringLiteral("Cambiata");
    EXPECT_EQ(SaveService(context(), {changed, loaded, true}), ServiceSaveResult::Failed);
    const auto after = LoadService(c, id);
    EXPECT_EQ(after->prz, D("100"));
    EXPECT_EQ(after->des, QStringLiteral("Consulenza"));
    // No header may be left behind either: the party had no list before, and a header without
    // prices would remain if it were written outside the transaction.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM TabLis")), 0);
}

// The second service shows that the deletion is limited to the given ID.
TEST_P(ServicesRegister, DeleteRemovesTheRow) {
    const long long id = db.addService({.data = QDate(2026, 1, 5)});
    const long long kept = db.addService({.data = QDate(2026, 1, 6)});
    ASSERT_TRUE(DeleteService(context(), id));
    EXPECT_FALSE(LoadService(db.connection(), id));
    EXPECT_TRUE(LoadService(db.connection(), kept));
}

// The billed services lie outside the open ones on both sides, in November 2025 and May 2027, so
// counting either would widen the span. A party without services gives an invalid date.
TEST_P(ServicesRegister, OpenServicesSpanIgnoresBilledOnes) {
    db.addService({.data = QDate(2025, 11, 3), .stato = 10});
    db.addService({.data = QDate(2025, 12, 1)});
    db.addService({.data = QDate(2027, 2, 1)});
    db.addService({.data = QDate(2027, 5, 1), .stato = 10});
    const OpenServicesSpan span = OpenServicesOf(db.connection(), {QStringLiteral("C"), QStringLiteral("C1")});
    EXPECT_EQ(span.oldest, QDate(2025, 12, 1));
    EXPECT_EQ(span.newest, QDate(2027, 2, 1));
    EXPECT_FALSE(OpenServicesOf(db.connection(), {QStringLiteral("C"), QStringLiteral("ZZ")}).oldest.isValid());
}

TEST_P(ServicesRegister, ServicesSheetLeavesOutSuspendedAndBilledAndGroupsByCatalogue) {
    db.addService({.data = QDate(2026, 1, 5), .des = "Primo", .codArt = "CONS"});
    db.addService({.data = QDate(2026, 1, 6), .des = "Sospeso", .sospeso = true});
    db.addService({.data = QDate(2026, 1, 7), .des = "Fatturato", .stato = 10});
    // NONE is not in the catalogue. The service must still be printed, with empty groups, so the
    // sheet may not drop rows that find no article.
    db.addService({.data = QDate(2026, 1, 8), .des = "Libero", .codArt = "NONE"});
    ServiceListFilter filter{{QStringLiteral("C"), QStringLiteral("C1")}, QDate(2026, 1, 1), QDate(2026, 1, 31), true};
    ASSERT_TRUE(FillServicesSheet(context(), filter));
    // Holds one sheet row, with its members in the order of the columns selected below, since the
    // rows are filled by position.
    struct Line {
        long long id;
        QString des, g1, g1d, g2, g2d, descNote, ind;
    };
    std::vector<Line> lines;
    // Used after each fill. It clears the earlier lines first, so the sizes checked are those of
    // the latest fill.
    const auto read = [&] {
        lines.clear();
        db.connection().forEachRow(
            QStringLiteral("SELECT ID, Des, grMerc1, grMerc1Des, grMerc2, grMerc2Des, DescNote, Ind FROM "
                           "zTEMP_StampaServizi WHERE IDPC = 'PC1' ORDER BY ID"),
            {}, [&](const db::RowView& r) {
                lines.push_back({db::IntegerOf(r.value(0)), db::TextOf(r.value(1)), db::TextOf(r.value(2)),
                                 db::TextOf(r.value(3)), db::TextOf(r.value(4)), db::TextOf(r.value(5)),
                                 db::TextOf(r.value(6)), db::TextOf(r.value(7))});
                return true;
            });
    };
    read();
    ASSERT_EQ(lines.size(), 2u);
    // The new database numbers services from 1, so Primo is 1 and Libero is 4.
    EXPECT_EQ(lines[0].id, 1);
    EXPECT_EQ(lines[0].des, QStringLiteral("Primo"));
    EXPECT_EQ(lines[0].g1, QStringLiteral("G1"));
    EXPECT_EQ(lines[0].g1d, QStringLiteral("Fiscale"));
    EXPECT_EQ(lines[0].g2, QStringLiteral("L1"));
    EXPECT_EQ(lines[0].g2d, QStringLiteral("Dichiarazioni"));
    EXPECT_EQ(lines[0].descNote, QStringLiteral("Primo - nota"));
    EXPECT_EQ(lines[0].ind, QStringLiteral("Via Roma 1\r\n20100 Milano (MI)"));
    EXPECT_EQ(lines[1].des, QStringLiteral("Libero"));
    EXPECT_EQ(lines[1].g1, QString());
    EXPECT_EQ(lines[1].g1d, QString());

    // Billed ones join when not excluded; another workstation's rows stay.
    db.connection().execute(
        QStringLiteral("INSERT INTO zTEMP_StampaServizi (IDPC, ID, Des) VALUES ('PC2', 1, 'altrui')"));
    filter.excludeBilled = false;
    // Filling again replaces this workstation's rows: three lines are expected, not the two old
    // ones plus three. The suspended service stays out even when billed ones are let in, so
    // Fatturato moves to the second place.
    ASSERT_TRUE(FillServicesSheet(context(), filter));
    read();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].des, QStringLiteral("Fatturato"));
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM zTEMP_StampaServizi WHERE IDPC = 'PC2'")), 1);
}

// Instantiates the suite for the engines; without it the TEST_P bodies would not run.
VELMARP_ON_BOTH_ENGINES(ServicesRegister);

}  // namespace
}  // namespace velmarp::services
