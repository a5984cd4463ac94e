// Every key the program knows, through the real dispatcher of a whole
// program: each reaches the handler a subsystem registered, or says that the
// function is not yet available; none crashes; a profile whose level on the
// key is NONE is refused each of them.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "ProgramSession.h"
#include "dispatch/KnownCommands.h"
#include "support/Refusals.h"

namespace velmarp::test {
namespace {

// A key of the list as a menu, a window or a component sends it: the groups
// that take any view get a sample one, the views that need them get arguments.
QString SampleKey(const QString& known) {
    static const QHash<QString, QString> samples = {
        {"documenti\\*", "documenti\\fatt"},
        {"view\\*", "view\\prova"},
        {"activex\\*", "activex\\prova"},
        {"window\\*", "window\\1"},
        {"app\\search", "app\\search\\zzz"},
        {"vendite\\bloccadettaglio", "vendite\\bloccadettaglio\\1\\1"},
        {"vendite\\sbloccadettaglio", "vendite\\sbloccadettaglio\\1\\1"},
    };
    return samples.value(known, known);
}

// Log-off, change of company and quit act once the menu click has returned:
// they come last, and the test ends before they would act.
QStringList KeysInOrder() {
    QStringList keys = KnownCommandKeys();
    keys.sort();
    for (const char* deferred : {"app\\logoff", "tools\\cambia_azienda", "app\\quit"}) {
        EXPECT_TRUE(keys.removeOne(deferred)) << deferred;
        keys << deferred;
    }
    return keys;
}

bool HandledBy(Dispatcher& dispatcher, const CommandKey& key) {
    const QString redirect = RedirectedGroup(key.group(), key.view());
    return dispatcher.hasHandler(redirect.isEmpty() ? key.group() : redirect, key.view());
}

class CommandKeys : public ProgramSession {};

TEST_P(CommandKeys, EveryKnownKeyReachesItsHandlerOrSaysItIsNotYetAvailable) {
    login();
    ModalCloser closer;
    QStringList handled;
    for (const QString& known : KeysInOrder()) {
        const QString key = SampleKey(known);
        SCOPED_TRACE(key.toStdString());
        const qsizetype before = prompter_.shown.size();
        dispatcher().RunCommand(key);  // the answer is the procedure's own (a declined lock answers false)
        const QStringList shown = prompter_.since(before);
        if (HandledBy(dispatcher(), CommandKey(key))) {
            handled << known;
            EXPECT_FALSE(shown.contains(kNotYetAvailable)) << shown.join(" | ").toStdString();
        } else {
            EXPECT_EQ(shown, QStringList{kNotYetAvailable});
        }
    }
    // The windows of this build are among the handled ones.
    for (const char* key : {"archivi\\azienda", "app\\memo", "tools\\memo", "contab\\parametri", "view\\*",
                            "vendite\\bloccadettaglio", "vendite\\sbloccadettaglio", "tools\\usrmgr"})
        EXPECT_TRUE(handled.contains(key)) << key;
}

TEST_P(CommandKeys, EveryKeyIsRefusedToAProfileWhoseLevelOnItIsNone) {
    login();
    db::Connection& base = *app().cnnb;
    AddUser(base, "ospite", "Nessuno");
    QStringList keys;
    for (const QString& known : KnownCommandKeys()) {
        if (known.startsWith("window\\")) continue;  // activating an open window asks no right
        const QString key = SampleKey(known);
        Grant(base, "Nessuno", CommandKey(key).rightsKey(), "none");
        keys << key;
    }
    host_.logins = {{"ospite"}};
    ASSERT_TRUE(session_->RestartSession());
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        const qsizetype before = prompter_.shown.size();
        EXPECT_FALSE(dispatcher().RunCommand(key));
        EXPECT_EQ(prompter_.since(before).size(), 1);
        EXPECT_EQ(test::RefusalsIn(prompter_.since(before)), 1) << prompter_.since(before).join('|').toStdString();
    }
    EXPECT_TRUE(window_.mdiArea()->subWindowList().isEmpty());
}

VELMARP_ON_BOTH_ENGINES(CommandKeys);

}  // namespace
}  // namespace velmarp::test
