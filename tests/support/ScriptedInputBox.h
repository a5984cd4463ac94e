#pragma once
// Answers the program's input boxes from a script, for tests. Installed for
// the lifetime of the object; the previous asker comes back when it goes. A
// box nobody scripted fails the running test (and answers as if cancelled).

#include <deque>
#include <optional>
#include <vector>

#include "core/InputBox.h"

namespace velmarp::test {

class ScriptedInputBox : public InputAsker {
public:
    ScriptedInputBox();
    ~ScriptedInputBox() override;
    ScriptedInputBox(const ScriptedInputBox&) = delete;
    ScriptedInputBox& operator=(const ScriptedInputBox&) = delete;

    // Queues the text the next box confirms; nullopt is a cancel.
    ScriptedInputBox& answer(std::optional<QString> text);
    std::optional<QString> input(const InputRequest& request) override;

    const std::vector<InputRequest>& asked() const { return asked_; }
    int pending() const { return int(script_.size()); }

private:
    std::deque<std::optional<QString>> script_;
    std::vector<InputRequest> asked_;
    InputAsker* previous_;
};

}  // namespace velmarp::test
