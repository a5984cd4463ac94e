/*
 * Reads the structure of an existing database into the same index and relation types the catalogue
 * uses, so that the two can be compared. DescribeDatabase lists the tables and calls DescribeTable
 * on each, which hands over to the SQLite or PostgreSQL reader and then sorts the result. Both
 * readers fill the columns first, then apply the text lengths found in CHECK constraints, then
 * gather indexes and foreign keys from rows that carry one column each. ExpectedEngineType gives
 * the type word that a catalogue column should show in such a description.
 */
#include "db/schema/LiveSchema.h"

#include <QRegularExpression>
#include <algorithm>

#include "db/DbError.h"
#include "db/Recordset.h"

namespace velmarp::db {

namespace {

// Answers the first match, or nullptr. The pointer leads into the vector, so it holds only as long
// as the vector is neither changed nor destroyed.
template <class T>
const T* findNamed(const std::vector<T>& items, const QString& name) {
    for (const T& item : items)
        if (SameName(item.name, name)) return &item;
    return nullptr;
}

// Collects the first field of every row as text, in query order; no rows give an empty list.
QStringList firstColumn(Connection& c, const QString& sql, const std::vector<Value>& params = {}) {
    QStringList names;
    Recordset rs = c.query(sql, params);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) names << rs.value(0).toText();
    return names;
}

// The logical index name: the table prefix the DDL writer adds is taken off.
QString logicalIndexName(const QString& table, const QString& physical) {
    // TbClient_RagSoc on table TbClient gives RagSoc. Case is ignored because PostgreSQL holds the
    // name in lower case while the table name may come in the caller's spelling. An index without
    // the prefix keeps its full name.
    const QString prefix = table + '_';
    if (physical.startsWith(prefix, Qt::CaseInsensitive)) return physical.mid(prefix.size());
    return physical;
}

// Text lengths live in CHECK constraints written by the DDL writer:
// SQLite "CHECK (length(col) <= n)", PostgreSQL "CHECK ((char_length((col)::text) <= n))";
// a name with blanks or other characters is quoted.
void applyLengthChecks(LiveTableInfo& table, const QString& definitions) {
    // Group 1 is a quoted name, group 2 a plain one, group 3 the length. The optional brackets and
    // ::text let one pattern read both engines: length(RagSoc) <= 60 and
    // char_length((ragsoc)::text) <= 60 both give 60.
    static const QRegularExpression re(
        QStringLiteral(R"re((?:char_)?length\(\(*(?:"((?:[^"]|"")+)"|(\w+))\)*(?:::text)?\)\s*<=\s*(\d+))re"),
        QRegularExpression::CaseInsensitiveOption);
    // The columns must already be in the table, as sizes are set on existing entries; a name that
    // matches none is passed over, and a column without a check keeps its initial size.
    for (auto it = re.globalMatch(definitions); it.hasNext();) {
        const auto m = it.next();
        // Inside a quoted name a double quote is written twice, so it is halved before comparing.
        const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        for (LiveColumnInfo& c : table.columns)
            if (SameName(c.name, name)) c.size = m.captured(3).toInt();
    }
}

// Puts the primary key first and the rest in name order regardless of case, so the result does not
// depend on the order in which the engine lists them.
void sortDescription(LiveTableInfo& t) {
    std::stable_sort(t.indexes.begin(), t.indexes.end(), [](const IndexDef& a, const IndexDef& b) {
        if (a.primary != b.primary) return a.primary;
        return a.name.toLower() < b.name.toLower();
    });
    std::sort(t.foreignKeys.begin(), t.foreignKeys.end(), [](const RelationDef& a, const RelationDef& b) {
        return a.name.toLower() < b.name.toLower();
    });
}

// --- SQLite ---

QString sqliteTableSql(Connection& c, const QString& table) {
    // An unqualified sqlite_master is that of the main database, so tables of attached databases
    // are not found here.
    Recordset rs = c.query(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? "
                                          "COLLATE NOCASE"),
                           {Value(table)});
    if (rs.isEmpty()) throw DbError(ErrTableMissing, QStringLiteral("Tabella %1 inesistente").arg(table));
    return rs.value(0).toText();
}

