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
        return request.escapeAnswer;
    }
    const PromptAnswer a = script_.front();
    script_.pop_front();
    return a;
}

ScriptedPrompter& ScriptedPrompter::type(const QString& text) {
    typed_.push_back(text);
    return *this;
}

QString ScriptedPrompter::input(const InputRequest& request) {
    inputs_.push_back(request);
    if (typed_.empty()) {
        ADD_FAILURE() << "unexpected input box [" << request.title.toStdString() << "]: " << request.prompt.toStdString();
        return QString();
    }
    const QString text = typed_.front();
    typed_.pop_front();
    return text;
}

}  // namespace velmarp::test
