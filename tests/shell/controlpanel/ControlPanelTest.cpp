// The control panel: its tree, the users and profiles lists kept in order
// through the users editor, and the local settings.
#include <QCheckBox>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "../users/AdminFixture.h"
#include "controlpanel/frmConfig.h"
#include "support/ScriptedPopups.h"
#include "support/ScriptedPrompter.h"
#include "users/frmUsrMgr.h"

using namespace velmarp;

namespace {

QStringList column(QTreeWidget* list, int c = 0) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(c);
    return texts;
}

class ControlPanelTest : public ::testing::Test {
protected:
    std::unique_ptr<frmConfig> open(const QString& section) {
        auto panel = std::make_unique<frmConfig>(fx_.app());
        panel->Section = section;
        panel->Init();
        panel->show();
        return panel;
    }
    void select(frmConfig& panel, const QString& text) {
        const auto found = panel.list()->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        panel.list()->setCurrentItem(found.front());
    }

    test::AdminFixture fx_;
    test::ScriptedPrompter prompter_;
};

TEST_F(ControlPanelTest, UsersListFollowsTheEditor) {
    auto panel = open("velmar\\usrmgr");
    EXPECT_EQ(column(panel->list()), (QStringList{"Utenti", "Profili"}));
    EXPECT_EQ(panel->currentSection(), "");
    {
        test::ScriptedPopups none;  // a folder listing offers no popup
        panel->MenuUtentiProfili();
        EXPECT_TRUE(none.shown().empty());
    }

    ASSERT_TRUE(panel->selectSection("USERS"));
    EXPECT_EQ(column(panel->list()), (QStringList{"Administrator"}));
    panel->showEditor = [](frmUsrMgr& editor) {
        editor.setText("txt(0)", "Bianchi");
        editor.setText("txt(1)", "Anna Bianchi");
        editor.setText("txt(2)", "pw");
        editor.setText("txt(3)", "pw");
        editor.setText("txt(4)", "Administrators");
        editor.SelectAllCompanies(true);
        ASSERT_TRUE(editor.Confirm());
    };
    test::ScriptedPopups popups;
    popups.choose("new");
    panel->MenuUtentiProfili();
    EXPECT_EQ(column(panel->list()), (QStringList{"Administrator", "Bianchi"}));
    EXPECT_EQ(column(panel->list(), 1).value(1), "Anna Bianchi");

    select(*panel, "Bianchi");
    prompter_.answer(PromptAnswer::Yes);
    panel->GestioneUtenteProfilo(frmConfig::Remove);
    EXPECT_EQ(column(panel->list()), (QStringList{"Administrator"}));

    ASSERT_TRUE(panel->selectSection("PROFILES"));
    EXPECT_EQ(column(panel->list()), (QStringList{"Administrators"}));
    EXPECT_FALSE(panel->selectSection("NOSUCH"));
}

TEST_F(ControlPanelTest, LocalSettings) {
    auto panel = open("SETTINGS");
    EXPECT_TRUE(panel->settingsPane()->isVisible());
    EXPECT_FALSE(panel->setting(0)->isChecked());
    int reportModeTurnedOn = 0;
    panel->enableReportUpdateMode = [&] { ++reportModeTurnedOn; };
    panel->setting(0)->setChecked(true);
    panel->setting(2)->setChecked(true);
    panel->SalvaImpostazioni();
    EXPECT_EQ(fx_.app().GetSetting("Settings", "RisolviProblemaPagine"), "1");
    EXPECT_EQ(fx_.app().GetSetting("Settings", "ResolveEMailAddress"), "0");
    EXPECT_EQ(reportModeTurnedOn, 1);

    auto again = open("SETTINGS");
    EXPECT_TRUE(again->setting(0)->isChecked());
    EXPECT_FALSE(again->setting(1)->isChecked());
    EXPECT_FALSE(again->setting(2)->isChecked());  // read from nowhere
}

}  // namespace
