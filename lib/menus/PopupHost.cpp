/*
 * Keeps the bar and image list that popups are built on, and creates a fallback bar on first need.
 */
#include "menus/PopupHost.h"

#include <QCoreApplication>
#include <QPointer>

#include "menus/CommandBar.h"

namespace velmarp {

namespace {
// Becomes null when the bar is destroyed, and PopupHostBar then turns to the fallback.
QPointer<CommandBar> hostBar;
QPointer<CommandBar> ownBar;
// Not owned or tracked: replace it before the list is destroyed.
const ImageList* hostImages = nullptr;
}  // namespace

void SetPopupHost(CommandBar* bar, const ImageList* images) {
    hostBar = bar;
    hostImages = images;
}

CommandBar& PopupHostBar() {
    if (hostBar) return *hostBar;
    if (!ownBar) ownBar = new CommandBar(nullptr, QCoreApplication::instance());
    return *ownBar;
}

const ImageList* PopupHostImages() { return hostImages; }

bool IsPopupTool(const CommandTool& tool) { return tool.tag.isValid() && tool.tag.toInt() == PopupToolTag; }

}  // namespace velmarp
