#include "db/KeyBatches.h"

#include <algorithm>
#include <map>
#include <set>

#include "db/Dialect.h"

namespace velmarp::db {

void ForKeyBatches(const std::vector<long long>& keys, const std::vector<Value>& first,
                   const std::function<void(const QString& marks, const std::vector<Value>& params)>& run) {
    for (size_t from = 0; from < keys.size(); from += KeysPerStatement) {
        const size_t to = std::min(keys.size(), from + KeysPerStatement);
        std::vector<Value> params = first;
        for (size_t i = from; i < to; ++i) params.emplace_back(keys[i]);
        run(ParameterMarks(to - from), params);
    }
}

void ForYearKeyBatches(const std::vector<std::pair<int, long long>>& keys,
                       const std::function<void(int year, const std::vector<long long>& numbers)>& run) {
    std::map<int, std::set<long long>> byYear;
    for (const auto& [year, number] : keys) byYear[year].insert(number);
    for (const auto& [year, numbers] : byYear) {
        const std::vector<long long> all(numbers.begin(), numbers.end());
        for (size_t from = 0; from < all.size(); from += KeysPerStatement) {
            const size_t to = std::min(all.size(), from + KeysPerStatement);
            run(year, std::vector<long long>(all.begin() + long(from), all.begin() + long(to)));
        }
    }
}

}  // namespace velmarp::db
