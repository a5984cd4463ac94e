#pragma once
// Every message, question and error that logic shows goes through the one
// prompter installed here: a Qt message box in the programs, a script in tests.
// Nothing in the logic calls QMessageBox directly.

#include <QString>

namespace velmarp {

enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class PromptAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct PromptRequest {
    QString title;  // empty: the program title
    QString text;
    PromptIcon icon = PromptIcon::Information;
    PromptButtons buttons = PromptButtons::Ok;
    // The answer given when the user closes the box without choosing.
    PromptAnswer escapeAnswer = PromptAnswer::Cancel;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual PromptAnswer ask(const PromptRequest& request) = 0;
};

// The prompter in use. Until one is installed, a prompter that answers the
// escape answer without showing anything (what a program without a display gets).
Prompter& CurrentPrompter();
// Installs a prompter (the caller keeps ownership); nullptr restores the silent one.
void SetPrompter(Prompter* prompter);

// The program title shown where a caller gives no title.
QString ProgramTitle();
void SetProgramTitle(const QString& title);

// Shorthand for the common boxes.
PromptAnswer ShowMessage(const QString& text, const QString& title = QString(),
                         PromptIcon icon = PromptIcon::Information,
                         PromptButtons buttons = PromptButtons::Ok);
bool AskYesNo(const QString& text, const QString& title = QString(),
              PromptIcon icon = PromptIcon::Question);

}  // namespace velmarp
