// The one rule every writing operation asks: which levels open, write, delete
// and administer, a document type's key falling back to the row of every
// type, a key held to its sub-keys, and rights that cannot be read allowing
// nothing.
#include <gtest/gtest.h>
#include <stdexcept>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "support/ScriptedPrompter.h"
#include "support/TestHost.h"
#include "support/Refusals.h"

namespace velmarp::test {
namespace {

TEST(KeyRights, EachLevelWritesDeletesAndAdministersAsRanked) {
    struct Case {
        const char* level;
        bool view, write, del, admin;
    };
    const Case cases[] = {{"", true, true, true, true},          {"FULL", true, true, true, true},
                          {"delete", true, true, true, false},   {"Edit", true, true, false, false},
                          {"PRINT", true, false, false, false},  {"view", true, false, false, false},
                          {"NONE", false, false, false, false},  {"strano", false, false, false, false}};
    TestHost host;
    for (const Case& c : cases) {
        host.rights = [&](const QString&) { return QStringList{c.level, {}, {}}; };
        EXPECT_EQ(host::LevelMayView(c.level), c.view) << c.level;
        EXPECT_EQ(host::MayWrite("archivi\\azienda"), c.write) << c.level;
        EXPECT_EQ(host::MayDelete("archivi\\azienda"), c.del) << c.level;
        EXPECT_EQ(host::MayAdminister("tools\\usrmgr"), c.admin) << c.level;
    }
    EXPECT_EQ(host::StricterLevel("FULL", "view"), "view");
    EXPECT_EQ(host::StricterLevel("", "edit"), "edit");
    EXPECT_EQ(host::StricterLevel("none", "delete"), "none");
}

TEST(KeyRights, DocumentTypeWithoutItsOwnRowTakesTheRowOfEveryType) {
    TestHost host;
    QMap<QString, QString> rows{{"documenti\\0", "VIEW"}, {"documenti\\nota", "FULL"}};
    host.rights = [&](const QString& key) { return QStringList{rows.value(key.toLower()), {}, {}}; };
    EXPECT_EQ(host::KeyLevel("documenti\\FATT"), "view");
    EXPECT_FALSE(host::MayWrite("documenti\\FATT"));
    EXPECT_TRUE(host::MayDelete("documenti\\NOTA"));
    EXPECT_EQ(host::KeyLevel("vendite\\docmgr"), "");  // only document types fall back
}

// A key with arguments takes the strictest of its forms; an operation takes
// the stricter of its own key and the key it was reached by.
TEST(KeyRights, ASubKeyRestrictsWhatItReaches) {
    TestHost host;
    QMap<QString, QString> rows{{"zaru\\servizi", "FULL"}, {"zaru\\servizi\\0", "VIEW"}, {"zaru\\servizi\\1", "EDIT"}};
    host.rights = [&](const QString& key) { return QStringList{rows.value(key.toLower()), {}, {}}; };
    EXPECT_EQ(host::KeyLevel("zaru\\servizi\\0\\000002"), "view");
    EXPECT_EQ(host::KeyLevel("zaru\\servizi\\1\\000002"), "edit");
    EXPECT_TRUE(host::MayDelete("zaru\\servizi"));
    EXPECT_FALSE(host::MayWrite("zaru\\servizi", "zaru\\servizi\\0\\000002"));
    EXPECT_TRUE(host::MayWrite("zaru\\servizi", "zaru\\servizi\\1\\000002"));
    EXPECT_FALSE(host::MayDelete("zaru\\servizi", "zaru\\servizi\\1"));
    rows.insert("zaru\\servizi", "VIEW");
    EXPECT_FALSE(host::MayWrite("zaru\\servizi", "zaru\\servizi\\1"));  // the write's own key still counts
}

TEST(KeyRights, UnreadableRightsAllowNothingAndARefusalIsTold) {
    TestHost host;
    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    host.rights = [](const QString&) -> QStringList { throw std::runtime_error("rights database locked"); };
    EXPECT_FALSE(host::CheckMayWrite("contab\\parametri", "Parametri"));
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(test::IsRefusal(prompter.asked().back().text)) << (prompter.asked().back().text).toStdString();
    host.rights = [](const QString&) { return QStringList{"EDIT", {}, {}}; };
    EXPECT_TRUE(host::CheckMayWrite("contab\\parametri", "Parametri"));
    EXPECT_EQ(prompter.asked().size(), 1u);
}

}  // namespace
}  // namespace velmarp::test
