/*
 * Drives the wizard dialog and the run behind it. The first tests walk the pages and check which
 * choices are open for a given version and folder. Two more call RunChosenUpgrade without the
 * dialog, for a company on another server and for a log that cannot be written. The last joins
 * both: startUpdate hands the dialog's choices to RunChosenUpgrade, the run's status callback
 * writes back into the dialog, and the outcome is read from the last page, the log and the
 * databases.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <unistd.h>

#include "Catalogues.h"
#include "CompanyFixture.h"
#include "WizardRun.h"
#include "db/DatabaseLocation.h"
#include "db/schema/DatabaseCreation.h"
#include "files/TextFiles.h"
#include "frmDialog.h"
#include "support/PasswordCatcher.h"
#include "support/ScriptedPrompter.h"

using namespace velmarp;
using namespace velmarp::updater;

namespace {

const QString kNotCompleted =
    "La procedura di aggiornamento non è stata completata. Per completare l'aggiornamento eseguire nuovamente la "
    "procedura.";

// A new base database at the location, for the test to list its companies in.
std::unique_ptr<db::Connection> NewBaseDatabase(const QString& location) {
    db::ConnectionSettings settings;
    settings.path = location;
    CreateEmptyDatabase(settings);
    auto base = db::OpenConnection(settings);
    CreateDatabase(*base, schema::BaseCatalogue());
    return base;
}

// Both companies start out ticked. The path of the base database is just a name here and no file
// is created, which is enough for tests that open the pages without starting a run.
Installation SomeInstallation(const QString& folder, const QString& version) {
    return Installation{folder, version, folder + "/dbdibase.db", {{"AZ1", "Prima", true}, {"AZ2", "Seconda", true}}};
}

}  // namespace

TEST(WizardTest, PagesLeadThroughIntroductionCompaniesAndOptions) {
    QTemporaryDir folder;
    frmDialog wizard(SomeInstallation(folder.path(), "2.5.12"), "2.6.000");
    EXPECT_EQ(wizard.windowTitle(), "VELMARP - Installazione aggiornamento ver. 2.6.000");
    EXPECT_EQ(wizard.header()->text(), "Installazione in corso di VELMARP -  aggiornamento 2.6.000");
    EXPECT_TRUE(wizard.introduction()->text().contains("installazione di VELMARP versione 2.5.12 nella cartella '" +
                                                       folder.path() + "'."));
    EXPECT_FALSE(wizard.previousButton()->isEnabled());

    // Pages count from 0, so a single next() leads to page 1, the companies.
    wizard.next();
    EXPECT_EQ(wizard.currentPage(), 1);
    EXPECT_TRUE(wizard.previousButton()->isEnabled());
    EXPECT_EQ(wizard.nextButton()->text(), "&Avanti >");
    // Both ticks are cleared and one is set again, so the result below can only come from the grid
    // and not from the list passed to the constructor.
    wizard.selectAll(false);
    wizard.companyGrid()->item(1, 0)->setCheckState(Qt::Checked);
    // The company's name, its code kept as the key.
    EXPECT_EQ(wizard.companyGrid()->item(1, 1)->text(), "Seconda");
    EXPECT_EQ(wizard.companyGrid()->item(1, 1)->toolTip(), "AZ2");
    // Unticked companies are returned too, in the order of the grid, each with its own flag.
    const std::vector<InstalledCompany> ticked = wizard.BufAziende();
    EXPECT_FALSE(ticked[0].selected);
    EXPECT_TRUE(ticked[1].selected);

    wizard.next();
    EXPECT_EQ(wizard.nextButton()->text(), "&Fine");
    // With a known version the type is fixed at 0, and type 1 cannot be chosen.
    EXPECT_TRUE(wizard.typeOption(0)->isChecked());
    EXPECT_FALSE(wizard.typeOption(1)->isEnabled());
    EXPECT_EQ(wizard.TipoAggiornamento(), 0);
    EXPECT_TRUE(wizard.option(0)->isChecked());
    EXPECT_FALSE(wizard.option(1)->isEnabled());
    EXPECT_TRUE(wizard.option(2)->isChecked());  // a folder the user can write

    wizard.previous();
    EXPECT_EQ(wizard.currentPage(), 1);
    EXPECT_EQ(wizard.nextButton()->text(), "&Avanti >");

    // Closing before the run says the upgrade is not done.
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    wizard.show();
    // The message offers no way back: after Ok the window closes.
    wizard.cancelButton()->click();
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].text, kNotCompleted);
    EXPECT_FALSE(wizard.isVisible());
}

TEST(WizardTest, AnInstallationOfUnknownVersionGetsTheFullUpgradeFixed) {
    QTemporaryDir folder;
    // An empty version stands for one that was not recognised; the introduction shows a text in
    // its place.
    frmDialog wizard(SomeInstallation(folder.path(), ""), "2.6.000");
    EXPECT_TRUE(wizard.introduction()->text().contains("versione (non riconosciuta) nella cartella"));
    EXPECT_TRUE(wizard.typeOption(1)->isChecked());
    EXPECT_FALSE(wizard.typeOption(0)->isEnabled());
    // Both types are disabled, so the full upgrade is not a default that the user could change.
    EXPECT_FALSE(wizard.typeOption(1)->isEnabled());
    EXPECT_EQ(wizard.TipoAggiornamento(), 1);
}

TEST(WizardTest, AReadOnlyInstallationLeavesItsProgramFilesToTheSystem) {
    if (::geteuid() == 0) GTEST_SKIP() << "every folder is writable for root";
    QTemporaryDir folder;
    // Without write permission the folder can still be entered and listed, but no file in it can
    // be replaced.
    QFile(folder.path()).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    frmDialog wizard(SomeInstallation(folder.path(), "2.5.12"), "2.6.000");
    EXPECT_FALSE(wizard.option(2)->isChecked());
    // The option is disabled as well as unticked, so it cannot be turned on by hand.
    EXPECT_FALSE(wizard.option(2)->isEnabled());
    // Deleting entries inside a folder needs write permission on it, so this is given back before
    // QTemporaryDir removes the folder.
    QFile(folder.path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(WizardTest, TheProgressBarTakesOnlyValuesFromOneToAHundred) {
    QTemporaryDir folder;
    frmDialog wizard(SomeInstallation(folder.path(), "2.5.12"), "2.6.000");
    auto* bar = wizard.findChild<QProgressBar*>();
    // The fraction is cut and not rounded, so 40.7 shows as 40. The values 0 and 150 after it are
    // ignored, not moved to the nearest limit: the bar stays at 40.
    wizard.PctValue(40.7);
    EXPECT_EQ(bar->value(), 40);
    wizard.PctValue(0);
    wizard.PctValue(150);
    EXPECT_EQ(bar->value(), 40);
}

// The password held for the base database's server is sent to no other: a
// company on another server is reached without it, and the run tells that it
// could not reach the company.
TEST(WizardTest, AnUpgradeNeverSendsTheHeldPasswordToAnotherServer) {
    // Takes the place of the second server and keeps the log-ins and passwords it receives. Its
    // location is stored in TabDitte as the path of AZ1, so the run tries to connect to it.
    test::PasswordCatcher other;
    QTemporaryDir installation;
    const QString baseLocation = installation.filePath("dbdibase.db");
    // The returned connection lives only until the end of this statement, so the test holds none
    // open when the run starts.
    NewBaseDatabase(baseLocation)
        ->execute("INSERT INTO TabDitte (Codice_Ditta, PercorsoMDB) VALUES ('AZ1', ?)", {other.location("az1")});
    WizardRunInput run;
    run.installation = {installation.path(), "2.5.12", baseLocation, {{"AZ1", "Prima", true}}};
    run.iniFile = installation.filePath("velmarp.ini");
    run.logFolder = installation.path();
    run.backupFolder = installation.path();
    run.versionText = "2.6.000";
    run.password = "segreta-del-server";
    WizardChoices choices{run.installation.companies, 0, false, false, false};
    test::ScriptedPrompter prompter;
    // Ok closes the message that AZ1 cannot be reached, and No declines to go on after it.
    prompter.answer(PromptAnswer::Ok).answer(PromptAnswer::No);
    EXPECT_FALSE(RunChosenUpgrade(run, choices, WizardRunLog(run)));
    // Without a log-in attempt the next check would pass for the wrong reason, because no password
    // could have arrived.
    EXPECT_GT(other.logIns(), 0);
    EXPECT_FALSE(other.passwords().contains("segreta-del-server"));
    ASSERT_FALSE(prompter.asked().empty());
    EXPECT_EQ(prompter.asked()[0].text, "Impossibile accedere all'azienda AZ1");
}

// A log file that cannot be written (here a folder stands where it goes)
// stops the run before any company is touched, with a message under the
// run's title: the error never escapes to the wizard's button.
TEST(WizardTest, ALogThatCannotBeWrittenStopsTheRunBeforeAnyCompanyIsTouched) {
    QTemporaryDir installation;
    const QString baseLocation = installation.filePath("dbdibase.db");
    test::CompanyDatabase company(db::Engine::SQLite);
    test::CreateWithRows(*company.open(), test::Version1CompanyCatalogue());
    NewBaseDatabase(baseLocation)
        ->execute("INSERT INTO TabDitte (Codice_Ditta, PercorsoMDB) VALUES ('AZ1', ?)", {company.settings().path});
    WizardRunInput run;
    run.installation = {installation.path(), "2.6.000", baseLocation, {{"AZ1", "Prima", true}}};
    run.iniFile = installation.filePath("velmarp.ini");
    run.logFolder = installation.path();
    run.backupFolder = installation.path();
    run.versionText = "2.6.000";
    // The log takes its folder and version from run, so both have to be set before this call.
    const UpgradeLog log = WizardRunLog(run);
    // The folder takes the log's own file name, so opening the file for writing fails even for
    // root, whom a missing write permission would not stop.
    ASSERT_TRUE(QDir().mkpath(log.path()));
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    // Starts as true, so the false expected below has to come from the run's return value.
    bool succeeded = true;
    EXPECT_NO_THROW(succeeded = RunChosenUpgrade(run, WizardChoices{run.installation.companies, 0, false, false, false}, log));
    EXPECT_FALSE(succeeded);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, "Aggiornamento archivi");
    // The message names the full path, so the user can tell which file is in the way.
    EXPECT_TRUE(prompter.asked()[0].text.contains(log.path())) << prompter.asked()[0].text.toStdString();
    EXPECT_EQ(test::VersionRows(*company.open()), QStringList{"schema 1"});
}

// The whole run from the wizard on real databases: two companies of the first
// released catalogue, one ticked; a failing run is told on the last page.
TEST(WizardOnScreenTest, TheLastPageUpgradesTheTickedCompaniesAndOffersTheLog) {
    QTemporaryDir installation;
    test::CompanyDatabase ticked(db::Engine::SQLite), unticked(db::Engine::SQLite);
    for (const test::CompanyDatabase* company : {&ticked, &unticked})
        test::CreateWithRows(*company->open(), test::Version1CompanyCatalogue());
    const QString baseLocation = installation.filePath("dbdibase.db");
    NewBaseDatabase(baseLocation)
        ->execute("INSERT INTO TabDitte (Codice_Ditta, PercorsoMDB) VALUES ('AZ1', ?), ('AZ2', ?)",
                  {ticked.settings().path, unticked.settings().path});
    Installation found{installation.path(), "2.5.12", baseLocation, {{"AZ1", "Prima", true}, {"AZ2", "Seconda", true}}};
    WizardRunInput run;
    run.installation = found;
    run.iniFile = installation.filePath("velmarp.ini");
    AppendTextFile(run.iniFile, "[GENERALE]");
    // The address comes back in the trailer of the log, which is checked near the end.
    AppendTextFile(run.iniFile, "EmailAssistenza=assistenza@example.it");
    run.logFolder = installation.path();
    run.backupFolder = installation.path();
    // This folder is never created, so there is no setup.lst: the run logs that and still counts
    // as successful.
    run.packageFolder = installation.filePath("pacchetto");
    run.versionText = "2.6.000";
    const UpgradeLog log = WizardRunLog(run);

    frmDialog wizard(found, "2.6.000");
    // Set once the dialog exists, because the callback writes into it. The startUpdate callback
    // captures run by reference and so sees this later assignment.
    run.status = [&](const QString& line1, const QString& line2, int percent) {
        wizard.setText(line1);
        wizard.setText2(line2);
        wizard.PctValue(percent);
    };
    bool logShown = false;
    // The dialog reaches the upgrade through this callback, and the value it returns is what the
    // last page reports.
    wizard.startUpdate = [&](const WizardChoices& choices) { return RunChosenUpgrade(run, choices, log); };
    wizard.showLog = [&] { logShown = true; };
    // The company comes from below 2.6 and holds due dates: their rebuild is asked first.
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Yes);
    // A widget inside a window that is not shown counts as not visible, so the isVisible checks
    // below depend on this call.
    wizard.show();
    wizard.next();
    // Row 1 is AZ2, which leaves AZ1 as the one company to upgrade.
    wizard.companyGrid()->item(1, 0)->setCheckState(Qt::Unchecked);
    wizard.next();
    // On the options page next() is the final step: the whole upgrade has run by the time it
    // returns.
    wizard.next();

    EXPECT_TRUE(wizard.OKSelected());
    // The question about the due dates is the only prompt; a company that failed would have
    // brought more.
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(prompter.asked()[0].text.startsWith("Attenzione: l'archivio contiene già delle scadenze!"));
    EXPECT_EQ(wizard.statusLine(1)->text(), "Aggiornamento eseguito correttamente !");
    EXPECT_EQ(wizard.statusLine(2)->text(), "Premere 'CHIUDI' per uscire.");
    EXPECT_TRUE(wizard.logButton()->isVisible());
    // Once the run is over there is no page to go on to, so the button that moves forward
    // disappears and Cancel turns into Close.
    EXPECT_FALSE(wizard.nextButton()->isVisible());
    EXPECT_EQ(wizard.cancelButton()->text(), "&Chiudi");
    wizard.logButton()->click();
    EXPECT_TRUE(logShown);

    EXPECT_EQ(test::VersionRows(*ticked.open()),
              (QStringList{QStringLiteral("schema %1").arg(schema::CompanyCatalogue().version), "UPD 2.6.000"}));
    EXPECT_EQ(test::VersionRows(*unticked.open()), QStringList{"schema 1"});
    const QString text = ReadTextFile(log.path());
    EXPECT_TRUE(text.contains("Azienda AZ1: aggiornamento eseguito con successo"));
    // A company without a tick leaves no trace in the log, not even a line that it was skipped.
    EXPECT_FALSE(text.contains("Azienda AZ2"));
    EXPECT_TRUE(text.contains("Attenzione: file setup.lst non trovato!"));
    EXPECT_TRUE(text.contains("A   assistenza@example.it     <<<"));
    EXPECT_TRUE(QDir(installation.filePath("Resources/Layouts")).exists());
    // The backup beside the company holds it as it was.
    const QStringList backups = QFileInfo(ticked.settings().path).dir().entryList({"*.bkp"}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    db::ConnectionSettings copy;
    copy.path = QFileInfo(ticked.settings().path).dir().filePath(backups[0]);
    // Schema 1 in the copy shows that it was taken before the upgrade changed anything.
    EXPECT_EQ(test::VersionRows(*db::OpenConnection(copy)), QStringList{"schema 1"});

    // Closing after the run asks nothing.
    wizard.cancelButton()->click();
    EXPECT_FALSE(wizard.isVisible());
}
