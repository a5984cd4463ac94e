#pragma once
// The code lists of the company data: the FatturaPA tax regimes and pension
// funds ("RF01: Ordinario"), stored as the code before ":".

#include <QStringList>

class QComboBox;

namespace velmarp {

// The regimes the e-invoice schema accepts, RF01 to RF19 (RF03 no longer exists).
const QStringList& TaxRegimeItems();
// An empty first item (no fund), then TC01 to TC22.
const QStringList& FundTypeItems();

// Selects the item whose code (the text before ":") equals the code, ignoring
// case and blanks; an empty or unknown code leaves nothing selected.
void SelectItemByCode(QComboBox* combo, const QString& code);

}  // namespace velmarp
