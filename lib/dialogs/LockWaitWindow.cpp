/*
 * Opens, advances and closes the shared message window as a lock wait goes on, remembering between
 * calls whether it opened that window itself.
 */
#include "dialogs/LockWaitWindow.h"

#include <QString>

#include "dialogs/frmMessage.h"

namespace velmarp {

void ShowLockWaitWindow(int waitedMs, int timeoutMs, bool done) {
    static bool open = false;
    if (done) {
        // Closes only a window this function opened.
        if (open) ShowMessageWindow(0);
        open = false;
        return;
    }
    if (!open && MessageWindow()) return;  // an operation's own progress window stays as it is
    // Waiting 500 of 2000 ms gives 25; without a timeout the bar counts as full.
    double percent = timeoutMs > 0 ? 100.0 * waitedMs / timeoutMs : 100.0;
    ShowMessageWindow(open ? 5 : 4, QStringLiteral("Archivio in uso"),
                      QStringLiteral("Attendere: l'archivio è in aggiornamento da un'altra postazione..."), percent);
    open = true;
}

}  // namespace velmarp
