#pragma once
// The programs' input boxes: a modal Qt input dialog over the active window.

#include "core/InputBox.h"

namespace velmarp {

class InputDialogAsker : public InputAsker {
public:
    std::optional<QString> input(const InputRequest& request) override;
};

}  // namespace velmarp
