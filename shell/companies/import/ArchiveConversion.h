#pragma once
// Converting the tables of an old archive into a company database of ours:
// the tables and columns the catalogue knows, values brought to the column's
// type, Windows paths mapped; everything left behind is listed.

#include <QStringList>
#include <vector>

#include "companies/import/ArchiveSource.h"
#include "companies/import/PathMapping.h"

namespace velmarp::db {
class Connection;
class SchemaCatalogue;
}  // namespace velmarp::db

namespace velmarp {

struct ConversionReport {
    int tables = 0;  // tables converted
    int rows = 0;    // rows written
    QStringList skippedTables;   // tables the catalogue does not know
    QStringList skippedColumns;  // "Table.Column"
    QStringList refusedRows;     // "Table, riga N: reason"
    std::vector<FlaggedValue> flagged;
    QStringList notes;       // what was converted otherwise than it stood
    QStringList upgradeLog;  // what the upgrade of the new database said
    // What was not converted, one line each, for the user.
    QStringList lines() const;
};

// Writes into the target (created empty from the catalogue) in one
// transaction; each row in a savepoint, so a row the database refuses is
// listed and the others still come. Every table is compared with the row
// count the archive stores for it: when one came short or the reader
// reported damage, nothing is committed and ImportError names the tables,
// their counts and the reader's own words. A key column older versions left
// empty (a destination's party type) takes its default, noted in the report.
ConversionReport ConvertArchive(ArchiveSource& source, db::Connection& target, const db::SchemaCatalogue& catalogue,
                                const PathMappings& mappings);

}  // namespace velmarp
