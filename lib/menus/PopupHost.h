#pragma once
// The menu bar and image list that popup menus are built on: the main
// window's, once the shell has set them; until then a bar of our own with no
// window, so that popups work wherever they are asked for.

#include <QString>
#include <QVariant>

namespace velmarp {

class CommandBar;
class CommandTool;
class ImageList;

// Tag that marks the tools of a popup menu: such a tool is not a command and
// the main window's tool-click handler leaves it to the popup that shows it.
inline constexpr int PopupToolTag = 999;
// Name of the temporary band of a popup menu.
inline const QString PopupBandName = QStringLiteral("tmp_menu");
// First identifier given to the entries of a popup.
inline constexpr int FirstPopupToolId = 100001;

void SetPopupHost(CommandBar* bar, const ImageList* images);
CommandBar& PopupHostBar();
const ImageList* PopupHostImages();

bool IsPopupTool(const CommandTool& tool);

}  // namespace velmarp
