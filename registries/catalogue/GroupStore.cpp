/*
 * Reads, saves and deletes merchandise groups and their lines, which share the table
 * GruppiMerceologici. A row with an empty Linea is the group itself, and rows with the same Gruppo
 * and a filled Linea are its lines; each function here that takes a line relies on that
 * convention. Saving and deleting run inside RunOperation, and their result tells whether the
 * operation went through.
 */
#include "catalogue/GroupStore.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "db/OperationRunner.h"
#include "db/Recordset.h"

namespace velmarp::registries {

std::optional<ItemValues> ReadGroupRow(db::Connection& company, const QString& group, const QString& line) {
    const db::Recordset rs = company.query(
        QStringLiteral("SELECT * FROM GruppiMerceologici WHERE Gruppo = ? AND Linea = ?"), {Value(group), Value(line)});
    if (rs.isEmpty()) return std::nullopt;
    ItemValues values;
    // Every column is taken by its name in the table, so a column added there reaches the callers
    // without a change here.
    for (int i = 0; i < rs.fieldCount(); ++i) values.insert(rs.field(i).name, rs.value(i));
    return values;
}

// The group's own row is left out by the test on Linea; one row is enough for the answer, hence
// the limit.
bool GroupHasLines(db::Connection& company, const QString& group) {
    return !company
                .query(company.dialect().limit(
                           QStringLiteral("SELECT Linea FROM GruppiMerceologici WHERE Gruppo = ? AND Linea <> ''"), 1),
                       {Value(group)})
                .isEmpty();
}

bool SaveGroupRow(db::Connection& company, const QString& group, const QString& line, const ItemFill& fill) {
    return db::RunOperation(company, QStringLiteral("Salvataggio gruppi merceologici"), [&] {
        // A line is written only under a stored group, locked until the commit.
        const QString groupRow = QStringLiteral("SELECT Gruppo FROM GruppiMerceologici WHERE Gruppo = ? AND Linea = ''");
        // Saving the group itself skips this check, since its row may be the one about to be
        // created. Throwing leaves the operation before anything is written.
        if (!line.isEmpty() && company.query(groupRow + company.dialect().forUpdate(), {Value(group)}).isEmpty())
            throw db::DbError(3021, QStringLiteral("Il gruppo merceologico %1 non esiste in archivio.").arg(group), {},
                              groupRow);
        db::Recordset row = company.openForEdit(QStringLiteral("GruppiMerceologici"),
                                                QStringLiteral("Gruppo = ? AND Linea = ?"), {Value(group), Value(line)});
        // Keys are set on a new row only; an existing one was found by them.
        if (row.isEmpty()) {
            row.addNew();
            row.setValue(QStringLiteral("Gruppo"), Value(group));
            row.setValue(QStringLiteral("Linea"), Value(line));
        } else {
            row.moveFirst();
            row.edit();
        }
        if (fill) fill(row);
        // Set again after fill, which may have written this column, so the row stays the one that
        // was asked for.
        row.setValue(QStringLiteral("Linea"), Value(line));
        // A group's own row has no line to describe, so whatever fill put there is cleared.
        if (line.isEmpty()) row.setValue(QStringLiteral("DesLinea"), Value(QString()));
        row.update();
    });
}

bool DeleteGroupRows(db::Connection& company, const QString& group, const QString& line) {
    return db::RunOperation(company, QStringLiteral("Eliminazione gruppo merceologico/Linea"), [&] {
        // An empty line deletes the group together with all its lines, not just the group's own
        // row, so callers that must keep lines ask GroupHasLines first.
        if (line.isEmpty())
            company.execute(QStringLiteral("DELETE FROM GruppiMerceologici WHERE Gruppo = ?"), {Value(group)});
        else
            company.execute(QStringLiteral("DELETE FROM GruppiMerceologici WHERE Gruppo = ? AND Linea = ?"),
                            {Value(group), Value(line)});
    });
}

// Tells heading accounts by form alone, without a look at the database: after trimming, seven
// characters ending in "000". "1234000" is a heading, "1234001" and the six-character "123000" are
// not.
bool IsAccountHeading(const QString& account) {
    const QString a = account.trimmed();
    return a.size() == 7 && a.endsWith(QLatin1String("000"));
}

}  // namespace velmarp::registries
