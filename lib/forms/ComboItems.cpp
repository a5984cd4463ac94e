/*
 * Fills combo boxes from a recordset and selects or reads back their entries. FillCombo joins code
 * and description with the separator at which ComboTextBefore later cuts, so both must be given
 * the same one. The two select functions search from the top and stop at the first match.
 */
#include "forms/ComboItems.h"

#include <QComboBox>
#include <QStringList>

#include "db/Recordset.h"
#include "forms/ControlValue.h"

namespace velmarp::forms {

void FillCombo(QComboBox* combo, db::Recordset& recordset, const QString& fieldList, const QString& separator) {
    combo->clear();
    const QStringList fields = fieldList.split(QLatin1Char(','));
    const QString first = fields.value(0).trimmed();
    const QString second = fields.size() > 1 ? fields.at(1).trimmed() : QString();
    // Reading starts at the recordset's current row, without moving to the first. A closed
    // recordset just leaves the box empty.
    if (recordset.isOpen()) {
        for (; !recordset.eof(); recordset.moveNext()) {
            QString item = DisplayText(recordset.value(first));
            if (!second.isEmpty()) item += separator + QLatin1Char(' ') + DisplayText(recordset.value(second));
            combo->addItem(item);
        }
    }
    recordset.close();
}

// The selection is dropped first, so a failed search cannot leave the old item selected. A partial
// search for an empty text selects the first item, since every text contains it.
void ComboSelectText(QComboBox* combo, const QString& text, bool partial) {
    combo->setCurrentIndex(-1);
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        const bool hit = partial ? item.contains(text, Qt::CaseInsensitive)
                                 : item.compare(text, Qt::CaseInsensitive) == 0;
        if (hit) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

void ComboSelectData(QComboBox* combo, long long number) {
    combo->setCurrentIndex(-1);
    for (int i = 0; i < combo->count(); ++i) {
        bool ok = false;
        // Item data that is no number converts to 0; testing ok keeps such items from matching a
        // search for 0.
        if (combo->itemData(i).toLongLong(&ok) == number && ok) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

QString ComboTextBefore(const QComboBox* combo, const QString& separator) {
    const QString text = combo->currentText();
    const int at = text.indexOf(separator);
    return at < 0 ? text : text.left(at);
}

}  // namespace velmarp::forms
