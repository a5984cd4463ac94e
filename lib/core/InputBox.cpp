/*
 * Sends input requests through one shared pointer that is never null, because it starts at the
 * silent asker and goes back to it when given nullptr.
 */
#include "core/InputBox.h"

#include "core/Prompt.h"

namespace velmarp {
namespace {

class SilentInputAsker : public InputAsker {
public:
    std::optional<QString> input(const InputRequest&) override { return std::nullopt; }
};

SilentInputAsker silent;
InputAsker* current = &silent;

}  // namespace

InputAsker& CurrentInputAsker() { return *current; }
// An installed asker must outlive its use here: replace it before destroying it.
void SetInputAsker(InputAsker* asker) { current = asker ? asker : &silent; }

std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& proposed) {
    return current->input({title.isEmpty() ? ProgramTitle() : title, prompt, proposed});
}

std::optional<QString> PasswordBox(const QString& prompt, const QString& title) {
    return current->input({title.isEmpty() ? ProgramTitle() : title, prompt, QString(), true});
}

}  // namespace velmarp
