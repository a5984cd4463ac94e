#pragma once
// The company the documents-run and collect benchmarks start from: fiscal
// year 1 (2026), the shipped document types, VAT 22, the documents run's
// procedure "2" from pro-forma notes, the fee service "ONO", the clients
// C00001 ... and their pro-forma notes; and what both compare against: the
// rows a run wrote, read back to be written again by plain statements.

#include <QString>
#include <QStringList>
#include <vector>

#include "core/Value.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::bench {

struct ProformaNotesShape {
    int clients = 0;
    int notesEach = 0;   // per client; note numbers follow the clients in order
    int rowsEach = 0;    // row r of a note: one unit of `rowPrice` × r, VAT 22%
    int rowPrice = 0;
};

QString NotesClientCode(int n);

// Writes the company and its notes (numbers 1 ... clients × notesEach) in
// one transaction.
void SeedProformaNotes(db::Connection& connection, const ProformaNotesShape& shape);

// The rows of `table` matching `condition`, every column but the counter,
// with `yearColumn` (when given) moved to `intoYear`.
struct TableRows {
    QString table;
    QStringList columns;
    std::vector<std::vector<Value>> rows;
};
TableRows ReadTableRows(db::Connection& connection, const QString& table, const QString& condition,
                        const QString& yearColumn, int intoYear);

}  // namespace velmarp::bench
