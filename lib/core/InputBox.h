#pragma once
// Input boxes that logic asks for (a reason, a new number, a title) go through
// the one asker installed here: a Qt input dialog in the programs, a script
// in tests. Until one is installed every box answers as if cancelled.

#include <QString>
#include <optional>

namespace velmarp {

struct InputRequest {
    QString title;  // empty: the program title
    QString prompt;
    QString proposed;
    bool secret = false;  // a password: the text typed is not shown
};

class InputAsker {
public:
    virtual ~InputAsker() = default;
    // The text confirmed, or nullopt when the box was cancelled.
    virtual std::optional<QString> input(const InputRequest& request) = 0;
};

InputAsker& CurrentInputAsker();
// Installs an asker (the caller keeps ownership); nullptr restores the silent one.
void SetInputAsker(InputAsker* asker);

// The text confirmed in an input box, or nullopt when cancelled.
std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& proposed = QString());
// The same for a password, which the box does not show.
std::optional<QString> PasswordBox(const QString& prompt, const QString& title);

}  // namespace velmarp
