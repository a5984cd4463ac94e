/*
 * Runs the program's start-up conventions against the real QApplication and looks at what they
 * leave behind: C library numbers with a dot, Qt numbers in Italian, message boxes as the
 * prompter, Qt's Italian texts and a log file. Because these are settings of the whole process,
 * the fixture saves them before a test and puts them back after it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "app/ApplicationConventions.h"
#include "app/LogCategories.h"
#include "app/LogFile.h"
#include "core/Prompt.h"
#include "widgets/MessageBoxPrompter.h"

namespace velmarp {
namespace {

// The conventions as the program sets them; what the test run itself relies on
// (prompter, default locale, log handler) is put back at the end.
class ApplicationConventionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousPrompter_ = &CurrentPrompter();
        previousTitle_ = ProgramTitle();
    }
    // Runs even when an ASSERT has ended the test body early, so a failing test doesn't hand its
    // locale, prompter or log handler to the next one.
    void TearDown() override {
        SetPrompter(previousPrompter_);
        SetProgramTitle(previousTitle_);
        QLocale::setDefault(previousLocale_);
        RemoveLogFile();
        ResetNumericLocale();
    }

    Prompter* previousPrompter_ = nullptr;
    QString previousTitle_;
    // Copies the default locale at the moment the fixture is built, which is before the test body
    // changes it.
    QLocale previousLocale_;
};

TEST_F(ApplicationConventionsTest, MachineNumbersKeepTheDotItalianForTheUser) {
    // What QApplication does for an Italian user: the C library's numbers turn Italian.
    const bool italianAvailable = std::setlocale(LC_NUMERIC, "it_IT.UTF-8") != nullptr;
    if (italianAvailable) {
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        ASSERT_STREQ(probe, "1,5");
    }
    QTemporaryDir logs;
    InitApplicationConventions(*qApp, "VELMARP prova", logs.path());

    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", 1234.5);
    EXPECT_STREQ(printed, "1234.50");
    // strtod follows the same numeric locale as printf: under an Italian one it would stop at the
    // dot and give 0.
    EXPECT_DOUBLE_EQ(std::strtod("0.25", nullptr), 0.25);
    char buffer[16];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, 12.75).ptr;
    EXPECT_EQ(std::string(buffer, end), "12.75");

    EXPECT_EQ(QLocale().decimalPoint(), ",");
    EXPECT_EQ(QLocale().groupSeparator(), ".");
    EXPECT_EQ(QLocale().toString(1234567.5, 'f', 2), "1.234.567,50");
}

TEST_F(ApplicationConventionsTest, InstallsMessageBoxesTitleTranslationsAndLog) {
    QTemporaryDir logs;
    InitApplicationConventions(*qApp, "VELMARP prova", logs.path());

    EXPECT_NE(dynamic_cast<MessageBoxPrompter*>(&CurrentPrompter()), nullptr);
    EXPECT_EQ(ProgramTitle(), "VELMARP prova");
    // Qt's own buttons in Italian.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Sì");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Annulla");

    qCWarning(lcDb) << "archivio non trovato";
    const QString logPath = LogFilePath();
    // The added slash makes the prefix match the folder itself and not another whose name merely
    // starts alike.
    EXPECT_TRUE(logPath.startsWith(logs.path() + "/"));
    EXPECT_TRUE(logPath.endsWith(".log"));
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("WARNING velmarp.db: archivio non trovato"));
}

}  // namespace
}  // namespace velmarp