void describeSqlite(Connection& c, LiveTableInfo& t) {
    const QString createSql = sqliteTableSql(c, t.name);
    const bool hasAutoIncrement = createSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    IndexDef primary;
    primary.primary = primary.unique = true;
    std::vector<std::pair<int, QString>> primaryColumns;
    Recordset cols = c.query(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk "
                                            "FROM pragma_table_info(?) ORDER BY cid"),
                             {Value(t.name)});
    for (cols.moveFirst(); !cols.eof(); cols.moveNext()) {
        LiveColumnInfo col;
        col.name = cols.value(0).toText();
        col.engineType = cols.value(1).toText().toUpper();
        const int pk = int(cols.value(4).toInt());
        // Key columns count as not nullable even when they were declared without NOT NULL.
        col.nullable = cols.value(2).toInt() == 0 && pk == 0;
        col.defaultSql = cols.value(3).isNull() ? QString() : cols.value(3).toText();
        col.autoIncrement = hasAutoIncrement && pk == 1 && col.engineType == QLatin1String("INTEGER");
        if (pk > 0) primaryColumns.emplace_back(pk, col.name);
        t.columns.push_back(col);
    }
    std::sort(primaryColumns.begin(), primaryColumns.end());
    for (const auto& [order, name] : primaryColumns) primary.columns << name;
    // Added without a name, as in the PostgreSQL reader; a table with no key gets no entry.
    if (!primary.columns.isEmpty()) t.indexes.push_back(primary);
    applyLengthChecks(t, createSql);

    // Origin 'c' keeps the indexes made by CREATE INDEX and leaves out those SQLite makes by
    // itself for PRIMARY KEY and UNIQUE clauses.
    Recordset list = c.query(QStringLiteral("SELECT name, \"unique\" FROM pragma_index_list(?) WHERE origin = 'c'"),
                             {Value(t.name)});
    for (list.moveFirst(); !list.eof(); list.moveNext()) {
        IndexDef index;
        const QString physical = list.value(0).toText();
        index.name = logicalIndexName(t.name, physical);
        index.unique = list.value(1).toInt() != 0;
        // This lookup needs the physical name, not the shortened one; seqno order is the order of
        // the columns in the index.
        index.columns = firstColumn(c, QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"),
                                    {Value(physical)});
        t.indexes.push_back(index);
    }

    // Constraint names are only in the CREATE text; the pragma gives the rest.
    static const QRegularExpression named(
        QStringLiteral(R"re(CONSTRAINT\s+"?(\w+)"?\s+FOREIGN\s+KEY\s*\(([^)]*)\))re"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<std::pair<QString, QStringList>> names;
    for (auto it = named.globalMatch(createSql); it.hasNext();) {
        const auto m = it.next();
        QStringList columns;
        for (const QString& part : m.captured(2).split(','))
            columns << part.trimmed().remove('"');
        names.emplace_back(m.captured(1), columns);
    }
    Recordset fks = c.query(QStringLiteral("SELECT id, \"table\", \"from\", \"to\", on_update, on_delete "
                                           "FROM pragma_foreign_key_list(?) ORDER BY id, seq"),
                            {Value(t.name)});
    // Ids start at 0, so -1 makes the first row open a relation, and back() below always has an
    // entry. The rows of a multi-column key share an id and must stay together, hence the ordering
    // by id and seq.
    int currentId = -1;
    for (fks.moveFirst(); !fks.eof(); fks.moveNext()) {
        const int id = int(fks.value(0).toInt());
        if (id != currentId) {
            currentId = id;
            RelationDef r;
            r.table = t.name;
            r.relatedTable = fks.value(1).toText();
            // Any action other than CASCADE reads as no cascade.
            r.cascadeUpdate = fks.value(4).toText() == QLatin1String("CASCADE");
            r.cascadeDelete = fks.value(5).toText() == QLatin1String("CASCADE");
            t.foreignKeys.push_back(r);
        }
        t.foreignKeys.back().columns << fks.value(2).toText();
        t.foreignKeys.back().relatedColumns << fks.value(3).toText();
    }
    for (RelationDef& r : t.foreignKeys) {
        for (const auto& [name, columns] : names)
            if (SameNames(columns, r.columns)) r.name = name;
        // A key with no name in the text gets one made from table and columns, such as
        // BancheCli_CodCli, so that sorting and lookup by name still work.
        if (r.name.isEmpty()) r.name = QStringLiteral("%1_%2").arg(t.name, r.columns.join('_'));
    }
}

// --- PostgreSQL ---

void describePostgres(Connection& c, LiveTableInfo& t) {
    // An extension type such as citext is reported as USER-DEFINED, so its real name is taken from
    // udt_name. The table name is lowered because the DDL writer creates PostgreSQL objects in
    // lower case.
    Recordset cols = c.query(
        QStringLiteral("SELECT column_name, CASE WHEN data_type = 'USER-DEFINED' THEN udt_name::text "
                       "ELSE data_type::text END, is_nullable = 'YES', column_default, is_identity = 'YES' "
                       "FROM information_schema.columns WHERE table_schema = current_schema() "
                       "AND table_name = lower(?) ORDER BY ordinal_position"),
        {Value(t.name)});
    // No columns is taken to mean no such table; the queries below would merely come back empty.
    if (cols.isEmpty()) throw DbError(ErrTableMissing, QStringLiteral("Tabella %1 inesistente").arg(t.name));
    for (cols.moveFirst(); !cols.eof(); cols.moveNext()) {
        LiveColumnInfo col;
        col.name = cols.value(0).toText();
        col.engineType = cols.value(1).toText();
        col.nullable = cols.value(2).toBool();
        col.defaultSql = cols.value(3).isNull() ? QString() : cols.value(3).toText();
        col.autoIncrement = cols.value(4).toBool();
        t.columns.push_back(col);
    }
    // All check definitions are joined into one text, as the pattern search picks the length
    // checks out and skips the others.
    const QString checks =
        firstColumn(c, QStringLiteral("SELECT pg_get_constraintdef(k.oid) FROM pg_constraint k "
                                      "JOIN pg_class r ON r.oid = k.conrelid "
                                      "WHERE k.contype = 'c' AND r.relnamespace = current_schema()::text::regnamespace "
                                      "AND r.relname = lower(?)"),
                    {Value(t.name)})
            .join('\n');
    applyLengthChecks(t, checks);

    // Unnesting indkey gives one row per index column, and its ordinality keeps their order within
    // the index. An expression in an index has attribute number 0 and no row in pg_attribute, so
    // it does not appear.
    Recordset idx = c.query(
        QStringLiteral("SELECT i.relname::text, x.indisprimary, x.indisunique, a.attname::text "
                       "FROM pg_index x JOIN pg_class r ON r.oid = x.indrelid "
                       "JOIN pg_class i ON i.oid = x.indexrelid "
                       "CROSS JOIN LATERAL unnest(x.indkey) WITH ORDINALITY AS k(attnum, ord) "
                       "JOIN pg_attribute a ON a.attrelid = r.oid AND a.attnum = k.attnum "
                       "WHERE r.relnamespace = current_schema()::text::regnamespace AND r.relname = lower(?) "
                       "ORDER BY i.relname, k.ord"),
        {Value(t.name)});
    QString current;
    for (idx.moveFirst(); !idx.eof(); idx.moveNext()) {
        const QString physical = idx.value(0).toText();
        // The rows are sorted by index name, so a change of name starts the next index and the
        // rows between add columns to it.
        if (physical != current) {
            current = physical;
            IndexDef index;
            index.primary = idx.value(1).toBool();
            index.unique = idx.value(2).toBool();
            // The primary key stays unnamed, so its constraint name never enters a comparison.
            if (!index.primary) index.name = logicalIndexName(t.name, physical);
            t.indexes.push_back(index);
        }
        t.indexes.back().columns << idx.value(3).toText();
    }

    // conkey and confkey are unnested side by side, so each row pairs a column with the one it
    // refers to, in key order. The action code 'c' stands for cascade.
    Recordset fks = c.query(
        QStringLiteral("SELECT k.conname::text, f.relname::text, k.confupdtype = 'c', k.confdeltype = 'c', "
                       "a.attname::text, b.attname::text "
                       "FROM pg_constraint k JOIN pg_class r ON r.oid = k.conrelid "
                       "JOIN pg_class f ON f.oid = k.confrelid "
                       "CROSS JOIN LATERAL unnest(k.conkey, k.confkey) WITH ORDINALITY AS p(col, fcol, ord) "
                       "JOIN pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = p.col "
                       "JOIN pg_attribute b ON b.attrelid = k.confrelid AND b.attnum = p.fcol "
                       "WHERE k.contype = 'f' AND r.relnamespace = current_schema()::text::regnamespace "
                       "AND r.relname = lower(?) ORDER BY k.conname, p.ord"),
        {Value(t.name)});
    // Cleared because a foreign key may bear the same name as the last index read; its first row
    // would then open no relation and back() would be called on an empty list.
    current.clear();
    for (fks.moveFirst(); !fks.eof(); fks.moveNext()) {
        const QString name = fks.value(0).toText();
        if (name != current) {
            current = name;
            RelationDef r;
            r.name = name;
            r.table = t.name;
            r.relatedTable = fks.value(1).toText();
            r.cascadeUpdate = fks.value(2).toBool();
            r.cascadeDelete = fks.value(3).toBool();
            t.foreignKeys.push_back(r);
        }
        t.foreignKeys.back().columns << fks.value(4).toText();
        t.foreignKeys.back().relatedColumns << fks.value(5).toText();
    }
}

}  // namespace

