/*
 * Keeps recordsets in one list and their names in one text, both held for the whole process and
 * filled and emptied together.
 */
#include "db/RecordsetCache.h"

#include <vector>

namespace velmarp::db {

namespace {
std::vector<Recordset> cached;
QString names;
}  // namespace

void CacheRecordset(const QString& name, const Recordset& recordset) {
    cached.push_back(recordset);
    names += name + QLatin1Char(';');
}

bool IsCachedSource(const QString& name) {
    return names.contains(name + QLatin1Char(';'), Qt::CaseInsensitive);
}

Recordset CachedRecordset() { return cached.empty() ? Recordset() : cached.front(); }

void CloseCachedSources() {
    if (names.isEmpty()) return;
    // Closing acts on the shared state, so copies held elsewhere close too.
    for (Recordset& r : cached) r.close();
    cached.clear();
    names.clear();
}

}  // namespace velmarp::db
