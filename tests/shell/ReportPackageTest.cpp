// The report update package: unpacked into the reports folder on
// confirmation, never outside it, deleted only after success.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/ScriptedPrompter.h"
#include "support/TestPaths.h"
#include "companies/ReportPackage.h"

using namespace velmarp;

namespace {

// Each row of the table is one attempt in its own temporary root, so a report installed by one row
// cannot satisfy or spoil the next. The package is stored here under an upper-case name and in the
// test below under a lower-case one; both must be found.
TEST(ReportPackageTest, InstalledOnlyWhenConfirmedAndWhollyInsideTheFolder) {
    struct Case {
        const char* fixture;
        PromptAnswer answer;
        ReportPackageResult result;
        bool packageKept;
        // Null where no report is expected, which skips the check for an installed file.
        const char* installed;  // a file expected in the folder afterwards
    };
    const Case cases[] = {
        {"good.zip", PromptAnswer::Yes, ReportPackageResult::Installed, false, "sub/Elenco.rpt"},
        {"good.zip", PromptAnswer::No, ReportPackageResult::Declined, true, nullptr},
        {"escaping.zip", PromptAnswer::Yes, ReportPackageResult::Failed, true, nullptr},
        {"absolute.zip", PromptAnswer::Yes, ReportPackageResult::Failed, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + (c.answer == PromptAnswer::Yes ? " yes" : " no"));
        QTemporaryDir root;
        const QString reports = root.filePath("Reports/DEMO");
        ASSERT_TRUE(QDir().mkpath(reports));
        const QString package = reports + "/REPORTS.SETUP.ZIP";
        ASSERT_TRUE(QFile::copy(test::FixturesDir() + "/reportpackage/" + c.fixture, package));
        test::ScriptedPrompter prompter;
        prompter.answer(c.answer);
        // A failure shows a message after the confirmation, so those rows need a second answer.
        // The check that nothing is pending then proves that both boxes appeared.
        if (c.result == ReportPackageResult::Failed) prompter.answer(PromptAnswer::Ok);
        EXPECT_EQ(InstallReports(reports + "/"), c.result);
        EXPECT_EQ(prompter.pending(), 0);
        EXPECT_EQ(QFile::exists(package), c.packageKept);
        if (c.installed) {
            EXPECT_TRUE(QFile::exists(reports + "/" + c.installed));
        }
        if (c.result != ReportPackageResult::Installed) {
            EXPECT_FALSE(QFile::exists(reports + "/Fattura.rpt"));
        }
        // The reports folder is Reports/DEMO, so this path lies one level above it and the next
        // one wholly outside the temporary root.
        EXPECT_FALSE(QFile::exists(root.filePath("Reports/fuori.rpt")));
        EXPECT_FALSE(QFile::exists("/tmp/velmarp-absolute.rpt"));
    }
    QTemporaryDir empty;
    test::ScriptedPrompter silent;
    // Without a package the result is Absent, and no answer is scripted because no question is
    // due.
    EXPECT_EQ(InstallReports(empty.path()), ReportPackageResult::Absent);
}

// A package that cannot be read through its end changes no report: the files
// it would replace keep their content, nothing of it is left in the folder,
// and the message says why in Italian.
TEST(ReportPackageTest, AFailedPackageChangesNoReportAndSaysWhy) {
    struct Case {
        const char* fixture;
        const char* reason;
    };
    const Case cases[] = {
        {"damaged.zip", "l'archivio zip è danneggiato"},
        {"notzip.zip", "il file non è un archivio zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        QTemporaryDir root;
        const QString reports = root.filePath("Reports/DEMO");
        ASSERT_TRUE(QDir().mkpath(reports));
        // A report already in place, whose content must be the same after the failed installation.
        QFile old(reports + "/Elenco.rpt");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("<report name=\"Elenco\"/>\n");
        old.close();
        const QString package = reports + "/reports.setup.zip";
        ASSERT_TRUE(QFile::copy(test::FixturesDir() + "/reportpackage/" + c.fixture, package));
        test::ScriptedPrompter prompter;
        // Yes starts the installation and Ok closes the error message, which is therefore the
        // second request, asked()[1].
        prompter.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
        EXPECT_EQ(InstallReports(reports + "/"), ReportPackageResult::Failed);
        ASSERT_EQ(prompter.asked().size(), 2u);
        EXPECT_EQ(prompter.asked()[1].text,
                  "Errore durante l'installazione dei reports (File " + package + "): " + c.reason);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "<report name=\"Elenco\"/>\n");
        old.close();
        // Hidden entries are listed too, so a temporary file left behind by the unpacking would
        // also show. The package itself must still be there after a failure.
        EXPECT_EQ(QDir(reports).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({"Elenco.rpt", "reports.setup.zip"}));
    }
}

}  // namespace
