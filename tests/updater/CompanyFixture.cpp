/*
 * Builds company databases with predictable contents and reduces their structure and rows to lists
 * of text that tests compare around an upgrade. CreateWithRows inserts one row per filled table,
 * related tables first; MissingFilledRows later searches for the same values, which works because
 * both take them from filler and pick tables with filledHere. SchemaLines, TableChecksums and
 * VersionRows only read, while RefuseRows plants a trigger that makes chosen inserts fail.
 */
#include <map>

#include "CompanyFixture.h"

#include <QCryptographicHash>
#include <map>
#include <set>

#include "db/Recordset.h"
#include "db/schema/CatalogueText.h"
#include "db/schema/DatabaseCreation.h"
#include "db/schema/LiveSchema.h"
#include "db/schema/SchemaVersion.h"
#include "support/DbTestSupport.h"

namespace velmarp::test {

namespace {

// The value depends on the storage kind alone, so a foreign key matches the key it refers to when
// both are of one kind. A type without a known storage kind is filled as bytes.
Value filler(const db::ColumnDef& column) {
    switch (db::StorageOf(column.type).value_or(db::StorageKind::Bytes)) {
    case db::StorageKind::Integer: return Value(1);
    case db::StorageKind::Money: return Value(Money::fromInt(1));
    case db::StorageKind::Decimal8: return Value(Decimal8::fromInt(1));
    case db::StorageKind::Boolean: return Value(true);
    case db::StorageKind::DateTime: return Value(QDateTime(QDate(2020, 1, 2), QTime(0, 0)));
    case db::StorageKind::Text: return Value("A");
    case db::StorageKind::Bytes: return Value(QByteArray("x"));
    }
    return Value::null();
}

// Passes over the catalogue again and again, adding the tables whose related tables are already
// placed: with B related to A and listed first, pass one adds A and pass two B. A table related to
// itself does not wait for itself. The relations must form no cycle between tables and must name
// tables of the catalogue, since the loop ends only when every table is placed. The pointers are
// into the catalogue, which must outlive them.
std::vector<const db::TableDef*> parentsFirst(const db::SchemaCatalogue& catalogue) {
    std::vector<const db::TableDef*> order;
    std::set<QString> done;
    while (order.size() < catalogue.tables.size()) {
        for (const db::TableDef& t : catalogue.tables) {
            if (done.count(t.name.toLower())) continue;
            bool ready = true;
            for (const db::RelationDef& r : catalogue.relations)
                if (db::SameName(r.table, t.name) && !db::SameName(r.relatedTable, t.name))
                    ready = ready && done.count(r.relatedTable.toLower());
            if (!ready) continue;
            order.push_back(&t);
            done.insert(t.name.toLower());
        }
    }
    return order;
}

bool filledHere(const db::TableDef& t, db::Engine engine) { return !t.workTable && t.name != db::SchemaVersionTable().name; }

}  // namespace

const db::SchemaCatalogue& Version1CompanyCatalogue() {
    // Loaded on first use and kept for the rest of the run, so the reference handed out stays
    // valid.
    static const db::SchemaCatalogue catalogue = [] {
        db::SchemaCatalogue c = db::LoadCatalogueFolder(QStringLiteral(VELMARP_TESTS_DIR "/fixtures/schema/v1/company"));
        c.tables.push_back(db::SchemaVersionTable());
        c.version = 1;
        return c;
    }();
    return catalogue;
}

CompanyDatabase::CompanyDatabase(db::Engine engine) {
    if (engine == db::Engine::SQLite) {
        settings_.path = dir_.filePath(QStringLiteral("azienda.db"));
        settings_.createIfMissing = true;
        // The returned connection is dropped at once: opening it serves to create the file. With
        // the flag off again, later opens through these settings do not ask for a missing file to
        // be created.
        db::OpenConnection(settings_);
        settings_.createIfMissing = false;
        return;
    }
    settings_ = CreatePostgresTestDatabase();
}

// An SQLite file goes with its temporary folder, dir_, which is destroyed after this body has run.
CompanyDatabase::~CompanyDatabase() { DropPostgresTestDatabase(settings_); }

std::unique_ptr<db::Connection> CompanyDatabase::open() const { return db::OpenConnection(settings_); }

void CreateWithRows(db::Connection& c, const db::SchemaCatalogue& catalogue) {
    db::CreateDatabase(c, catalogue);
    db::Transaction tx = c.transaction();
    for (const db::TableDef* t : parentsFirst(catalogue)) {
        if (!filledHere(*t, c.engine())) continue;
        QStringList names, marks;
        std::vector<Value> values;
        for (const db::ColumnDef& column : t->columns) {
            // The engine numbers these columns itself, so MissingFilledRows leaves them out too.
            if (column.autoIncrement) continue;
            names << c.dialect().identifier(column.name);
            marks << QStringLiteral("?");
            values.push_back(filler(column));
        }
        c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(c.dialect().identifier(t->name), names.join(','), marks.join(',')),
                  values);
    }
    tx.commit();
}

// Columns of older versions that a later migration step renamed, by table.
QString CurrentColumnName(const QString& table, const QString& column) {
    // The keys must be in lower case, because the lookup lowers both names before it searches.
    static const std::map<std::pair<QString, QString>, QString> renamed = {
        {{QStringLiteral("movimenticontabili"), QStringLiteral("movriga")}, QStringLiteral("MOVProgressivo")},
        {{QStringLiteral("movcodetconti"), QStringLiteral("dtcriga")}, QStringLiteral("DTCProg")},
    };
    const auto it = renamed.find({table.toLower(), column.toLower()});
    return it == renamed.end() ? column : it->second;
}

