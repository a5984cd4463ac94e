#pragma once
// The three work tables a document layout reads (header, rows, instalments of
// one document for one workstation) and the saved queries that fill them: the
// shipped views, each replaced by the company's customised view when the
// company has a customisation code and a view named after it.

#include <QString>

namespace velmarp::db {
class Connection;
}

namespace velmarp::documents {

struct DocPrintSource {
    QString query;      // the view as written in SQL (quoted by the dialect)
    QString workTable;  // the work table it fills
};

struct DocPrintSources {
    DocPrintSource heads, rows, instalments;
};

// The standard view names.
inline constexpr const char* kDocHeadsView = "_sp_brDocHeads";
inline constexpr const char* kDocRowsView = "_sp_brDocRows";
inline constexpr const char* kDocInstalmentsView = "_sp_brDocScad";

// True when a customisation code may name a view: letters, digits and "_".
bool IsCustomCode(const QString& code);

// The sources in use for the company: for each, the view `code` + the
// standard name without "_sp_" when the code is a customisation code and the
// view exists, else the standard view.
DocPrintSources DocPrintQueries(db::Connection& connection, const QString& customCode);

// Replaces the workstation's rows of the three work tables with those of the
// document (fiscal year, registration number), in one transaction; each work
// table takes the columns it shares with its source, and the header its
// withholding, its taxable subject to it and the net to pay in the document's
// currency, and the description of its terms when it keeps none. A document
// whose money the due dates of the fee notes it bills ask takes as its
// instalments those it is still owed of them (records/NoteInstalmentsOwed.h);
// each instalment names the account it is paid into (host: InstalmentPayee).
// Throws DbError.
void FillDocPrintTables(db::Connection& connection, const DocPrintSources& sources, const QString& idpc,
                        int esercizio, long long numero);

}  // namespace velmarp::documents
