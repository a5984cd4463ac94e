// The loop both generation runs show their outcome through: a database error
// goes to the error reporter, whose retry runs the whole attempt again and
// whose other answers end with the cancellation notice; a run that ended
// shows why it stopped, what it left out and its notices, in that order.

#include <gtest/gtest.h>

#include "billing/RunOutcome.h"
#include "errors/ErrorNumbers.h"
#include "errors/ErrorReporter.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::services {
namespace {

const QString kTitle = QStringLiteral("Generazione di prova");
// This notice appears under the program's title, whereas the other boxes carry the title passed by
// the caller.
const QString kCancelled = QStringLiteral("Attenzione: l'intera procedura di generazione documenti verrà annullata!");

// What one attempt reports.
struct Attempt {
    // The constructor is not explicit and only the result is required, so a case can write {0} for
    // an attempt that has nothing to report.
    Attempt(int result, std::optional<ErrorInfo> error = {}, QString stop = {}, QString leftOut = {},
            QStringList notices = {})
        : result(result), error(std::move(error)), stop(std::move(stop)), leftOut(std::move(leftOut)),
          notices(std::move(notices)) {}
    int result;
    std::optional<ErrorInfo> error;
    QString stop, leftOut;
    QStringList notices;
};

struct Shown {
    QString text, title;
    bool operator==(const Shown&) const = default;
};

// googletest uses this operator to print the boxes when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << '[' << s.title.toStdString() << "] " << s.text.toStdString();
}

TEST(RunWithReport, ShowsWhatEachAttemptReportsAndRetriesOnlyWhenAsked) {
    const ErrorInfo locked{ErrLocked1, QStringLiteral("database is locked")};
    const ErrorInfo refused{3022, QStringLiteral("Movimento di magazzino rifiutato")};
    // The answers are listed in the order in which the boxes open. A Yes to the lock leads to a
    // second attempt, whose result 0 is returned. A No, or an error that offers no retry, adds the
    // cancellation box, so two answers are needed. The "not shown" texts prove that an attempt
    // ending in an error keeps its stop message, left-out text and notices to itself.
    const struct Case {
        const char* name;
        std::vector<Attempt> attempts;
        std::vector<PromptAnswer> answers;
        int result;
        std::vector<Shown> shown;
    } cases[] = {
        {"a lock answered Yes runs the whole attempt again",
         {{int(locked.number), locked}, {0}},
         {PromptAnswer::Yes},
         0,
         {{ErrorMessageText(locked), kTitle}}},
        {"a lock answered No ends with the cancellation notice",
         {{int(locked.number), locked}},
         {PromptAnswer::No, PromptAnswer::Ok},
         int(locked.number),
         {{ErrorMessageText(locked), kTitle}, {kCancelled, ProgramTitle()}}},
        {"an error that cannot be retried ends after its box",
         {{int(refused.number), refused, QStringLiteral("not shown"), QStringLiteral("not shown"), {"not shown"}}},
         {PromptAnswer::Ok, PromptAnswer::Ok},
         int(refused.number),
         {{ErrorMessageText(refused), kTitle}, {kCancelled, ProgramTitle()}}},
        {"a stop, what was left out and the notices, in that order",
         {{-1, std::nullopt, QStringLiteral("Numero in uso"), QStringLiteral("ID 7"), {"primo", "secondo"}}},
         {PromptAnswer::Ok, PromptAnswer::Ok, PromptAnswer::Ok},
         -1,
         {{QStringLiteral("Numero in uso"), kTitle}, {QStringLiteral("ID 7"), kTitle}, {QStringLiteral("primo\nsecondo"), kTitle}}},
        {"a run with nothing to tell shows nothing", {{0}}, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedPrompter prompter;
        for (PromptAnswer a : c.answers) prompter.answer(a);
        size_t made = 0;
        RunResultBuffer buffer;
        const int result = RunWithReport(kTitle, buffer, [&](QString& leftOut) {
            // Attempts are used up in order. One retry too many makes at() throw instead of
            // reading past the end, and the count checked afterwards catches one too few.
            const Attempt& a = c.attempts.at(made++);
            RunOutcome outcome;
            outcome.result = a.result;
            outcome.error = a.error;
            outcome.stopMessage = a.stop;
            outcome.notices = a.notices;
            leftOut = a.leftOut;
            // One row more for each attempt: the buffer handed back is the last attempt's.
            outcome.buffer.resize(made + 1);
            return outcome;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(made, c.attempts.size());
        // After two attempts the size must be 3, the second attempt's own. Rows piled up from both
        // would give 2 + 3 = 5.
        EXPECT_EQ(buffer.size(), c.attempts.size() + 1);
        std::vector<Shown> shown;
        // Text and title are compared together and in sequence, so a box that is missing, extra,
        // out of order or under the wrong title fails the case.
        for (const PromptRequest& r : prompter.asked()) shown.push_back({r.text, r.title});
        EXPECT_EQ(shown, c.shown);
    }
}

}  // namespace
}  // namespace velmarp::services
