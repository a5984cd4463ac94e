/*
 * Shows a dialog through one process-wide runner, or through exec when none is installed. Scoped
 * objects swap the runner in and out, so nested ones must end in reverse order of creation.
 */
#include "dialogs/ModalRunner.h"

#include <QDialog>

namespace velmarp {

namespace {
ModalRunner& InstalledRunner() {
    static ModalRunner runner;
    return runner;
}
}  // namespace

int RunModal(QDialog& dialog) {
    if (InstalledRunner()) {
        dialog.setModal(true);
        return InstalledRunner()(dialog);
    }
    return dialog.exec();
}

ScopedModalRunner::ScopedModalRunner(ModalRunner runner) : previous_(std::move(InstalledRunner())) {
    InstalledRunner() = std::move(runner);
}

ScopedModalRunner::~ScopedModalRunner() { InstalledRunner() = std::move(previous_); }

}  // namespace velmarp
