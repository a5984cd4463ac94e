// Destinations of clients and suppliers: numbering, the default flag, the
// refusal to delete one a document names, numbers taken by two workstations
// at once, and the window writing a destination only under its own party.
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <set>
#include <thread>

#include "destinations/DestinationStore.h"
#include "dispatch/Dispatcher.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FormKeys.h"
#include "registries/RegistriesTestSupport.h"
#include "registries/RegistryKeys.h"
#include "support/ScriptedPrompter.h"
#include "windows/frmDest.h"

namespace velmarp::registries {
namespace {

class DestinationData : public ::testing::TestWithParam<db::Engine> {
protected:
    test::RegistriesDatabase db{GetParam()};
    db::Connection& c() { return db.connection(); }
    int save(const QString& party, int number, const char* name, bool isDefault = false) {
        return SaveDestination(c(), "c", party, number, {{"RagSoc", Value(name)}}, isDefault, "Tester");
    }
    QList<int> numbers(const QString& party) {
        QList<int> out;
        for (const ItemValues& row : ListDestinations(c(), "C", party)) out << int(row.value("CodDest").toInt());
        return out;
    }
};

TEST_P(DestinationData, NumberingAndTheDefaultFlag) {
    EXPECT_TRUE(IsDestinationPartyType("f"));
    EXPECT_FALSE(IsDestinationPartyType(""));
    EXPECT_FALSE(IsDestinationPartyType("A"));
    c().execute("DELETE FROM Destinazioni");
    EXPECT_EQ(save("000003", 0, "Prima", true), 1);
    EXPECT_EQ(save("000003", 0, "Seconda", true), 2);
    c().execute("UPDATE Destinazioni SET CodDest = 5 WHERE CodDest = 2");
    EXPECT_EQ(save("000003", 0, "Dopo la cinque"), 6);
    EXPECT_EQ(numbers("000003"), (QList<int>{1, 5, 6}));
    // Both marked as the default: the other destinations keep their flag.
    EXPECT_EQ(db.count("SELECT * FROM Destinazioni WHERE TipoDest = 'P'"), 2);
    EXPECT_EQ(save("000003", 5, "Quinta rinominata"), 5);
    const auto rows = ListDestinations(c(), "C", "000003");
    EXPECT_EQ(rows[1].value("RagSoc").toText(), "Quinta rinominata");
    EXPECT_TRUE(rows[1].value("TipoDest").isBlank());
    EXPECT_EQ(rows[1].value("User").toText(), "Tester");
}

TEST_P(DestinationData, PartyMustExistForANewOne) {
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    EXPECT_EQ(save("999999", 0, "Nessuno"), 0);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, "Salvataggio recapito");
    EXPECT_TRUE(ListDestinations(c(), "C", "999999").empty());
}

// A destination shown before another workstation deleted its party (and the
// party's destinations with it) is not written back under no party.
TEST_P(DestinationData, AShownOneIsNotWrittenBackForAPartyDeletedMeanwhile) {
    ASSERT_FALSE(numbers("000002").isEmpty());
    c().execute("DELETE FROM TbClient WHERE cmclcodcli = '000002'");
    c().execute("DELETE FROM Destinazioni WHERE TipoAnag = 'C' AND CodAnag = '000002'");
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    EXPECT_EQ(save("000002", 1, "Ancora qui"), 0);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, "Salvataggio recapito");
    EXPECT_TRUE(numbers("000002").isEmpty());
}

TEST_P(DestinationData, ReferencedByADocument) {
    c().execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoControparte, Contropartita, CodDest, NrDest) "
                "VALUES (1, 901, 'C', '000002', '000001', 1)");
    EXPECT_TRUE(IsDestinationReferenced(c(), "c", "000001", 1));
    EXPECT_FALSE(IsDestinationReferenced(c(), "C", "000002", 1));
    EXPECT_FALSE(IsDestinationReferenced(c(), "F", "000001", 1));
    ASSERT_TRUE(DeleteDestination(c(), "C", "000002", 1));
    EXPECT_TRUE(numbers("000002").isEmpty());
}

