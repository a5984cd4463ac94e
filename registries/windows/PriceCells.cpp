/*
 * Gives price grids their cell rules and their recurrence drop-down. PriceCellFields returns specs
 * keyed by grid name and column key, which a window can append to its own field table, so that one
 * table serves both fields and cells. ShowRecurrenceList turns a single column into a value list.
 */
#include "windows/PriceCells.h"

#include "forms/CheckField.h"
#include "grid/GridValueList.h"

namespace velmarp::registries {

forms::FieldTable PriceCellFields() {
    using forms::FieldSpec;
    return {
        FieldSpec("grdlis:ricorrenza", "Periodicità")
            .hinted("Indicare la ricorrenza con la quale registrare in modo automatico il servizio prestato (se il "
                    "servizio non è ricorrente dovrà essere registrato manualmente)"),
        FieldSpec("grdlis:prezzo", "Prezzo").checked(forms::CheckNumber).hinted("Impostare il prezzo riservato per il servizio"),
        FieldSpec("grdlis:qta", "Qta")
            .checked(forms::CheckNumeric)
            .hinted("Impostare la quantità numerica del servizio nel caso sia ricorrente (se la quantità non verrà "
                    "indicata verrà elaborata come unitaria)"),
        FieldSpec("grdlis:dt1", "A partire dal")
            .checked(forms::CheckDate)
            .hinted("Impostare la data di inizio esposizione del servizio ricorrente"),
        FieldSpec("grdlis:dt2", "fino al")
            .checked(forms::CheckDate)
            .hinted("Impostare l'eventuale data di fine esposizione del servizio ricorrente (non obbligatoria)"),
    };
}

void ShowRecurrenceList(DataGrid& grid) {
    // The stored number is the length of the period in months, so 3 is quarterly and 12 yearly; 0
    // stands for no recurrence.
    SetGridValueList(grid, QStringLiteral("ricorrenza"),
                     {{"0", "(nessuna)"}, {"1", "mensile"}, {"2", "bimestrale"}, {"3", "trimestrale"},
                      {"6", "semestrale"}, {"12", "annuale"}});
}

}  // namespace velmarp::registries
