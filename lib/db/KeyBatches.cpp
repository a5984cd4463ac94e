/*
 * Cuts the key list into consecutive slices and hands each one to the callback with placeholders
 * to match.
 */
#include "db/KeyBatches.h"

#include <algorithm>

#include "db/Dialect.h"

namespace velmarp::db {

void ForKeyBatches(const std::vector<long long>& keys, const std::vector<Value>& first,
                   const std::function<void(const QString& marks, const std::vector<Value>& params)>& run) {
    // 1200 keys give runs of 500, 500 and 200; an empty list never calls `run`.
    for (size_t from = 0; from < keys.size(); from += KeysPerStatement) {
        const size_t to = std::min(keys.size(), from + KeysPerStatement);
        std::vector<Value> params = first;
        for (size_t i = from; i < to; ++i) params.emplace_back(keys[i]);
        run(ParameterMarks(to - from), params);
    }
}

}  // namespace velmarp::db
