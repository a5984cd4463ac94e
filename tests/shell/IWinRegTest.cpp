// The settings-store class: typed reads with their defaults, the key path,
// the read-only machine root and the coded values.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "app/IWinReg.h"
#include "core/Clock.h"
#include "core/LocalDateTime.h"

namespace velmarp {
namespace {

// Checks typed reads, key path errors, the read-only machine root and coded values of IWinReg.
// SetUp sends the user and machine scopes of the INI format to separate folders of a temporary
// directory and sets the key name that reads and writes depend on. The clock is fixed because an
// unreadable date is read as the current time.
class IWinRegTest : public ::testing::Test {
protected:
    void SetUp() override {
        // QSettings objects that already exist ignore a later setPath, so this comes before reg_
        // is read or written.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.filePath("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir_.filePath("machine"));
        reg_.RegName = "Studio\\VELMARP";
        SetClock(&clock_);
    }
    void TearDown() override { SetClock(nullptr); }

    QTemporaryDir dir_;
    FixedClock clock_{LocalDateTime(QDate(2026, 5, 4), QTime(8, 0))};
    IWinReg reg_;
};

TEST_F(IWinRegTest, TypedReadsAndTheirDefaults) {
    EXPECT_EQ(reg_.SecName, "Settings");
    EXPECT_EQ(reg_.GetString("Assente", "x"), "x");
    EXPECT_TRUE(reg_.GetBool("Assente", true));
    EXPECT_EQ(reg_.GetLong("Assente", 42), 42);

    struct Case {
        const char* stored;
        bool asBool;
        int asInteger;
        double asDouble;
    } cases[] = {
        {"True", true, 0, 0},       {"12abc", false, 12, 12},    {"abc", false, 0, 0},
        {"-3.6", true, -4, -3.6},   {"  7 ", true, 7, 7},        {"", false, 0, 0},
    };
    // The default 99 shows that a stored value, even an unreadable or empty one, does not fall
    // back to it: "abc" gives 0. Numbers take the leading digits of "12abc", yet as a boolean it
    // is false. Integers round, so -3.6 becomes -4.
    for (const Case& c : cases) {
        reg_.PutString("Valore", c.stored);
        EXPECT_EQ(reg_.GetString("Valore", "x"), c.stored);
        EXPECT_EQ(reg_.GetBool("Valore", true), c.asBool) << c.stored;
        EXPECT_EQ(reg_.GetInteger("Valore", 99), c.asInteger) << c.stored;
        EXPECT_DOUBLE_EQ(reg_.GetDouble("Valore", 99), c.asDouble) << c.stored;
    }

    const QDateTime when(QDate(2025, 12, 31), QTime(23, 59, 1));
    reg_.PutDate("Quando", when);
    EXPECT_EQ(reg_.GetDate("Quando", QDateTime()), when);
    reg_.PutString("Quando", "non una data");
    // Text that is no date yields the current time, not the default passed in.
    EXPECT_EQ(reg_.GetDate("Quando", when), Now());
}

TEST_F(IWinRegTest, KeyPathMachineRootAndCodes) {
    // A section of blanks counts as empty. The error names GetRegVal as its source although
    // GetString was called.
    reg_.SecName = " ";
    try {
        reg_.GetString("x", "");
        FAIL() << "no error for an empty section";
    } catch (const RegistryError& e) {
        EXPECT_EQ(e.source(), "GetRegVal");
        EXPECT_EQ(e.description(), "Invalid key path");
    }
    reg_.SecName = "Settings";

    IWinReg machine;
    machine.RegName = reg_.RegName;
    machine.regRoot = RegRoot::LocalMachine;
    EXPECT_THROW(machine.PutString("x", "1"), RegistryError);
    EXPECT_EQ(machine.GetString("x", "def"), "def");

    // With no RegCode set, PutCode stores the text as it is.
    reg_.PutCode("Chiaro", "segreto");
    EXPECT_EQ(reg_.GetString("Chiaro", ""), "segreto");
    reg_.RegCode = "K3y";
    reg_.PutCode("Codificato", "Studio Rossi");
    EXPECT_NE(reg_.GetString("Codificato", ""), "Studio Rossi");
    // The coded form takes two characters for each one: 12 become 24.
    EXPECT_EQ(reg_.GetString("Codificato", "").size(), 2 * QString("Studio Rossi").size());
    EXPECT_EQ(reg_.GetCode("Codificato", ""), "Studio Rossi");
    EXPECT_EQ(reg_.GetCode("Assente", "def"), "def");
}

}  // namespace
}  // namespace velmarp
