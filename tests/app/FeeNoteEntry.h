#pragma once
// A new fee note as a user fills it in the document editor: client 000002,
// payment terms BB and one row of the service CONS at 100,00 with VAT 22.

#include <utility>

#include "editor/frmDoc.h"
#include "forms/ControlValue.h"
#include "grid/FlexGrid.h"

namespace velmarp::test {

inline void FillFeeNote(documents::frmDoc& doc) {
    forms::SetControlText(doc.control(QStringLiteral("txt(8)")), QStringLiteral("000002"));
    forms::SetControlText(doc.control(QStringLiteral("txt(15)")), QStringLiteral("BB"));
    FlexGrid* rows = doc.grid();
    for (const auto& [key, text] : {std::pair{"articolo", "CONS"}, {"descrizione", "Consulenza"}, {"UM", "NR"},
                                    {"Qta", "1"}, {"prezzo", "100,00"}, {"codiva", "22"}, {"%iva", "22"}, {"TipoZaru", "0"}})
        if (const int col = rows->ColByName(QString::fromLatin1(key)); col >= 0)
            rows->setTextMatrix(1, col, QString::fromLatin1(text));
}

}  // namespace velmarp::test
