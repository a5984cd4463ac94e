#pragma once
// A grid's active filters written out as one condition: in SQL (the column's
// data field through the dialect, numbers as the column stores them) for
// titles of exports and for callers that add it to a query, or in the report
// engine's formula language ("{table.key}"). Values enter only through
// literal builders: the dialect's for SQL, a formula literal (quotes doubled)
// for formulas.

#include <QString>

namespace velmarp {

namespace db {
class Dialect;
}
class DataGrid;
struct GridFilter;

// The operator of a filter: the number after a "#" in its name ("01#6" is 6),
// else (no "#", or no number after it) its own.
int FilterOperatorOf(const GridFilter& filter);

// "(key = 5) AND (data BETWEEN ... AND ...)"; "" without filters. The
// dialect is the grid's query connection's, else the lookup connection's.
QString GridFilterSql(DataGrid& grid);
QString GridFilterSql(DataGrid& grid, const db::Dialect& dialect);

// The same conditions as a formula: "({Doc.key} = 5) and ..." ("{key}" when
// table is empty). Contains, between and lists use the formula language's
// own functions and operators.
QString GridFilterFormula(DataGrid& grid, const QString& table);

// A text between double quotes, inner double quotes doubled, as the formula
// language reads it.
QString FormulaQuoted(const QString& text);

}  // namespace velmarp
