#pragma once
// What a live database holds, read from the engine's own catalogue: tables
// with their columns as the engine declares them, indexes, foreign keys and
// views. Names keep the engine's spelling (lower case on PostgreSQL) and are
// looked up without regard to case.

#include <QString>
#include <QStringList>
#include <vector>

#include "db/Connection.h"
#include "db/SchemaModel.h"
#include "db/schema/Names.h"

namespace velmarp::db {

struct LiveColumnInfo {
    QString name;
    QString engineType;      // "INTEGER", "TEXT", "bigint", "citext", "timestamp without time zone", ...
    int size = 0;            // text: the length its check allows, 0 unlimited
    bool nullable = true;
    bool autoIncrement = false;
    QString defaultSql;      // the default as the engine shows it, empty for none
    bool operator==(const LiveColumnInfo&) const = default;
};

struct LiveTableInfo {
    QString name;
    std::vector<LiveColumnInfo> columns;       // in table order
    std::vector<IndexDef> indexes;             // the primary key first (empty name), then by name;
                                               // names without the table prefix
    std::vector<RelationDef> foreignKeys;      // by name
    const LiveColumnInfo* column(const QString& name) const;
    const IndexDef* primaryKey() const;
    const IndexDef* index(const QString& name) const;
    const RelationDef* foreignKey(const QString& name) const;
};

struct LiveSchema {
    std::vector<LiveTableInfo> tables;  // by lower-case name
    QStringList views;                  // by lower-case name
    const LiveTableInfo* table(const QString& name) const;
    bool hasView(const QString& name) const;
};

// User tables and views of the connection's main database, sorted by name.
QStringList LiveTableNames(Connection& connection);
QStringList LiveViewNames(Connection& connection);
// One table; DbError 3078 when it does not exist.
LiveTableInfo DescribeTable(Connection& connection, const QString& table);
LiveSchema DescribeDatabase(Connection& connection);

// The engine's type word for a catalogue column, as DescribeTable reports it.
QString ExpectedEngineType(const ColumnDef& column, Engine engine);

}  // namespace velmarp::db
