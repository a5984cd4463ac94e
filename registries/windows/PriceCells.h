#pragma once
// The cells that the two price grids "grdlis" share, the client card's own
// list and the service card's client prices: "Periodicità" a drop-down of the
// six recurrences (its number stored), the price a number, the quantity
// numeric, the two dates dates (a shorthand written back in full), each with
// its hint. The windows check each cell as it is left.

#include "forms/FieldTable.h"

namespace velmarp {
class DataGrid;
}

namespace velmarp::registries {

// The value types of the price and quantity columns (the grid's numbering, as
// GridType): an amount and a single-precision number.
inline constexpr int CurrencyCells = 6;
inline constexpr int SingleCells = 4;

// The checks and hints of the cells "grdlis:ricorrenza", "grdlis:prezzo", "grdlis:qta", "grdlis:dt1", "grdlis:dt2".
forms::FieldTable PriceCellFields();
// Makes the grid's "ricorrenza" column the drop-down of "(nessuna)", "mensile" ... "annuale" (0, 1, 2, 3, 6, 12).
void ShowRecurrenceList(DataGrid& grid);

}  // namespace velmarp::registries
