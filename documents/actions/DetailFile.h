#pragma once
// The detail file: the rows of a document's grid written one line per row,
// every column by position (hidden ones included), each field followed by the
// character 1 and line breaks inside a cell written as the character 2, in
// the Windows-1252 code page with CR LF line ends, so files stay exchangeable
// between offices. Reading one back fills only the columns the user can edit
// and refuses the whole file when a numeric column holds text.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/FixedDecimal.h"
#include "editor/DocGridColumns.h"

namespace velmarp::documents {

struct DetailColumn {
    QString key;
    bool numeric = false;
    bool importable = false;  // the user can edit it: shown, not locked, not a reference column
};

std::vector<DetailColumn> DetailColumns(const std::vector<DocGridColumn>& columns);

// The file's bytes for the grid rows (cells in column order); rows whose
// cells are all empty, or zero in numeric columns, are left out.
QByteArray ExportDetail(const std::vector<QStringList>& rows, const std::vector<DetailColumn>& columns);

// One line read back: for each column its text, or nothing where the column
// keeps its value (no field, or a column not imported).
using DetailLine = std::vector<std::optional<QString>>;

struct DetailImport {
    std::vector<DetailLine> lines;
    QString error;  // "Riga n, colonna x: ..." when the file is refused
    bool ok() const { return error.isEmpty(); }
};

DetailImport ParseDetail(const QByteArray& bytes, const std::vector<DetailColumn>& columns);

// A number as the grid shows it ("1.234,50", "-2", "22,0"); nothing for text.
std::optional<Decimal8> ParseGridNumber(const QString& text);

}  // namespace velmarp::documents
