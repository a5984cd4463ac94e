#pragma once
// The session's named-recordset cache: recordsets kept open under names, and
// a text of the names each followed by ";". Log-off and quit empty it.

#include <QString>

#include "db/Recordset.h"

namespace velmarp::db {

void CacheRecordset(const QString& name, const Recordset& recordset);
// True when the names text holds the name followed by ";" (case-insensitive).
bool IsCachedSource(const QString& name);
// The first recordset of the cache; a closed one when it is empty.
Recordset CachedRecordset();
// Closes every cached recordset and empties the cache (nothing when empty).
void CloseCachedSources();

}  // namespace velmarp::db
