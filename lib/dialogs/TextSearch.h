#pragma once
// The text search of the find dialog: where a text stands in a cell's text,
// ignoring case, from the start of the field or anywhere, optionally as a
// whole word only.

#include <QString>
#include <QStringList>

namespace velmarp {

enum class SearchPlace { Anywhere = 0, FieldStart = 1 };

// Whether the cell holds the text. As a whole word, an occurrence counts when
// the characters on either side (where there are any) are word separators:
// blank . , ; : ! - and the apostrophe. Every occurrence in the cell is tried.
bool CellMatches(const QString& cell, const QString& text, bool wholeWordOnly, SearchPlace place);

// The index of the first cell that holds the text, -1 when none (or the text is empty).
int FindFirstMatch(const QStringList& cells, const QString& text, bool wholeWordOnly, SearchPlace place);

}  // namespace velmarp
