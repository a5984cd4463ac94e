/*
 * Copies an old archive into the target database within one outer transaction. For each table
 * known to the catalogue it matches columns by name, prepares one INSERT and runs each row through
 * fit(), which adapts a value to its column or flags it. Values and rows that do not fit go into
 * the report and the copy continues. Signs of damage in the source are treated differently: they
 * throw before the outer commit, so no partial import is confirmed.
 */
#include "companies/import/ArchiveConversion.h"

#include "companies/CompanyDataCopy.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/TypedValue.h"
#include "db/schema/SchemaVersion.h"

namespace velmarp {

namespace {

// Ties a position in the source row to the column it is written to. The targets, the column names
// of the INSERT and the bound values must stay in the same order, since only position links them.
struct Target {
    int sourceIndex;  // -1: a column the archive lacks
    const db::ColumnDef* column;
    db::StorageKind storage;
};

// Key columns older versions did not always fill: an empty value takes the
// default, and the report says how many rows took it.
struct KeyDefault {
    const char* table;
    const char* column;
    const char* value;
    const char* note;  // "<table>: " + rows + note
};
// keyDefaultOf returns the first match, so a table can have one entry here. The note starts with a
// space because it is joined directly to the row count, as in "12 righe...".
const KeyDefault kKeyDefaults[] = {
    {"Destinazioni", "TipoAnag", "C", " righe senza tipo anagrafica importate come clienti"},
};

const KeyDefault* keyDefaultOf(const QString& table) {
    for (const KeyDefault& k : kKeyDefaults)
        if (table.compare(QLatin1String(k.table), Qt::CaseInsensitive) == 0) return &k;
    return nullptr;
}

// The value as the column holds it; Null (false for a yes/no) with a flag when it does not fit.
Value fit(const Value& v, const Target& t, const QString& table, int row, const PathMappings& mappings,
          std::vector<FlaggedValue>& flagged) {
    Value empty = Value::null();
    if (t.storage == db::StorageKind::Boolean) empty = Value(false);
    // An empty input is not flagged, because no content is lost.
    if (v.isNull() || v.isEmpty()) return empty;
    try {
        Value out = db::ConvertForStorage(v, t.storage, t.column->type);
        if (t.storage == db::StorageKind::Text && !out.isNull()) {
            // The path is mapped before the length is checked, since the mapped text is what gets
            // stored: a path of 60 characters that maps to 48 fits a column of 50.
            const QString text = MapWindowsPath(out.toText(), mappings);
            // A text that is too long is dropped whole, not cut: 51 characters in a column of 50
            // give Null and a flag. A size of 0 means no limit.
            if (t.column->size > 0 && text.size() > t.column->size) {
                flagged.push_back({table, t.column->name, row,
                                   QStringLiteral("testo più lungo di %1 caratteri").arg(t.column->size)});
                return empty;
            }
            out = Value(text);
        }
        return out;
    } catch (const db::DbError&) {
        flagged.push_back({table, t.column->name, row, QStringLiteral("valore non convertibile")});
        return empty;
    }
}

}  // namespace

QStringList ConversionReport::lines() const {
    QStringList out;
    for (const QString& t : skippedTables) out << QStringLiteral("Tabella non importata: %1").arg(t);
    for (const QString& c : skippedColumns) out << QStringLiteral("Colonna non importata: %1").arg(c);
    for (const QString& r : refusedRows) out << QStringLiteral("Riga non importata: %1").arg(r);
    for (const FlaggedValue& f : flagged)
        out << QStringLiteral("Valore non importato: %1.%2, riga %3 (%4)").arg(f.table, f.column).arg(f.row).arg(f.reason);
    return out;
}

ConversionReport ConvertArchive(ArchiveSource& source, db::Connection& target, const db::SchemaCatalogue& catalogue,
                                const PathMappings& mappings) {
    ConversionReport report;
    const QString versionTable = db::SchemaVersionTable().name;
    QStringList shortTables;
    // Covers all tables. It is committed only at the very end, after the source has been read
    // through and checked for damage.
    db::Transaction tx = target.transaction();
    for (const QString& tableName : source.tableNames()) {
        const db::TableDef* def = catalogue.table(tableName);
        // Unknown tables, work tables and the schema version table are listed as skipped and their
        // rows are never read. The version table is left out so that the archive's rows do not mix
        // with those of the target.
        if (!def || def->workTable || def->name.compare(versionTable, Qt::CaseInsensitive) == 0) {
            report.skippedTables << tableName;
            continue;
        }
        std::vector<Target> targets;
        QStringList names;
        const QStringList columns = source.columnNames(tableName);
        for (int i = 0; i < columns.size(); ++i) {
            const db::ColumnDef* c = def->column(columns[i]);
            const auto storage = c ? db::StorageOf(c->type) : std::nullopt;
            if (!c || !storage) {
                report.skippedColumns << tableName + QLatin1Char('.') + columns[i];
                continue;
            }
            // The source position is stored because skipped columns shift the rest: with A, X, B
            // and X skipped, B is target 1 but source column 2.
            targets.push_back({i, c, *storage});
            names << c->name;
        }
        if (targets.empty()) {
            report.skippedTables << tableName;
            continue;
        }
        const KeyDefault* keyDefault = keyDefaultOf(def->name);
        int defaulted = 0;
        // The size of the list stands for "not found", as no valid index can equal it.
        size_t defaultTarget = targets.size();
        if (keyDefault) {
            for (size_t i = 0; i < targets.size(); ++i)
                if (targets[i].column->name.compare(QLatin1String(keyDefault->column), Qt::CaseInsensitive) == 0)
                    defaultTarget = i;
            // The archive lacks the key column, so it is added without a source and each row takes
            // the default. An entry in kKeyDefaults must therefore name a column that the
            // catalogue has, with a type that can be stored.
            if (defaultTarget == targets.size()) {
                const db::ColumnDef* c = def->column(QLatin1String(keyDefault->column));
                targets.push_back({-1, c, *db::StorageOf(c->type)});
                names << c->name;
            }
        }
        ++report.tables;
        // One placeholder is made for each name, so three columns give "?, ?, ?". Values are bound
        // and not written into the statement.
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(def->name, target.dialect().identifiers(names),
                                        QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        std::vector<Value> values(targets.size());
        int row = 0;
        source.readRows(
            tableName,
            [&](const std::vector<Value>& sourceRow) {
                // Counts each row delivered, including those refused later. Row numbers in the
                // report thus follow the source, and the count can be compared with the stored
                // one.
                ++row;
                for (size_t i = 0; i < targets.size(); ++i)
                    values[i] = targets[i].sourceIndex < 0
                                    ? Value::null()
                                    : fit(sourceRow[targets[i].sourceIndex], targets[i], tableName, row, mappings,
                                          report.flagged);
                // Catches a column the archive lacks, a value that was blank in the source and one
                // that fit() emptied. It must run after the loop that fills the values.
                if (keyDefault && values[defaultTarget].isBlank()) {
                    values[defaultTarget] = Value(QString::fromLatin1(keyDefault->value));
                    ++defaulted;
                }
                try {
                    // Each row has its own nested transaction, so a refused INSERT is dropped
                    // alone and the rows before it stay. The row is counted only after its commit
                    // succeeds.
                    db::Transaction savepoint = target.transaction();
                    target.execute(insert, values);
                    savepoint.commit();
                    ++report.rows;
                } catch (const db::DbError& e) {
                    report.refusedRows << QStringLiteral("%1, riga %2: %3").arg(tableName).arg(row).arg(e.description());
                }
                return true;
            },
            [&](const FlaggedValue& f) { report.flagged.push_back(f); });
        if (defaulted > 0)
            report.notes << QStringLiteral("%1: %2%3").arg(def->name).arg(defaulted).arg(QLatin1String(keyDefault->note));
        // Fewer rows than the table declares means that reading stopped early, such as 950 of
        // 1000. Refused rows are in the count and do not set this off; a source that gives no
        // stored count skips the test.
        if (const auto stored = source.storedRowCount(tableName); stored && row < *stored)
            shortTables << QStringLiteral("Tabella %1: lette %2 righe su %3").arg(tableName).arg(row).arg(*stored);
        ResumeAutoNumbers(target, catalogue, def->name);
    }
    // Asked for only after the last table, so that complaints from any of the reads are included.
    // Either sign of damage throws while the outer transaction is still uncommitted, and the
    // message lists the short tables and the reader's own lines.
    const QStringList complaints = source.readerMessages();
    if (!shortTables.isEmpty() || !complaints.isEmpty())
        throw ImportError(QStringLiteral("L'archivio è danneggiato e non si legge per intero: l'azienda non è stata "
                                         "creata.\n") +
                          shortTables.join(QLatin1Char('\n')) + ReaderMessagesText(complaints));
    tx.commit();
    return report;
}

}  // namespace velmarp
