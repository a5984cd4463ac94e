#pragma once
// What the two fiscal-year windows share: the list of the years and the
// "Conferma" / "Esci" button row (Esc closes the window too).

#include <vector>

#include "years/FiscalYears.h"

class QBoxLayout;
class QPushButton;
class QTableWidget;
class QWidget;

namespace velmarp {

// One row per year: number, calendar year, first and last day.
void ShowFiscalYears(QTableWidget& grid, const std::vector<FiscalYearRow>& years);

// Adds the row at the foot of `layout`; answers the "Conferma" button.
QPushButton* AddConfirmExitButtons(QWidget& window, QBoxLayout& layout);

}  // namespace velmarp
