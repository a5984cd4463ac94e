#pragma once
// The payroll program's summary file: ";"-separated lines, the first
// non-empty one the header (its last field, after the last ";", is not a
// column), then per client and period the quantity of each payroll item.
// Read as UTF-8 when the whole file is valid UTF-8, else as Windows-1252.

#include <QDate>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/FixedDecimal.h"

namespace velmarp::services {

// Columns by position, counted from 1.
inline constexpr int PayrollClientColumn = 3;
inline constexpr int PayrollNameColumn = 4;
inline constexpr int PayrollPeriodColumn = 5;
inline constexpr int PayrollFirstItemColumn = 6;

struct PayrollLine {
    long long number = 0;  // counted from 1 at the header, empty lines left out
    QStringList fields;    // as many as the header has columns
    QString field(int column) const { return column >= 1 && column <= fields.size() ? fields[column - 1] : QString(); }
};

struct PayrollError {
    long long line = 0;
    QString text;
};

struct PayrollFile {
    QStringList columns;              // the header's column names
    std::vector<PayrollLine> lines;   // those from the start line on
    std::vector<PayrollError> errors; // damaged lines: they block the import
};

// Reads the file; lines numbered below `startLine` are left out (1 makes the
// header a data line too).
PayrollFile ReadPayrollFile(QIODevice& device, int startLine = 2);

// A totals line: its period holds "TOTALI" in any case.
bool IsPayrollTotalsLine(const QString& period);

// The service date of a period of `year`: "13a" 31 December, "14a" 30 June,
// a month (Italian name or its first three letters, any case) its last day;
// nothing when the period is none of these.
std::optional<QDate> PayrollServiceDate(const QString& period, int year);

// The quantity of an item cell: empty is 0; nothing when the cell is not a
// number of zero or more.
std::optional<Decimal8> PayrollQuantity(const QString& cell);

// The year proposed for an import on `today`: that of the previous month.
int DefaultPayrollYear(const QDate& today);
// A payroll year is accepted from 1990 to 2100.
bool IsValidPayrollYear(int year);

}  // namespace velmarp::services
