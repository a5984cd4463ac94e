#pragma once
// The CREATE TABLE text SQLite keeps for a table, split into its items
// (column definitions and table constraints) so that a rebuild can change
// one item and keep every other exactly as it was written.

#include <QString>
#include <vector>

namespace velmarp::db {

class SqliteTableText {
public:
    // Throws DbError when the text is not a CREATE TABLE statement.
    static SqliteTableText parse(const QString& createSql);

    // The statement again, under another name when given.
    QString toSql(const QString& tableName) const;

    std::vector<QString> items;  // as written, without the separating commas

    // The item defining a column, -1 when none.
    int columnItem(const QString& column) const;
    static bool isConstraint(const QString& item);
    // The name after CONSTRAINT, empty when the item has none.
    static QString constraintName(const QString& item);
    static bool isForeignKey(const QString& item);
    static bool isPrimaryKey(const QString& item);  // a table-level PRIMARY KEY (...)
    // The column an item defines (unquoted); empty for a constraint.
    static QString columnName(const QString& item);

private:
    QString options_;  // what follows the closing parenthesis ("STRICT")
};

}  // namespace velmarp::db
