/*
 * Fills in a request, with the program title where none is given, and hands it to the one shared
 * prompter, which falls back to a silent one so the pointer is never null.
 */
#include "core/Prompt.h"

namespace velmarp {
namespace {

class SilentPrompter : public Prompter {
public:
    PromptAnswer ask(const PromptRequest& request) override {
        // A lone Ok button leaves nothing to choose, so it answers Ok even though escapeAnswer
        // defaults to Cancel.
        return request.buttons == PromptButtons::Ok ? PromptAnswer::Ok : request.escapeAnswer;
    }
};

SilentPrompter silent;
Prompter* current = &silent;
QString programTitle = QStringLiteral("VELMARP");

}  // namespace

Prompter& CurrentPrompter() { return *current; }
void SetPrompter(Prompter* prompter) { current = prompter ? prompter : &silent; }

QString ProgramTitle() { return programTitle; }
void SetProgramTitle(const QString& title) { programTitle = title; }

PromptAnswer ShowMessage(const QString& text, const QString& title, PromptIcon icon,
                         PromptButtons buttons) {
    PromptRequest r;
    r.title = title.isEmpty() ? ProgramTitle() : title;
    r.text = text;
    r.icon = icon;
    r.buttons = buttons;
    return current->ask(r);
}

bool AskYesNo(const QString& text, const QString& title, PromptIcon icon) {
    PromptRequest r;
    r.title = title.isEmpty() ? ProgramTitle() : title;
    r.text = text;
    r.icon = icon;
    r.buttons = PromptButtons::YesNo;
    // The silent prompter returns this, so a question nobody sees counts as refused.
    r.escapeAnswer = PromptAnswer::No;
    return current->ask(r) == PromptAnswer::Yes;
}

}  // namespace velmarp
