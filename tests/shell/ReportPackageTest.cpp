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

TEST(ReportPackageTest, InstalledOnlyWhenConfirmedAndWhollyInsideTheFolder) {
    struct Case {
        const char* fixture;
        PromptAnswer answer;
        ReportPackageResult result;
        bool packageKept;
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
        EXPECT_FALSE(QFile::exists(root.filePath("Reports/fuori.rpt")));
        EXPECT_FALSE(QFile::exists("/tmp/velmarp-absolute.rpt"));
    }
    QTemporaryDir empty;
    test::ScriptedPrompter silent;
    EXPECT_EQ(InstallReports(empty.path()), ReportPackageResult::Absent);
}

}  // namespace
