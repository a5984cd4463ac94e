/*
 * Each request is recorded before the script is looked at, so even an unscripted box shows up in
 * asked(); queued answers leave in the order given.
 */
#include "ScriptedInputBox.h"

#include <gtest/gtest.h>

namespace velmarp::test {

ScriptedInputBox::ScriptedInputBox() : previous_(&CurrentInputAsker()) { SetInputAsker(this); }

// Objects that overlap must end in reverse order of creation.
ScriptedInputBox::~ScriptedInputBox() { SetInputAsker(previous_); }

ScriptedInputBox& ScriptedInputBox::answer(std::optional<QString> text) {
    script_.push_back(std::move(text));
    return *this;
}

std::optional<QString> ScriptedInputBox::input(const InputRequest& request) {
    asked_.push_back(request);
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected input box [" << request.title.toStdString() << "]: " << request.prompt.toStdString();
        return std::nullopt;
    }
    std::optional<QString> a = script_.front();
    script_.pop_front();
    return a;
}

}  // namespace velmarp::test
