/*
 * Folds a run's result rows into one number span per document type and series, in a single pass
 * that opens a group at the first row of a pair and widens it afterwards.
 */
#include "billrun/RunPrintGroups.h"

#include <algorithm>

namespace velmarp::services {

std::vector<RunPrintGroup> RunPrintGroups(const RunResultBuffer& buffer) {
    std::vector<RunPrintGroup> groups;
    for (size_t row = 1; row < buffer.size(); ++row) {
        const std::vector<Value>& r = buffer[row];
        if (int(r.size()) <= RunResultNumDoc) continue;
        const QString type = r[RunResultTipoDoc].toText();
        if (type.isEmpty()) continue;  // a party left out: no document
        const QString series = r[RunResultSerieDoc].toText();
        const long long number = r[RunResultNumDoc].toInt();
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const RunPrintGroup& g) { return g.type == type && g.series == series; });
        if (group == groups.end()) {
            groups.push_back({type, series, number, number});
            continue;
        }
        // Numbers 12, 9 and 15 met in that order end as from 9 and to 15, gaps included.
        group->from = std::min(group->from, number);
        group->to = std::max(group->to, number);
    }
    return groups;
}

}  // namespace velmarp::services
