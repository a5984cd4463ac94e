/*
 * Searches cell texts without regard to case, trying the cells in order and stopping at the first
 * that matches.
 */
#include "dialogs/TextSearch.h"

namespace velmarp {

namespace {
bool IsWordSeparator(QChar c) {
    static const QString separators = QStringLiteral(" .,;:!-'");
    return separators.contains(c);
}

// The start and the end of the cell count as word borders.
bool StandsAlone(const QString& cell, qsizetype at, qsizetype length) {
    const bool before = at == 0 || IsWordSeparator(cell.at(at - 1));
    const qsizetype end = at + length;
    const bool after = end >= cell.size() || IsWordSeparator(cell.at(end));
    return before && after;
}
}  // namespace

bool CellMatches(const QString& cell, const QString& text, bool wholeWordOnly, SearchPlace place) {
    if (text.isEmpty()) return false;
    // At the field start wholeWordOnly is not looked at: "casa" matches "casale".
    if (place == SearchPlace::FieldStart) return cell.startsWith(text, Qt::CaseInsensitive);
    // Moves on by one character, so overlapping occurrences are tried too. For the whole word
    // "casa" in "casale casa", position 0 fails on the "l" and position 7 succeeds.
    for (qsizetype at = cell.indexOf(text, 0, Qt::CaseInsensitive); at >= 0;
         at = cell.indexOf(text, at + 1, Qt::CaseInsensitive)) {
        if (!wholeWordOnly || StandsAlone(cell, at, text.size())) return true;
    }
    return false;
}

int FindFirstMatch(const QStringList& cells, const QString& text, bool wholeWordOnly, SearchPlace place) {
    for (int i = 0; i < cells.size(); ++i)
        if (CellMatches(cells.at(i), text, wholeWordOnly, place)) return i;
    return -1;
}

}  // namespace velmarp
