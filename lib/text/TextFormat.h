#pragma once
// Text written through a text section of a format (see ValueFormat.h):
// character placeholders, case and fill order.

#include <QString>

#include "text/FormatScan.h"

namespace velmarp {

QString FormatText(const QString& text, const FormatSection& section);

}  // namespace velmarp
