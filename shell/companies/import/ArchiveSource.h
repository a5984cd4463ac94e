#pragma once
// The tables of an archive to import, read as typed values: the reader of old
// Access archives and the reader of plain table dumps both offer this.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/Value.h"

namespace velmarp {

// A value the reader could not read faithfully: it is not stored, and the
// user is told.
struct FlaggedValue {
    QString table;
    QString column;
    int row = 0;      // 1-based
    QString reason;
};

class ArchiveSource {
public:
    virtual ~ArchiveSource() = default;
    // The user tables in name order.
    virtual QStringList tableNames() = 0;
    virtual QStringList columnNames(const QString& table) = 0;
    // Every row in stored order; a value it cannot read is Null and reported
    // to `flag`. `onRow` answers false to stop.
    virtual void readRows(const QString& table, const std::function<bool(const std::vector<Value>&)>& onRow,
                          const std::function<void(const FlaggedValue&)>& flag) = 0;
};

}  // namespace velmarp
