#pragma once
// The shared state behind Recordset handles (internal to the data layer).

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/Value.h"
#include "db/FieldInfo.h"
#include "db/Recordset.h"
#include "db/Transaction.h"

namespace velmarp::db {

class Connection;

struct RecordsetState {
    Connection* connection = nullptr;
    QString sql;
    std::vector<Value> params;
    QString table;       // set for a recordset opened for editing
    QStringList keys;    // its primary key
    std::vector<FieldInfo> fields;
    QHash<QString, int> fieldIndex;  // name as spelled and lower-cased -> index; only for many fields
    std::vector<std::vector<Value>> rows;
    int position = -1;
    bool open = false;

    EditMode mode = EditMode::None;
    std::vector<Value> buffer;     // the row being added or edited
    std::vector<bool> changed;
    std::optional<Transaction> editTransaction;  // begun by Edit when none was open

    void indexFields();
    int indexOf(const QString& name) const;  // -1 when no field has that name
};

// The name indexes of the fields of recent statements, shared by the
// recordsets of one statement while its fields keep their names, so a wide
// result read again and again is not indexed each time. One per connection.
class FieldIndexCache {
public:
    void indexFields(const QString& sql, RecordsetState& state);

private:
    struct Entry {
        std::vector<QString> names;
        QHash<QString, int> index;
    };
    QHash<QString, Entry> entries_;
};

}  // namespace velmarp::db
