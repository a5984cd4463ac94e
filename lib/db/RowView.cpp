/*
 * Finds a field by scanning the row's names, then reads it through the index-based value that the
 * derived class supplies.
 */
#include "db/RowView.h"

#include "db/DbError.h"

namespace velmarp::db {

int RowView::fieldIndex(const QString& name) const {
    for (int i = 0; i < fieldCount(); ++i)
        if (field(i).name.compare(name, Qt::CaseInsensitive) == 0) return i;
    // Of several fields with the same name, the first is found.
    return -1;
}

Value RowView::value(const QString& name) const {
    const int i = fieldIndex(name);
    if (i < 0) throw DbError(ErrColumnMissing, QStringLiteral("Campo inesistente: %1").arg(name));
    return value(i);
}

}  // namespace velmarp::db
