#include "forms/FieldTable.h"

namespace velmarp::forms {

const FieldSpec* FindField(const FieldTable& table, const QString& key) {
    const QString bare = key.startsWith(QLatin1Char('#')) ? key.mid(1) : key;
    for (const FieldSpec& f : table)
        if (f.key.compare(bare, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

}  // namespace velmarp::forms
