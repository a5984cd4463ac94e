#pragma once
// The tables of an archive to import, read as typed values: the reader of old
// Access archives and the reader of plain table dumps both offer this.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/AppError.h"
#include "core/Value.h"

namespace velmarp {

// An archive that cannot be read, or not in full; the description says so in Italian.
class ImportError : public AppError {
public:
    explicit ImportError(const QString& description) : AppError(ErrorNumber, description) {}
    static constexpr long ErrorNumber = 3343;  // unrecognised database format
};

// What the reading library reported, as a paragraph to append to a message;
// empty when it reported nothing.
QString ReaderMessagesText(const QStringList& messages);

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
    // The number of rows the table's own definition says it holds, when the
    // archive keeps one: a full reading that gives fewer lost rows.
    virtual std::optional<int> storedRowCount(const QString& table) { return std::nullopt; }
    // What the reading library reported as wrong so far (pages it could not
    // read and the like), one line each; empty for an archive read cleanly.
    virtual QStringList readerMessages() const { return {}; }
};

}  // namespace velmarp
