#pragma once
// What a live database lacks against a catalogue: tables, columns, indexes
// (the primary key included), relations and views. What the database holds
// beyond the catalogue is not listed: it is never dropped.

#include <QStringList>
#include <vector>

#include "db/SchemaModel.h"
#include "db/schema/LiveSchema.h"

namespace velmarp::db {

struct ColumnDifference {
    QString table;
    ColumnDef wanted;
    LiveColumnInfo found;
};

struct SchemaDifferences {
    QStringList missingTables;
    std::vector<std::pair<QString, ColumnDef>> missingColumns;   // table, column
    std::vector<ColumnDifference> changedColumns;                // engine type, length, NULL or autoincrement
    std::vector<std::pair<QString, IndexDef>> missingIndexes;    // table, index (absent or different)
    std::vector<RelationDef> missingRelations;                   // absent or different
    QStringList missingViews;

    bool isEmpty() const;
    // One Italian line per difference, for logs and messages.
    QStringList describe() const;
};

// Work tables are left out on SQLite, where they live in each session's own database.
SchemaDifferences CompareWithCatalogue(const SchemaCatalogue& catalogue, const LiveSchema& live, Engine engine);

}  // namespace velmarp::db
