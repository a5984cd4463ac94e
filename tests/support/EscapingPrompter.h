#pragma once
// Answers the program's boxes from a queue, then as a user pressing Esc
// would (a question answered No, a message acknowledged), recording every
// text shown. Installed for the lifetime of the object.

#include <QStringList>
#include <deque>

#include "core/Prompt.h"

namespace velmarp::test {

class EscapingPrompter : public Prompter {
public:
    EscapingPrompter() : previous_(&CurrentPrompter()) { SetPrompter(this); }
    ~EscapingPrompter() override { SetPrompter(previous_ == this ? nullptr : previous_); }
    EscapingPrompter(const EscapingPrompter&) = delete;
    EscapingPrompter& operator=(const EscapingPrompter&) = delete;

    PromptAnswer ask(const PromptRequest& request) override {
        shown << request.text;
        if (answers.empty()) return request.escapeAnswer;
        const PromptAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // The texts shown since the first `count` ones.
    QStringList since(qsizetype count) const { return shown.mid(count); }

    QStringList shown;
    std::deque<PromptAnswer> answers;  // given first, in order

private:
    Prompter* previous_;
};

}  // namespace velmarp::test
