// The data windows' hooks as the program host broadcasts them: the window
// goes out as the argument, and each hook's answer is read as it defines it.
#include <QWidget>
#include <gtest/gtest.h>

#include "hooks/FormHookBroadcast.h"
#include "support/TestHost.h"

namespace velmarp::test {
namespace {

// One row: the host returns answer and hands back reply, and the last three fields are what raise
// must make of the two.
struct HookCase {
    const char* hook;
    int answer;
    QVariant reply;
    bool valid;
    const char* message;
    const char* control;
};

TEST(FormHookBroadcast, EachHookReadsItsAnswerAsItDefinesIt) {
    // AnagCliVerify with 0 takes its verdict from the first item of the reply list, then the
    // message and the control key; without a list, -9 passes and 3 refuses. AnagCliSave refuses on
    // 1 here, while AnagCliInit passes even with 5.
    const HookCase cases[] = {
        {"AnagCliVerify", -9, {}, true, "", ""},
        {"AnagCliVerify", 0, QVariantList{true}, true, "", ""},
        {"AnagCliVerify", 0, QVariantList{false, "Partita IVA già usata.", "txt(7)"}, false, "Partita IVA già usata.", "txt(7)"},
        {"AnagCliVerify", 3, {}, false, "", ""},
        {"AnagCliSave", 1, {}, false, "", ""},
        {"AnagCliSave", 0, {}, true, "", ""},
        {"AnagCliSave", -9, {}, true, "", ""},
        {"AnagCliSave", -1, {}, true, "", ""},
        {"AnagCliInit", 5, {}, true, "", ""},
    };
    QWidget window;
    TestHost host;
    host::FormHookBroadcast hooks;
    for (const HookCase& c : cases) {
        SCOPED_TRACE(std::string(c.hook) + " " + std::to_string(c.answer));
        QVariantList sent;
        host.hooks = [&](const QVariantList& event, QVariant* reply) {
            sent = event;
            // A broadcast may come without a place for the reply, hence the test on the pointer.
            if (reply) *reply = c.reply;
            return c.answer;
        };
        const forms::HookAnswer answer = hooks.raise(c.hook, &window);
        // Ends the test here if the event is short, since the next checks index both items.
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[0].toString(), c.hook);
        EXPECT_EQ(sent[1].value<QObject*>(), &window);
        EXPECT_EQ(answer.answer, c.answer);
        EXPECT_EQ(answer.valid, c.valid);
        EXPECT_EQ(answer.message, c.message);
        EXPECT_EQ(answer.controlKey, c.control);
    }
    // Other events go out as they are.
    QVariant reply;
    // Echoes the event's own argument, so the 7 read below has travelled out and back unchanged.
    host.hooks = [](const QVariantList& event, QVariant* r) {
        *r = event.value(1);
        return 0;
    };
    EXPECT_EQ(hooks.broadcast({"ViewGetActions", 7}, &reply), 0);
    EXPECT_EQ(reply.toInt(), 7);
}

}  // namespace
}  // namespace velmarp::test
