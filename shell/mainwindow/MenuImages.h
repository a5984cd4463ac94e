#pragma once
// The main image list: the pictures of menus, toolbar, task panel and
// popups by key, drawn from the platform's standard icons; the program's icon.

#include <QIcon>

#include "menus/ImageList.h"

namespace velmarp {

ImageList MainImageList();

// The program's own icon, which its windows and dialogs carry.
QIcon ProgramIcon();

}  // namespace velmarp
