#pragma once
// The programs' prompter: a modal Qt message box over the active window, its
// buttons in Italian through Qt's own translations.

#include "core/Prompt.h"

namespace velmarp {

class MessageBoxPrompter : public Prompter {
public:
    PromptAnswer ask(const PromptRequest& request) override;
};

}  // namespace velmarp
