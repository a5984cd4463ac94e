#pragma once
// Code lists in combo boxes: items of the code, ":", a blank and the
// description ("0: Attivo"); the code is read back as the text before ":".

#include <QString>

class QComboBox;

namespace velmarp::db {
class Recordset;
}

namespace velmarp::forms {

inline const QString& CodeSeparator() {
    static const QString separator = QStringLiteral(":");
    return separator;
}

// Empties the box and adds one item per remaining row of the recordset: the
// first field of the comma-separated list and, when the list names a second,
// the separator, a blank and the second field. The recordset is closed.
void FillCombo(QComboBox* combo, db::Recordset& recordset, const QString& fieldList,
               const QString& separator = CodeSeparator());
// Selects the first item equal to the text (ignoring case) or, when partial,
// the first that contains it; no match leaves nothing selected.
void ComboSelectText(QComboBox* combo, const QString& text, bool partial);
// Selects the first item whose item data equals the number; else nothing.
void ComboSelectData(QComboBox* combo, long long number);
// The box's text before the first separator: "0" for "0: Attivo"; the whole
// text when it has no separator; '' for an empty box.
QString ComboTextBefore(const QComboBox* combo, const QString& separator = CodeSeparator());

}  // namespace velmarp::forms
