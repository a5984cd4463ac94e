#pragma once
// Statements over many keys, a few hundred keys to a statement: well inside
// both engines' limits on parameters, and one round trip for each batch.

#include <QString>
#include <functional>
#include <vector>

#include "core/Value.h"

namespace velmarp::db {

inline constexpr size_t KeysPerStatement = 500;

// Calls `run` for `keys` a few hundred at a time, with the placeholders of
// that batch ("?, ?, ...") and the parameters `first` followed by its keys.
void ForKeyBatches(const std::vector<long long>& keys, const std::vector<Value>& first,
                   const std::function<void(const QString& marks, const std::vector<Value>& params)>& run);

}  // namespace velmarp::db
