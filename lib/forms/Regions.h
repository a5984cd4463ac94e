#pragma once
// The Italian regions as a code list ("10: Lombardia"); Bolzano and Trento
// are separate entries. The code is the number before ":".

#include <QStringList>

class QComboBox;

namespace velmarp::forms {

const QStringList& RegionItems();
// Empties the box and adds the 21 regions in their order.
void FillRegioni(QComboBox* combo);

}  // namespace velmarp::forms
