// The installed-companies dialog of a logged-on session: from the menu it
// adds, shows and removes companies of the session's base database, never
// the open one; before a login its list is read-only.
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "Catalogues.h"
#include "ProgramHost.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "db/DatabaseLocation.h"
#include "db/schema/SchemaVersion.h"
#include "secrets/BaseDbPassword.h"
#include "session/FrmPath.h"

namespace velmarp::test {
namespace {

class InstalledCompanies : public ProgramSession {
protected:
    QStringList listed(FrmPath& dialog) {
        QStringList codes;
        for (int i = 0; i < dialog.companyList()->topLevelItemCount(); ++i)
            codes << dialog.companyList()->topLevelItem(i)->text(0);
        return codes;
    }
    void select(FrmPath& dialog, const QString& code) {
        for (int i = 0; i < dialog.companyList()->topLevelItemCount(); ++i)
            dialog.companyList()->topLevelItem(i)->setSelected(dialog.companyList()->topLevelItem(i)->text(0) == code);
    }
    // Add, remove, properties.
    QList<bool> enabled(FrmPath& dialog) {
        return {dialog.button(0)->isEnabled(), dialog.button(1)->isEnabled(), dialog.button(2)->isEnabled()};
    }
};

TEST_P(InstalledCompanies, TheMenusDialogManagesEveryCompanyButTheOpenOne) {
    login();
    FrmPath dialog(1, app().DbBase, &app(), dir_.filePath("data"));
    ASSERT_EQ(listed(dialog), (QStringList{"DEMO", "DEMO_P"}));
    select(dialog, "DEMO");
    EXPECT_EQ(enabled(dialog), (QList<bool>{true, false, true}));
    select(dialog, "DEMO_P");
    EXPECT_EQ(enabled(dialog), (QList<bool>{true, true, true}));

    // No to either question removes nothing.
    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::No};
    dialog.removeCompany();
    EXPECT_EQ(listed(dialog), (QStringList{"DEMO", "DEMO_P"}));
    select(dialog, "DEMO_P");
    const qsizetype before = prompter_.shown.size();
    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    dialog.removeCompany();
    EXPECT_EQ(prompter_.since(before).first(), "Eliminare l'azienda 'DEMO_P' ?");
    EXPECT_EQ(prompter_.since(before).last(), "L'azienda 'DEMO_P' è stata eliminata.");
    EXPECT_EQ(listed(dialog), QStringList{"DEMO"});
}

TEST_P(InstalledCompanies, BeforeALoginTheListIsReadOnly) {
    login();
    FrmPath start(0, app().DbBase, &app(), dir_.filePath("data"));
    select(start, "DEMO_P");
    EXPECT_EQ(enabled(start), (QList<bool>{false, false, false}));
    start.removeCompany();
    FrmPath menu(1, app().DbBase, &app(), dir_.filePath("data"));
    EXPECT_EQ(listed(menu), (QStringList{"DEMO", "DEMO_P"}));
}

TEST_P(InstalledCompanies, AProfileThatDoesNotAdministerTheCompaniesOnlySeesThem) {
    login();
    AddUser(*app().cnnb, "tirocinio", "Tirocinio");
    Grant(*app().cnnb, "Tirocinio", "tools\\config_archivi", "view");
    host_.logins = {{"tirocinio"}};
    ASSERT_TRUE(session_->RestartSession());
    // As the dialog shows after a company that failed to open.
    FrmPath dialog(1, app().DbBase, &app(), dir_.filePath("data"));
    ASSERT_EQ(listed(dialog), (QStringList{"DEMO", "DEMO_P"}));
    select(dialog, "DEMO_P");
    EXPECT_EQ(enabled(dialog), (QList<bool>{false, false, false}));
    const qsizetype before = prompter_.shown.size();
    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    dialog.removeCompany();
    dialog.addCompany();
    EXPECT_EQ(prompter_.since(before), (QStringList{host::kKeyDenied, host::kKeyDenied}));
    prompter_.answers.clear();
    EXPECT_EQ(listed(dialog), (QStringList{"DEMO", "DEMO_P"}));
}

// A company that fails to open brings the dialog up at once: to a profile
// that only views "tools\config_archivi" it lists the companies and adds,
// changes and removes none.
TEST_P(InstalledCompanies, AfterAFailedCompanyOpenAProfileThatDoesNotAdministerOnlySeesTheList) {
    loginToProfessionalDemo();
    // A newer program has worked on the professional demonstration: it no longer opens here.
    db::WriteSchemaVersion(*app().cnn, schema::CompanyCatalogue().version + 1);
    AddUser(*app().cnnb, "tirocinio", "Tirocinio");
    app().cnnb->execute("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2, Denominazione_UT2) "
                        "VALUES ('tirocinio', 'DEMO_P', 'Demo')");
    Grant(*app().cnnb, "Tirocinio", "tools\\config_archivi", "view");
    host_.logins = {{"tirocinio", "DEMO_P"}};

    QStringList shownList;
    QList<bool> buttons;
    QStringList told;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<FrmPath*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shownList = listed(*dialog);
        select(*dialog, "DEMO");
        buttons = enabled(*dialog);
        const qsizetype before = prompter_.shown.size();
        prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
        dialog->removeCompany();
        dialog->addCompany();
        dialog->showProperties();
        told = prompter_.since(before);
        prompter_.answers.clear();
        dialog->reject();
    });
    EXPECT_FALSE(session_->RestartSession());
    EXPECT_EQ(shownList, (QStringList{"DEMO", "DEMO_P"}));
    EXPECT_EQ(buttons, (QList<bool>{false, false, false}));
    EXPECT_EQ(told, (QStringList{host::kKeyDenied, host::kKeyDenied, host::kKeyDenied}));

    // Nothing dropped: the company is still installed and its archive where it was.
    EXPECT_TRUE(DatabaseExists(LocationSettings(app().DBAzienda, BaseDbPasswordSetting())));
    FrmPath menu(1, app().DbBase, &app(), dir_.filePath("data"));
    EXPECT_EQ(listed(menu), (QStringList{"DEMO", "DEMO_P"}));
}

VELMARP_ON_BOTH_ENGINES(InstalledCompanies);

}  // namespace
}  // namespace velmarp::test
