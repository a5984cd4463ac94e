/*
 * Serves a fixed list of region entries and loads it into a combo box.
 */
#include "forms/Regions.h"

#include <QComboBox>

namespace velmarp::forms {

// The list is built on the first call and shared afterwards, so the returned reference stays good.
// An entry's code is its position plus 1: index 9 holds "10: Lombardia".
const QStringList& RegionItems() {
    static const QStringList items = {
        QStringLiteral("1: Abruzzo"),         QStringLiteral("2: Basilicata"),
        QStringLiteral("3: Bolzano"),         QStringLiteral("4: Calabria"),
        QStringLiteral("5: Campania"),        QStringLiteral("6: Emilia Romagna"),
        QStringLiteral("7: Friuli Venezia Giulia"), QStringLiteral("8: Lazio"),
        QStringLiteral("9: Liguria"),         QStringLiteral("10: Lombardia"),
        QStringLiteral("11: Marche"),         QStringLiteral("12: Molise"),
        QStringLiteral("13: Piemonte"),       QStringLiteral("14: Puglia"),
        QStringLiteral("15: Sardegna"),       QStringLiteral("16: Sicilia"),
        QStringLiteral("17: Toscana"),        QStringLiteral("18: Trento"),
        QStringLiteral("19: Umbria"),         QStringLiteral("20: Valle d'Aosta"),
        QStringLiteral("21: Veneto"),
    };
    return items;
}

// The box is emptied first, so a second call does not double the entries.
void FillRegioni(QComboBox* combo) {
    combo->clear();
    combo->addItems(RegionItems());
}

}  // namespace velmarp::forms