QStringList MissingFilledRows(db::Connection& c, const db::SchemaCatalogue& catalogue) {
    QStringList missing;
    for (const db::TableDef& t : catalogue.tables) {
        if (!filledHere(t, c.engine())) continue;
        QStringList conditions;
        std::vector<Value> values;
        for (const db::ColumnDef& column : t.columns) {
            if (column.autoIncrement) continue;
            conditions << c.dialect().identifier(CurrentColumnName(t.name, column.name)) + QStringLiteral(" = ?");
            values.push_back(filler(column));
        }
        // Exactly one match is wanted: a row with one changed column counts 0, a duplicated row 2,
        // and both report the table.
        if (c.query(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                        .arg(c.dialect().identifier(t.name), conditions.join(QStringLiteral(" AND "))),
                    values)
                .value(0)
                .toInt() != 1)
            missing << t.name;
    }
    return missing;
}

QStringList SchemaLines(db::Connection& c) {
    QStringList out;
    const db::LiveSchema s = db::DescribeDatabase(c);
    for (const db::LiveTableInfo& t : s.tables) {
        const QString table = t.name.toLower();
        // The default comes last because its text is free: a %1 inside it would be replaced by an
        // arg call that followed.
        for (const db::LiveColumnInfo& col : t.columns)
            out << QStringLiteral("%1.%2 %3 size=%4 null=%5 auto=%6 default=%7")
                       .arg(table, col.name.toLower(), col.engineType)
                       .arg(col.size)
                       .arg(col.nullable)
                       .arg(col.autoIncrement)
                       .arg(col.defaultSql);
        for (const db::IndexDef& i : t.indexes)
            out << QStringLiteral("%1 index %2 primary=%3 unique=%4 (%5)")
                       .arg(table, i.name.toLower())
                       .arg(i.primary)
                       .arg(i.unique)
                       .arg(i.columns.join(',').toLower());
        for (const db::RelationDef& r : t.foreignKeys)
            out << QStringLiteral("%1 fk %2 (%3) -> %4 (%5) upd=%6 del=%7")
                       .arg(table, r.name.toLower(), r.columns.join(',').toLower(), r.relatedTable.toLower(),
                            r.relatedColumns.join(',').toLower())
                       .arg(r.cascadeUpdate)
                       .arg(r.cascadeDelete);
    }
    for (const QString& v : s.views) out << "view " + v.toLower();
    out.sort();
    return out;
}

QStringList TableChecksums(db::Connection& c) {
    QStringList out;
    for (const QString& table : db::LiveTableNames(c)) {
        QStringList rows;
        c.forEachRow(QStringLiteral("SELECT * FROM %1").arg(c.dialect().identifier(table)), {},
                     [&](const db::RowView& row) {
                         QStringList values;
                         for (int i = 0; i < row.fieldCount(); ++i)
                             values << (row.isNull(i) ? QStringLiteral("<null>") : row.value(i).toText());
                         // The separator keeps the field borders in the hash: without it "ab", "c"
                         // and "a", "bc" would both join to "abc".
                         rows << values.join(QChar(0x1f));
                         return true;
                     });
        // A SELECT without ORDER BY promises no order, so the rows are sorted to make the hash
        // depend on their content. The order of the columns still counts.
        rows.sort();
        out << table.toLower() + QStringLiteral(": ") +
                   QString::fromLatin1(QCryptographicHash::hash(rows.join('\n').toUtf8(), QCryptographicHash::Sha1).toHex());
    }
    return out;
}

// Names and value go into the SQL as they stand, since a trigger definition takes no bound
// parameters; the value must hold no single quote. The trigger's name is fixed, so a database
// takes one such refusal per engine's naming rules at most on the same table. Updates are not
// refused.
void RefuseRows(db::Connection& c, const QString& table, const QString& column, const QString& value) {
    if (c.engine() == db::Engine::SQLite) {
        c.execute(QStringLiteral("CREATE TRIGGER guasto BEFORE INSERT ON %1 WHEN NEW.%2 = '%3' "
                                 "BEGIN SELECT RAISE(ABORT, 'guasto simulato'); END")
                      .arg(table, column, value));
        return;
    }
    // PostgreSQL triggers run a function, which must exist before the trigger. RETURN NEW lets the
    // other rows through; a null there would drop them silently.
    c.execute(QStringLiteral("CREATE FUNCTION guasto() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                             "IF NEW.%1 = '%2' THEN RAISE EXCEPTION 'guasto simulato'; END IF; RETURN NEW; END $$")
                  .arg(column.toLower(), value));
    c.execute(QStringLiteral("CREATE TRIGGER guasto BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION guasto()")
                  .arg(table.toLower()));
}

QStringList VersionRows(db::Connection& c) {
    QStringList out{QStringLiteral("schema %1").arg(db::ReadSchemaVersion(c))};
    // Desc is an SQL keyword, so the dialect has to quote it. Only Cod reaches the output: a
    // company at version 1 without such rows gives the single line "schema 1".
    db::Recordset rs = c.query(QStringLiteral("SELECT Cod, %1 FROM Tabelle WHERE Cat = 'UPD' ORDER BY Cod")
                                   .arg(c.dialect().identifier(QStringLiteral("Desc"))));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) out << QStringLiteral("UPD ") + rs.value(0).toText();
    return out;
}

}  // namespace velmarp::test
