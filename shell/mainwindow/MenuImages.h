#pragma once
// The main image list: the pictures of menus, toolbar, task panel and
// popups by key, drawn from the platform's standard icons.

#include "menus/ImageList.h"

namespace velmarp {

ImageList MainImageList();

}  // namespace velmarp
