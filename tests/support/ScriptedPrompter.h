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

    const std::vector<PromptRequest>& asked() const { return asked_; }
    int pending() const { return int(script_.size()); }

private:
    std::deque<PromptAnswer> script_;
    std::vector<PromptRequest> asked_;
    Prompter* previous_;
};

}  // namespace velmarp::test
