// The control panel: its tree, the users and profiles lists kept in order
// through the users editor, and the local settings.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "../users/AdminFixture.h"
#include "ProgramHost.h"
#include "controlpanel/MailSettingsPane.h"
#include "controlpanel/frmConfig.h"
#include "mail/Mailer.h"
#include "secrets/FileSecretStore.h"
#include "session/SettingsStore.h"
#include "support/LocalServer.h"
#include "support/ScriptedPopups.h"
#include "support/ScriptedPrompter.h"
#include "users/frmUsrMgr.h"

using namespace velmarp;

namespace {

// Exercises the control panel section by section: the users and profiles lists, the local settings
// and the mail account. Each test opens the panel directly on a section and acts through its
// controls, with hooks on the panel replacing the users editor's display, the report mode switch
// and the secret store. What one panel saves is then checked from outside it, by a reread list, a
// stored setting, a newly opened panel or a message received by a local mail server.
QStringList column(QTreeWidget* list, int c = 0) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(c);
    return texts;
}

class ControlPanelTest : public ::testing::Test {
protected:
    // Section must be set before Init, which opens it. The panel is really shown because a Qt
    // widget reports itself visible only when its parents are shown too, and the tests check pane
    // visibility.
    std::unique_ptr<frmConfig> open(const QString& section) {
        auto panel = std::make_unique<frmConfig>(fx_.app());
        panel->Section = section;
        panel->Init();
        panel->show();
        return panel;
    }
    void select(frmConfig& panel, const QString& text) {
        const auto found = panel.list()->findItems(text, Qt::MatchExactly);
        // A failed assertion here leaves this helper but not the calling test, which carries on
        // with the previous selection.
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
        // Kept in its own block so that this recorder is gone before the next one is created.
        test::ScriptedPopups none;  // a folder listing offers no popup
        panel->MenuUtentiProfili();
        EXPECT_TRUE(none.shown().empty());
    }

    ASSERT_TRUE(panel->selectSection("USERS"));
    EXPECT_EQ(column(panel->list()), (QStringList{"Administrator"}));
    // Takes the place of the interactive editor: the panel hands over the editor it prepared, and
    // the hook fills it in and confirms it before returning.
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
    // The list must show the new user at once and in order, without the section being selected
    // again.
    EXPECT_EQ(column(panel->list()), (QStringList{"Administrator", "Bianchi"}));
    EXPECT_EQ(column(panel->list(), 1).value(1), "Anna Bianchi");

    select(*panel, "Bianchi");
    // Removing a user asks for confirmation, so the answer has to be waiting before the call.
    prompter_.answer(PromptAnswer::Yes);
    panel->GestioneUtenteProfilo(frmConfig::Remove);
    EXPECT_EQ(column(panel->list()), (QStringList{"Administrator"}));

    ASSERT_TRUE(panel->selectSection("PROFILES"));
    EXPECT_EQ(column(panel->list()), (QStringList{"Administrators"}));
    // An unknown section is reported by the return value.
    EXPECT_FALSE(panel->selectSection("NOSUCH"));
}

TEST_F(ControlPanelTest, LocalSettings) {
    auto panel = open("SETTINGS");
    EXPECT_TRUE(panel->settingsPane()->isVisible());
    EXPECT_FALSE(panel->setting(0)->isChecked());
    // Counts the calls to the hook, to prove that saving with the third box ticked turns the mode
    // on exactly once.
    int reportModeTurnedOn = 0;
    panel->enableReportUpdateMode = [&] { ++reportModeTurnedOn; };
    panel->setting(0)->setChecked(true);
    panel->setting(2)->setChecked(true);
    panel->SalvaImpostazioni();
    EXPECT_EQ(fx_.app().GetSetting("Settings", "RisolviProblemaPagine"), "1");
    // The second box was left alone, and a box that is off is written as "0", not skipped.
    EXPECT_EQ(fx_.app().GetSetting("Settings", "ResolveEMailAddress"), "0");
    EXPECT_EQ(reportModeTurnedOn, 1);

    auto again = open("SETTINGS");
    EXPECT_TRUE(again->setting(0)->isChecked());
    EXPECT_FALSE(again->setting(1)->isChecked());
    EXPECT_FALSE(again->setting(2)->isChecked());  // read from nowhere
}