// Two workstations adding 200 destinations each to one party get 400 distinct numbers.
TEST_P(DestinationData, TwoWorkstationsNeverShareANumber) {
    constexpr int kEach = 200;
    db::ConnectionSettings settings = db.settings();
    settings.busyTimeoutMs = 120000;
    auto first = db::OpenConnection(settings);
    auto second = db::OpenConnection(settings);
    for (auto* conn : {first.get(), second.get()}) conn->setCatalogue(&schema::CompanyCatalogue());
    auto add = [](db::Connection& conn, std::vector<int>& out) {
        for (int i = 0; i < kEach; ++i)
            out.push_back(SaveDestination(conn, "C", "000004", 0, {{"RagSoc", Value("Recapito")}}, false, "W"));
    };
    std::vector<int> a, b;
    std::thread ta([&] { add(*first, a); });
    std::thread tb([&] { add(*second, b); });
    ta.join();
    tb.join();
    std::set<int> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    EXPECT_EQ(all.size(), size_t(2 * kEach));
    EXPECT_EQ(all.count(0), 0u);
    EXPECT_EQ(numbers("000004").size(), 2 * kEach);
}

VELMARP_ON_BOTH_ENGINES(DestinationData);

// The window opened through archivi\dest: client 000001 has destinations 1
// and 2, supplier 000001 destinations of its own with the same numbers.
class DestinationWindow : public ::testing::TestWithParam<db::Engine> {
protected:
    DestinationWindow() : dispatcher_([this](const QString& key) { return db.host().KeyRights(key); }) {
        test::RegisterRegistryKeys(dispatcher_, area_);
        area_.resize(1366, 768);
        area_.show();
        struct Added {
            const char* type;
            int number;
            const char* name;
        };
        for (const Added& a : {Added{"C", 2, "Rossi magazzino"}, Added{"F", 1, "Gialli deposito"},
                               Added{"F", 2, "Gialli uffici"}})
            EXPECT_EQ(SaveDestination(db.connection(), a.type, "000001", a.number, {{"RagSoc", Value(a.name)}}, false,
                                      "T"),
                      a.number);
    }
    ~DestinationWindow() override {
        area_.closeAllSubWindows();
        QApplication::processEvents();
    }

    frmDest* open(const QString& key) { return test::OpenByKey<frmDest>(dispatcher_, area_, key); }
    static QComboBox* typeList(frmDest* w) { return qobject_cast<QComboBox*>(w->control("cbo(0)")); }
    // Every destination of every party, to show that a refused save wrote nothing.
    QStringList stored() {
        return db.rows("SELECT TipoAnag, CodAnag, CodDest, RagSoc, Indirizzo FROM Destinazioni ORDER BY 1, 2, 3");
    }
    // Chooses the type and the party as the user does, then the destination in the list.
    void show(frmDest* w, int typeIndex, const QString& party, int row) {
        typeList(w)->setCurrentIndex(typeIndex);
        forms::SetControlText(w->control("txt(0)"), party);
        ASSERT_TRUE(w->Validate(forms::ValidateField, w->control("txt(0)")));
        w->Exec("txt(0)");  // the party box left: its destinations listed
        QTreeWidgetItem* item = w->list()->topLevelItem(row);
        ASSERT_TRUE(item);
        w->list()->setCurrentItem(item);
        emit w->list()->itemClicked(item, 0);
    }

    test::RegistriesDatabase db{GetParam()};
    test::ScriptedPrompter prompter_;
    Dispatcher dispatcher_;
    QMdiArea area_;
};

// Client 000001's destination 2 shown, then "F: Fornitore" chosen: nothing of
// the client is left to be written over the supplier's destination 2.
TEST_P(DestinationWindow, AnotherTypeEmptiesThePartyAndTheShownDestination) {
    frmDest* w = open("archivi\\dest");
    ASSERT_TRUE(w);
    show(w, 0, "1", 1);
    EXPECT_EQ(w->text("txt(1)"), "Rossi magazzino");
    const QStringList before = stored();
    typeList(w)->setCurrentIndex(1);
    for (const char* key : {"txt(0)", "pnl(0)", "txt(1)", "pnlDest"}) EXPECT_EQ(w->text(key), "") << key;
    EXPECT_EQ(w->list()->topLevelItemCount(), 0);
    EXPECT_FALSE(w->button("cmd(3)")->isEnabled());
    prompter_.answer(PromptAnswer::Ok);
    w->button("cmd(0)")->click();
    EXPECT_EQ(prompter_.pending(), 0);
    EXPECT_EQ(stored(), before);
}

