#pragma once
// The field table of the document editor: every control of the header strip,
// the accounting strip and the pages, with its caption, check, bound header
// column, display format and lookup; and where each one is placed.

#include <QStringList>
#include <vector>

#include "forms/FieldTable.h"

namespace velmarp::documents {

// The binding source of the header controls.
inline const QString DocHeaderSource = QStringLiteral("MovMagTestata");

const forms::FieldTable& DocFieldTable();

// Where the controls go: the header strip, the accounting strip (types that
// post to accounting), the pages by number (1 Documento, 2 Trasporto, 3 Note)
// and the hidden ones that only carry values.
enum class DocArea { Documento = 1, Trasporto = 2, Note = 3, Header, Accounting, Hidden };

struct DocFieldRow {
    DocArea area;
    QStringList keys;  // side by side, each after its caption
};

const std::vector<DocFieldRow>& DocFieldRows();

}  // namespace velmarp::documents
