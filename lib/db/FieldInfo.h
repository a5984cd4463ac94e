#pragma once
// What a statement's result column is: its name and the system's type code,
// known even when no row comes back.

#include <QString>
#include <optional>

#include "core/Value.h"
#include "db/SchemaModel.h"

namespace velmarp::db {

struct FieldInfo {
    QString name;       // as the statement names it (PostgreSQL folds to lower case)
    int typeCode = adVarWChar;
    // How the stored value is read back: from the catalogue for a table's
    // column; unset for an expression, whose value keeps the engine's own type
    // (an integer from SUM of amounts is a count of units, see TypedValue.h).
    std::optional<StorageKind> storage;
    QString table;      // origin table and column, empty for an expression
    QString column;
    int size = 0;       // text: maximum length, 0 unlimited
    bool autoIncrement = false;

    // Takes the type of the catalogue's column.
    void apply(const ColumnDef& column) {
        typeCode = column.type;
        storage = StorageOf(column.type);
        size = column.size;
        autoIncrement = column.autoIncrement;
    }
};

}  // namespace velmarp::db