const LiveColumnInfo* LiveTableInfo::column(const QString& name) const { return findNamed(columns, name); }

const IndexDef* LiveTableInfo::primaryKey() const {
    for (const IndexDef& i : indexes)
        if (i.primary) return &i;
    return nullptr;
}

// Primary keys are skipped, as they carry no name here; primaryKey() finds them.
const IndexDef* LiveTableInfo::index(const QString& name) const {
    for (const IndexDef& i : indexes)
        if (!i.primary && SameName(i.name, name)) return &i;
    return nullptr;
}

const RelationDef* LiveTableInfo::foreignKey(const QString& name) const { return findNamed(foreignKeys, name); }

const LiveTableInfo* LiveSchema::table(const QString& name) const { return findNamed(tables, name); }

bool LiveSchema::hasView(const QString& name) const {
    for (const QString& v : views)
        if (SameName(v, name)) return true;
    return false;
}

// On SQLite this covers the main database, so a session's attached work tables are not listed; on
// PostgreSQL the shared work tables are ordinary tables of the schema and do appear. The
// underscore is escaped because LIKE would otherwise match any character there and also hide a
// table called sqlitex.
QStringList LiveTableNames(Connection& c) {
    if (c.engine() == Engine::SQLite)
        return firstColumn(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                             "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY lower(name)"));
    return firstColumn(c, QStringLiteral("SELECT table_name::text FROM information_schema.tables "
                                         "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE' "
                                         "ORDER BY table_name"));
}

