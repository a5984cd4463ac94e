/*
 * Runs structural changes inside a transaction and swaps a SQLite table for a rebuilt copy.
 * RunSchemaChange prepares foreign key enforcement, opens the transaction and calls the change;
 * RebuildSqliteTable is meant to be called from within that change. The rebuild first reads all
 * that hangs on the old table, then creates, copies, drops and renames, and finally puts indexes,
 * triggers and sequence back. Its closing foreign key check throws on a violation, which keeps the
 * transaction from committing.
 */
#include "db/schema/SchemaChange.h"

#include "db/DbError.h"
#include "db/Recordset.h"
#include "db/Transaction.h"
#include "db/schema/Names.h"

namespace velmarp::db {

namespace {

bool foreignKeysEnforced(Connection& c) {
    return c.query(QStringLiteral("PRAGMA foreign_keys")).value(0).toInt() != 0;
}

// The other tables whose foreign keys name this one.
QStringList referringTables(Connection& c, const QString& table) {
    QStringList names;
    Recordset rs = c.query(
        QStringLiteral("SELECT DISTINCT m.name FROM sqlite_master m JOIN pragma_foreign_key_list(m.name) f "
                       "WHERE m.type = 'table' AND f.\"table\" = ? COLLATE NOCASE AND m.name <> ? COLLATE NOCASE"),
        {Value(table), Value(table)});
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) names << rs.value(0).toText();
    return names;
}

}  // namespace

QStringList SqliteForeignKeyViolations(Connection& c, const QString& table) {
    const QString sql = table.isEmpty()
                            ? QStringLiteral("PRAGMA foreign_key_check")
                            : QStringLiteral("PRAGMA foreign_key_check(%1)").arg(c.dialect().identifier(table));
    QStringList found;
    Recordset rs = c.query(sql);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        found << QStringLiteral("%1 -> %2").arg(rs.value(0).toText(), rs.value(2).toText());
    return found;
}

void RunSchemaChange(Connection& c, const std::function<void()>& change) {
    const bool switchKeys = c.engine() == Engine::SQLite && !c.inTransaction();
    if (switchKeys) c.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    try {
        Transaction tx = c.transaction();
        change();
        tx.commit();
    } catch (...) {
        if (switchKeys) c.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        throw;
    }
    if (switchKeys) c.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
}

SqliteTableText ReadSqliteTableText(Connection& c, const QString& table) {
    Recordset rs = c.query(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                           {Value(table)});
    if (rs.isEmpty()) throw DbError(ErrTableMissing, QStringLiteral("Tabella %1 inesistente").arg(table));
    return SqliteTableText::parse(rs.value(0).toText());
}

void RebuildSqliteTable(Connection& c, const QString& table, const SqliteTableText& newText,
                        const std::vector<std::pair<QString, QString>>& copy) {
    const Dialect& d = c.dialect();
    const QStringList referring = referringTables(c, table);
    // With enforcement on, DROP TABLE first deletes the rows implicitly, which would cascade into
    // the referring tables or be refused. The test comes before any write.
    if (foreignKeysEnforced(c) && !referring.isEmpty())
        throw DbError(ErrTableLocked,
                      QStringLiteral("La tabella %1 è collegata ad altre tabelle: la modifica va eseguita "
                                     "fuori da una transazione")
                          .arg(table));
    const SqliteTableText oldText = ReadSqliteTableText(c, table);

    std::vector<std::pair<QString, QString>> columns = copy;
    // An empty list means "copy what both have". From old columns A, B to new columns A, C only A
    // is copied, and C takes its default.
    if (columns.empty()) {
        for (const QString& item : newText.items) {
            const QString name = SqliteTableText::columnName(item);
            if (!name.isEmpty() && oldText.columnItem(name) >= 0) columns.emplace_back(name, d.identifier(name));
        }
    }
    QStringList targets, sources;
    // Targets are quoted as names, but sources enter the SELECT as SQL expressions, so a
    // conversion can be passed there.
    for (const auto& [target, source] : columns) {
        targets << d.identifier(target);
        sources << source;
    }

    // Read before the drop, which removes these entries too. Indexes that SQLite makes itself for
    // key and UNIQUE constraints have a NULL sql and return with the new table's text.
    QStringList recreate;
    Recordset objects = c.query(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? COLLATE NOCASE "
                                               "AND type IN ('index', 'trigger') AND sql IS NOT NULL"),
                                {Value(table)});
    for (objects.moveFirst(); !objects.eof(); objects.moveNext()) recreate << objects.value(0).toText();

    Value sequence;
    // The sequence table exists only once some AUTOINCREMENT table has been created, and querying
    // it earlier would fail.
    if (!c.query(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'sqlite_sequence'")).isEmpty()) {
        Recordset seq = c.query(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"),
                                {Value(table)});
        if (!seq.isEmpty()) sequence = seq.value(0);
    }

    const QString name = d.identifier(table);
    const QString work = d.identifier(table + QStringLiteral("__rebuild"));
    c.execute(newText.toSql(work));
    if (!targets.isEmpty())
        c.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                      .arg(work, targets.join(", "), sources.join(", "), name));
    c.execute(QStringLiteral("DROP TABLE %1").arg(name));
    // Legacy renaming leaves views and other tables' references alone: they
    // name the table, which is there again once renamed.
    c.execute(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    // The setting belongs to the connection, not the transaction, so a rollback would not reset
    // it; both paths switch it off.
    try {
        c.execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(work, name));
    } catch (...) {
        c.execute(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        throw;
    }
    c.execute(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
    // The copy alone would restart from the highest surviving number. If the old sequence stood at
    // 120 and the last row is 100, the next number would be 101; restoring 120 makes it 121.
    if (!sequence.isEmpty()) {
        c.execute(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"), {Value(table)});
        c.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), {Value(table), sequence});
    }
    // Run after the copy so that triggers do not fire for the copied rows, and after the rename
    // because the texts name the final table.
    for (const QString& sql : recreate) c.execute(sql);
    // Both directions matter: this table's rows may have lost a parent, and the referring rows may
    // have lost theirs here.
    QStringList broken = SqliteForeignKeyViolations(c, table);
    for (const QString& child : referring) broken << SqliteForeignKeyViolations(c, child);
    if (!broken.isEmpty())
        throw DbError(ErrRelatedRecordRequired,
                      QStringLiteral("La modifica della tabella %1 viola le relazioni: %2").arg(table, broken.join(", ")));
}

}  // namespace velmarp::db