// The mail page: the account typed there is what the program sends through,
// its password kept in the secret store and never in the settings.
TEST_F(ControlPanelTest, MailPageSetsTheAccountAMessageIsSentThrough) {
    QTemporaryDir dir;
    // Sends the user's INI settings to the temporary folder, keeping the test away from the real
    // ones. It has to come first, since QSettings objects that already exist do not follow a
    // change of path.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("config"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("cert")));
    ASSERT_TRUE(test::MakeTestCertificate(dir.filePath("cert")));
    QTemporaryDir spool;
    // The server demands STARTTLS and a login, so the message below arrives only if the
    // protection, the user and the password all made it from the page to the mailer.
    test::LocalServer smtp("smtp_server.py", {"--spool", spool.path(), "--tls", "starttls", "--cert",
                                              dir.filePath("cert/cert.pem"), "--key", dir.filePath("cert/key.pem"),
                                              "--user", "studio", "--password", "segreta"});
    ASSERT_TRUE(smtp.started()) << smtp.error().toStdString();

    // The program host hands the saved accounts to the open company's mailer.
    struct Host : host::ProgramHost {
        int told = 0;
        void MailSettingsChanged() override { ++told; }
    } host;
    host::SetProgramHost(&host);
    // Used as a scope guard: the deleter clears the global host even when an assertion ends the
    // test early. Declared after the host, it runs before the host is destroyed.
    const std::unique_ptr<void, void (*)(void*)> reset(&host, [](void*) { host::SetProgramHost(nullptr); });

    auto panel = open("MAIL");
    // Replaced before anything is saved, so the password goes to a folder that the test can open
    // again later.
    panel->openSecrets = [&] { return std::make_unique<FileSecretStore>(dir.filePath("secrets")); };
    MailSettingsPane& page = *panel->mailPane();
    ASSERT_TRUE(page.isVisible());
    auto type = [&](const char* name, const QString& text) { page.field(name)->setText(text); };
    type("txtMittente", "studio");
    type("txtServer", "127.0.0.1");
    prompter_.answer(PromptAnswer::Ok);
    // A sender without a domain is refused, and the host must not be told of a change that was not
    // saved.
    EXPECT_FALSE(page.save());
    EXPECT_EQ(prompter_.asked().back().text, "Indicare un indirizzo del mittente valido.");
    EXPECT_EQ(host.told, 0);

    type("txtMittente", "studio@example.it");
    type("txtNomeMittente", "Studio Bianchi");
    type("txtPorta", QString::number(smtp.port()));
    page.protection()->setCurrentIndex(0);  // STARTTLS
    type("txtUtente", "studio");
    type("txtPassword", "segreta");
    // The server's own certificate is given as the trusted one, because no public authority
    // vouches for a certificate made on the spot.
    type("txtCertificati", dir.filePath("cert/cert.pem"));
    prompter_.answer(PromptAnswer::Ok);
    page.findChild<QPushButton*>("cmdSalvaPosta")->click();
    // The queued answer must have been used, which shows that the successful save displayed its
    // message.
    EXPECT_EQ(prompter_.pending(), 0);
    EXPECT_EQ(host.told, 1);
    EXPECT_TRUE(page.field("txtPassword")->text().isEmpty());

    const auto store = OpenUserSettingsStore(fx_.app().session().AppName);
    QFile file(store->fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw file is searched, so the password would be found under whatever key it had been
    // written.
    EXPECT_FALSE(file.readAll().contains("segreta"));

    // A separate store on the same folder makes the mailer read the password from disk and not
    // from the page's memory.
    FileSecretStore secrets(dir.filePath("secrets"));
    Mailer mailer(LoadMailSettings(*store), secrets);
    // Zero means the message was sent; the spool file is read right afterwards, without waiting.
    EXPECT_EQ(mailer.SendMailOutlook(QString(), "cliente@example.com", "Prova", "Testo", QString(), false, false), 0);
    QFile received(QDir(spool.path()).filePath("1.json"));
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    const QJsonObject m = QJsonDocument::fromJson(received.readAll()).object();
    // The envelope carries the bare address, while the From header joins the display name to it.
    EXPECT_EQ(m.value("mail_from").toString(), "studio@example.it");
    EXPECT_EQ(m.value("from").toString(), "Studio Bianchi <studio@example.it>");

    // Opened again, the page shows the account; the password stays where it is.
    auto again = open("MAIL");
    EXPECT_EQ(again->mailPane()->field("txtServer")->text(), "127.0.0.1");
    EXPECT_EQ(again->mailPane()->field("txtPorta")->text(), QString::number(smtp.port()));
    EXPECT_TRUE(again->mailPane()->field("txtPassword")->text().isEmpty());
}

}  // namespace