QStringList LiveViewNames(Connection& c) {
    if (c.engine() == Engine::SQLite)
        return firstColumn(c, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY lower(name)"));
    return firstColumn(c, QStringLiteral("SELECT table_name::text FROM information_schema.views "
                                         "WHERE table_schema = current_schema() ORDER BY table_name"));
}

// The name is kept as the caller spelled it, not as the engine stores it. A table that does not
// exist throws ErrTableMissing from either reader.
LiveTableInfo DescribeTable(Connection& c, const QString& table) {
    LiveTableInfo t;
    t.name = table;
    if (c.engine() == Engine::SQLite) describeSqlite(c, t);
    else describePostgres(c, t);
    sortDescription(t);
    return t;
}

// Runs several queries for every table and is a snapshot: after a schema change it must be called
// again, as AddMissingObjects does.
LiveSchema DescribeDatabase(Connection& c) {
    LiveSchema s;
    for (const QString& name : LiveTableNames(c)) s.tables.push_back(DescribeTable(c, name));
    s.views = LiveViewNames(c);
    return s;
}

// The words must match what the readers put in engineType: upper case for SQLite, the
// information_schema spelling for PostgreSQL. A type with no storage gives an empty string.
QString ExpectedEngineType(const ColumnDef& column, Engine engine) {
    const auto storage = StorageOf(column.type);
    if (!storage) return QString();
    if (engine == Engine::SQLite) {
        switch (*storage) {
        case StorageKind::DateTime: case StorageKind::Text: return QStringLiteral("TEXT");
        case StorageKind::Bytes: return QStringLiteral("BLOB");
        // Whole numbers, amounts, 8-decimal numbers and yes/no share INTEGER, so a change among
        // them does not show in the type word.
        default: return QStringLiteral("INTEGER");
        }
    }
    switch (*storage) {
    case StorageKind::Integer:
        // Just adBigInt needs 64 bits; the smaller whole-number types all use the 32-bit integer.
        return column.type == adBigInt ? QStringLiteral("bigint") : QStringLiteral("integer");
    case StorageKind::Money: case StorageKind::Decimal8: return QStringLiteral("bigint");
    case StorageKind::Boolean: return QStringLiteral("boolean");
    case StorageKind::DateTime: return QStringLiteral("timestamp without time zone");
    case StorageKind::Text: return QStringLiteral("citext");
    case StorageKind::Bytes: return QStringLiteral("bytea");
    }
    return QString();
}

}  // namespace velmarp::db
