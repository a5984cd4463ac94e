#pragma once
// Every modal window of the framework is shown through RunModal, so that tests
// can play the user's part: an installed runner receives the window ready to
// show, fills it in, presses its buttons and returns the dialog's result.

#include <functional>

class QDialog;

namespace velmarp {

using ModalRunner = std::function<int(QDialog&)>;

// Shows the window modally (QDialog::exec) or hands it to the installed runner.
int RunModal(QDialog& dialog);

// Installs a runner for as long as the object lives; the previous one comes back after.
class ScopedModalRunner {
public:
    explicit ScopedModalRunner(ModalRunner runner);
    ~ScopedModalRunner();
    ScopedModalRunner(const ScopedModalRunner&) = delete;
    ScopedModalRunner& operator=(const ScopedModalRunner&) = delete;

private:
    ModalRunner previous_;
};

}  // namespace velmarp
