#pragma once
// The result buffer of a generation run: one row per document made (or
// source document taken), row 0 left empty, columns 0 to 12, read by the run
// result list.

#include <vector>

#include "core/Value.h"

namespace velmarp::services {

inline constexpr int RunResultColumns = 13;
using RunResultBuffer = std::vector<std::vector<Value>>;  // [row][column]

// A buffer holding only its empty row 0.
inline RunResultBuffer EmptyRunResultBuffer() { return RunResultBuffer(1, std::vector<Value>(RunResultColumns)); }

}  // namespace velmarp::services
