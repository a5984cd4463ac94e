#pragma once
// Answers the program's prompts from a script, for tests. Installed for the
// lifetime of the object; the previous prompter comes back when it goes.
// A prompt nobody scripted fails the running test.

#include <deque>
#include <vector>

#include "core/Prompt.h"

namespace velmarp::test {

class ScriptedPrompter : public Prompter {
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;
    ScriptedPrompter(const ScriptedPrompter&) = delete;
    ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

    // Queues the answer to the next prompt.
    ScriptedPrompter& answer(PromptAnswer a);
    PromptAnswer ask(const PromptRequest& request) override;
    // Queues the text the next input box answers; an empty text is a cancel.
    ScriptedPrompter& type(const QString& text);
    QString input(const InputRequest& request) override;
    const std::vector<InputRequest>& inputs() const { return inputs_; }

    const std::vector<PromptRequest>& asked() const { return asked_; }
    int pending() const { return int(script_.size() + typed_.size()); }

private:
    std::deque<PromptAnswer> script_;
    std::vector<PromptRequest> asked_;
    std::deque<QString> typed_;
    std::vector<InputRequest> inputs_;
    Prompter* previous_;
};

}  // namespace velmarp::test
