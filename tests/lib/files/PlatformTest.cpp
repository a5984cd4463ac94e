/*
 * Checks values that depend on the machine or the moment: workstation name, unique id, clock,
 * locale values and timed waits. Where the live result cannot be predicted, the rule is tested on
 * fixed input through JoinHostAndUser and UniqueIdFor, and the live functions are held to looser
 * conditions.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "files/LocaleValues.h"
#include "files/UniqueId.h"
#include "files/Wait.h"
#include "files/Workstation.h"

using namespace velmarp;

TEST(Workstation, HostPartIsCutNeverTheUser) {
    struct Case { const char* host; const char* user; int max; const char* name; };
    // The user and the hyphen are served first. With a limit of 20, mario.rossi takes 11 and the
    // hyphen 1, leaving 8 characters for the host, SERVER-T. A user of 20 or more drops host and
    // hyphen and is itself cut at 20.
    const Case cases[] = {
        {"UFFICIO", "anna", 20, "UFFICIO-anna"},
        {"SERVER-TERMINALI-STUDIO", "mario.rossi", 20, "SERVER-T-mario.rossi"},
        {"SERVER", "utente.lungo.diciott", 20, "utente.lungo.diciott"},  // no room for any host
        {"SERVER", "nome.utente.piu.lungo.di.venti", 20, "nome.utente.piu.lung"},
        {"", "anna", 20, "anna"},
        {"UFFICIO", "", 20, "UFFICIO"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinHostAndUser(QString::fromUtf8(c.host), QString::fromUtf8(c.user), c.max),
                  QString::fromUtf8(c.name)) << c.host << " " << c.user;

    EXPECT_TRUE(TerminalClientName().isEmpty());
    const QString name = WorkstationName();
    EXPECT_TRUE(name.contains(QLatin1Char('-'))) << name.toStdString();
    const QString user = name.mid(name.indexOf(QLatin1Char('-')) + 1);
    EXPECT_LE(WorkstationNameWithin(20).size(), 20);
    // Up to 18 characters of user leave room for the hyphen and at least one character of the
    // host.
    if (user.size() < 19) {
        EXPECT_TRUE(WorkstationNameWithin(20).endsWith(QLatin1Char('-') + user));
    }
}

TEST(UniqueId, HexOfNameStarDayAndTime) {
    const QString name = QStringLiteral("PC1-anna");
    // The parts are the name's bytes in hex, 2A for the star, the day and the time. 10:00 is
    // 0.41666666 of a day, and those eight decimals, 41666666, are 27BC86A in hex; B0EC is day
    // 45292.
    EXPECT_EQ(UniqueIdFor(name, LocalDateTime(QDate(2024, 1, 1), QTime(10, 0))),
              QStringLiteral("5043312D616E6E61" "2A" "B0EC" "27BC86A"));
    // From noon on the day number is the next day's; midnight has time 0.
    EXPECT_EQ(UniqueIdFor(name, LocalDateTime(QDate(2024, 1, 1), QTime(13, 0))),
              QStringLiteral("5043312D616E6E61" "2A" "B0ED" "33A848A"));
    EXPECT_EQ(UniqueIdFor(QStringLiteral("\u00E8"), LocalDateTime(QDate(2024, 1, 1), QTime(0, 0))),
              QStringLiteral("E8" "2A" "B0EC" "0"));

    FixedClock clock(LocalDateTime(QDate(2024, 6, 30), QTime(23, 59, 59)));
    SetClock(&clock);
    EXPECT_EQ(UniqueId(), UniqueIdFor(WorkstationName(), clock.now()));
    // clock is a local, so it must be let go before the test ends.
    SetClock(nullptr);
}

TEST(SystemClock, LocalTimeInWholeSeconds) {
    const auto wallClock = [] {
        const QDateTime local = QDateTime::currentDateTime();
        return LocalDateTime(local.date(), local.time());
    };
    // Now() drops the milliseconds: at 10:00:05.800 it gives 10:00:05, earlier than a reading
    // taken just before. The extra second allows for that.
    const QDateTime before = wallClock().addSecs(-1);
    const QDateTime first = Now();
    const QDateTime second = Now();
    const QDateTime after = wallClock();
    EXPECT_EQ(first.time().msec(), 0);
    EXPECT_GE(first, before);
    EXPECT_LE(second, after);
    EXPECT_LE(first, second);
    EXPECT_EQ(Today(), second.date());
}

TEST(LocaleValues, FixedItalianValues) {
    const QString texts[] = {";", "/", ":", "\u20AC", ",", "", ".", "3;0", "0410"};
    for (int i = 0; i < 9; ++i) {
        // Entry 5 is the number 2, not a text, and is checked below.
        if (i == 5) continue;
        EXPECT_EQ(GetLocaleValue(i), Value(texts[i])) << i;
    }
    EXPECT_EQ(GetLocaleValue(5), Value(2));
    EXPECT_EQ(GetLocaleValue(9), Value(QString()));
    EXPECT_EQ(GetLocaleValue(-1), Value(QString()));
}

TEST(WaitSeconds, KeepsTheInterfaceAliveForTheTimeAsked) {
    bool eventHandled = false;
    // Fires during the wait if WaitSeconds processes events.
    QTimer::singleShot(0, [&] { eventHandled = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    WaitSeconds(0.2);
    // The 10 ms below the 200 asked allow for a timer firing slightly early.
    EXPECT_GE(elapsed.elapsed(), 190);
    EXPECT_TRUE(eventHandled);
    WaitSeconds(0);
    WaitSeconds(-3);
}