// Another type chosen, or another destination clicked in the list, over an
// address typed on the shown destination asks first: "No" selects the client
// type (or the shown destination) again and keeps party, destination and
// address; "Sì" goes on.
TEST_P(DestinationWindow, AnotherTypeOrDestinationOverTypedWorkAsksFirst) {
    frmDest* w = open("archivi\\dest");
    ASSERT_TRUE(w);
    show(w, 0, "1", 1);
    forms::SetControlText(w->control("txt(2)"), "Via Po, 1");
    prompter_.answer(PromptAnswer::No);
    typeList(w)->setCurrentIndex(1);
    ASSERT_EQ(prompter_.asked().size(), 1u);
    EXPECT_TRUE(prompter_.asked().back().text.contains("risulta modificato"));
    EXPECT_EQ(typeList(w)->currentIndex(), 0);
    EXPECT_EQ(w->text("txt(0)"), "000001");
    EXPECT_EQ(w->text("pnlDest"), "2");
    EXPECT_EQ(w->text("txt(2)"), "Via Po, 1");
    QTreeWidgetItem* other = w->list()->topLevelItem(0);
    w->list()->setCurrentItem(other);
    prompter_.answer(PromptAnswer::No);
    emit w->list()->itemClicked(other, 0);
    EXPECT_EQ(prompter_.asked().size(), 2u);
    EXPECT_EQ(w->text("pnlDest"), "2");
    EXPECT_EQ(w->text("txt(2)"), "Via Po, 1");
    EXPECT_EQ(w->list()->currentItem(), w->list()->topLevelItem(1));
    prompter_.answer(PromptAnswer::Yes);
    typeList(w)->setCurrentIndex(1);
    EXPECT_EQ(prompter_.pending(), 0);
    for (const char* key : {"txt(0)", "txt(2)", "pnlDest"}) EXPECT_EQ(w->text(key), "") << key;
}

// A shown destination is saved under the party it was read from; with
// another code typed over the party (and "&Conferma" by its Alt key, so the
// box was never left) the save writes nothing: the typed party is finished
// instead, its destinations listed, and nothing is asked.
TEST_P(DestinationWindow, AShownDestinationIsSavedOnlyUnderItsParty) {
    frmDest* w = open("archivi\\dest");
    ASSERT_TRUE(w);
    show(w, 0, "000001", 0);
    EXPECT_EQ(w->text("pnlDest"), "1");
    const QStringList before = stored();
    forms::SetControlText(w->control("txt(0)"), "2");
    w->button("cmd(0)")->click();
    EXPECT_TRUE(prompter_.asked().empty());
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(w->text("txt(0)"), "000002");
    EXPECT_EQ(w->text("pnlDest"), "");

    // Back to its own party it is saved in place.
    show(w, 0, "000001", 0);
    forms::SetControlText(w->control("txt(2)"), "Via Cavour, 3");
    w->button("cmd(0)")->click();
    EXPECT_EQ(db.rows("SELECT CodDest, RagSoc, Indirizzo FROM Destinazioni WHERE TipoAnag = 'C' AND CodAnag = "
                      "'000001' ORDER BY CodDest"),
              (QStringList{"1|Rossi Mario - studio|Via Cavour, 3", "2|Rossi magazzino|"}));
    EXPECT_EQ(prompter_.pending(), 0);
}

// The window opened for a client, then by the menu without a type: the type
// list is free again and "&Pulisci" no longer keeps the client; opened for a
// supplier it fixes that type and lists the supplier's destinations.
TEST_P(DestinationWindow, EachOpeningSaysAfreshWhichPartyItIsFor) {
    frmDest* w = open("archivi\\dest\\c\\000001");
    ASSERT_TRUE(w);
    EXPECT_FALSE(typeList(w)->isEnabled());
    EXPECT_EQ(open("archivi\\dest"), w);
    EXPECT_TRUE(typeList(w)->isEnabled());
    w->button("cmd(1)")->click();
    EXPECT_EQ(w->text("txt(0)"), "");
    EXPECT_EQ(typeList(w)->currentIndex(), -1);
    EXPECT_EQ(w->list()->topLevelItemCount(), 0);

    show(w, 0, "000001", 1);
    EXPECT_EQ(open("archivi\\dest\\F\\000001"), w);
    EXPECT_EQ(typeList(w)->currentText(), "F: Fornitore");
    EXPECT_FALSE(typeList(w)->isEnabled());
    EXPECT_TRUE(w->text("pnl(0)").startsWith("Studio Gialli\n"));
    ASSERT_EQ(w->list()->topLevelItemCount(), 2);
    EXPECT_EQ(w->list()->topLevelItem(1)->text(1), "Gialli uffici");
    EXPECT_EQ(w->text("pnlDest"), "");
}

VELMARP_ON_BOTH_ENGINES(DestinationWindow);

}  // namespace
}  // namespace velmarp::registries
