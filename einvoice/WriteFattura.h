#pragma once
// Builds a FatturaPA file and writes it, reporting a refusal or an error
// under the writer's title. Shared by the two writers.

#include "FatturaBuilder.h"

namespace velmarp {

// FtelWritten; FtelNotWritten when the data were refused (the reason shown as
// a warning); otherwise the error number, after the error reporter.
int WriteFattura(const FatturaSource& source, const FatturaLayout& layout, const QString& filename,
                 const QString& title);

}  // namespace velmarp
