/*
 * Answers prompts in the order queued and keeps every request, scripted or not.
 */
#include "ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace velmarp::test {

ScriptedPrompter::ScriptedPrompter() : previous_(&CurrentPrompter()) { SetPrompter(this); }

ScriptedPrompter::~ScriptedPrompter() { SetPrompter(previous_); }

ScriptedPrompter& ScriptedPrompter::answer(PromptAnswer a) {
    script_.push_back(a);
    return *this;
}

PromptAnswer ScriptedPrompter::ask(const PromptRequest& request) {
    asked_.push_back(request);
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected prompt [" << request.title.toStdString() << "]: "
                      << request.text.toStdString();
        // ADD_FAILURE does not stop the test, so the caller still needs a value: the one its own
        // request names for Escape.
        return request.escapeAnswer;
    }
    const PromptAnswer a = script_.front();
    script_.pop_front();
    return a;
}

}  // namespace velmarp::test
