// Destinations of clients and suppliers: numbering, the default flag, the
// refusal to delete one a document names, and numbers taken by two
// workstations at once.
#include <gtest/gtest.h>
#include <set>
#include <thread>

#include "destinations/DestinationStore.h"
#include "registries/RegistriesTestSupport.h"
#include "support/ScriptedPrompter.h"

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

}  // namespace
}  // namespace velmarp::registries
