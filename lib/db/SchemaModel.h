#pragma once
// The description of a database: tables, columns, indexes, relations and
// views. Databases are created from it on either engine, compared with it
// and upgraded to it; recordsets learn their columns' types from it even when
// no row comes back. The content lives in the schema folder; this is only
// the shape.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/Value.h"

namespace velmarp::db {

// Column type codes, as stored rows and callers name them.
enum TypeCode : int {
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adBigInt = 20,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

// How a column is held in both engines.
enum class StorageKind {
    Integer,   // whole numbers: INTEGER / integer, bigint
    Money,     // ten-thousandths in INTEGER / bigint
    Decimal8,  // 10^-8 units in INTEGER / bigint (prices, quantities, rates, percentages)
    Boolean,   // 0/1 INTEGER / boolean, never NULL
    DateTime,  // 'YYYY-MM-DD HH:MM:SS' TEXT / timestamp
    Text,      // TEXT COLLATE NOCASE / citext, length checked by the data layer
    Bytes,     // BLOB / bytea
};

// Money for currency; Decimal8 for every other non-whole number; and so on.
// Unknown codes give nullopt: a caller must not guess.
std::optional<StorageKind> StorageOf(int typeCode);

struct ColumnDef {
    QString name;
    int type = adInteger;
    int size = 0;               // text: maximum length; 0 = unlimited (memo)
    bool nullable = true;       // yes/no columns are never NULL whatever this says
    bool autoIncrement = false;
    Value defaultValue;         // Empty = no default
    QString description;
};

struct IndexDef {
    QString name;
    QStringList columns;
    bool primary = false;
    bool unique = false;
};

struct RelationDef {
    QString name;
    QString table;               // the table holding the foreign key
    QStringList columns;
    QString relatedTable;        // the referenced table
    QStringList relatedColumns;
    bool cascadeUpdate = false;
    bool cascadeDelete = false;
};

// A stored query. Its text is written in the portable form the dialect
// understands (see the dialect), so one definition serves both engines.
struct ViewDef {
    QString name;
    QString sql;
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    std::vector<IndexDef> indexes;
    // Work tables for prints and runs: per-session on SQLite, UNLOGGED on PostgreSQL.
    bool workTable = false;

    // Case-insensitive lookup; nullptr when the table has no such column.
    const ColumnDef* column(const QString& name) const;
};

class SchemaCatalogue {
public:
    std::vector<TableDef> tables;
    std::vector<RelationDef> relations;
    std::vector<ViewDef> views;
    int version = 0;  // schema version a database created from it records

    // Case-insensitive lookups; nullptr when absent.
    const TableDef* table(const QString& name) const;
    const ViewDef* view(const QString& name) const;
    // The column of a table, nullptr when either is unknown.
    const ColumnDef* column(const QString& table, const QString& column) const;
};

}  // namespace velmarp::db
