#pragma once
// Writes the statements that create a catalogue's objects on one engine:
// tables (STRICT on SQLite, citext text on PostgreSQL), indexes, relations
// and views. Names go through the dialect, so every PostgreSQL object is
// created in lower case and reserved words are quoted.

#include <QString>
#include <QStringList>
#include <vector>

#include "db/Connection.h"
#include "db/SchemaModel.h"

namespace velmarp::db {

class DdlWriter {
public:
    explicit DdlWriter(const Dialect& dialect) : engine_(dialect.engine()), dialect_(dialect) {}
    explicit DdlWriter(Connection& connection) : DdlWriter(connection.dialect()) {}

    Engine engine() const { return engine_; }
    const Dialect& dialect() const { return dialect_; }

    // The storage type word of a column ("INTEGER", "TEXT COLLATE NOCASE", "bigint", "citext", ...).
    QString columnType(const ColumnDef& column) const;
    // "name type [NOT NULL] [DEFAULT literal] [CHECK (length)]", with the
    // autoincrement clause when the column has one.
    QString columnDeclaration(const ColumnDef& column) const;

    // CREATE TABLE for the table under `name` (default: its own), with its
    // primary key and, on SQLite, the given relations inline (SQLite cannot
    // add them later). `qualifier` prefixes the name ("schema.").
    QString createTable(const TableDef& table, const std::vector<RelationDef>& relations = {},
                        const QString& name = QString(), const QString& qualifier = QString()) const;
    // Indexes are named per table in the database (index names are global on
    // both engines): table + "_" + index.
    QString physicalIndexName(const QString& table, const QString& index) const;
    QString createIndex(const QString& table, const IndexDef& index,
                        const QString& qualifier = QString()) const;
    // The indexes a table gets besides its primary key; on SQLite a primary
    // key that is not the autoincrement column becomes a unique index there.
    std::vector<IndexDef> secondaryIndexes(const TableDef& table) const;
    // The primary key written in CREATE TABLE, or nullptr.
    const IndexDef* tablePrimaryKey(const TableDef& table) const;

    QString foreignKeyClause(const RelationDef& relation) const;
    // PostgreSQL only: ALTER TABLE ... ADD CONSTRAINT ... FOREIGN KEY.
    QString addForeignKey(const RelationDef& relation) const;
    QString createView(const QString& name, const QString& sql) const;

    QString name(const QString& identifier) const { return dialect_.identifier(identifier); }
    QString nameList(const QStringList& identifiers) const { return dialect_.identifiers(identifiers); }

private:
    Engine engine_;
    const Dialect& dialect_;
};

// The autoincrement column of a table, or nullptr.
const ColumnDef* AutoIncrementColumn(const TableDef& table);
// The relations of a catalogue held by one table (its foreign keys).
std::vector<RelationDef> RelationsOf(const SchemaCatalogue& catalogue, const QString& table);

}  // namespace velmarp::db
