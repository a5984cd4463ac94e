#pragma once
// The payment of one instalment given as a record: checks for a payment in
// another currency and for a payment below the amount due, optionally turning
// the instalment into an advance with a new balance instalment.

#include "duedates/DueDateRecords.h"
#include "records/DocumentContext.h"

namespace velmarp::collections {

inline constexpr int InstalmentCancelled = -1;
inline constexpr int InstalmentNotFound = -2;
inline constexpr int InstalmentCurrencyUnknown = -3;

// Stores the payment of the instalment (rata.Esercizio, rata.Numero,
// rata.NRata) and marks it modified. The questions are asked before anything
// is written; the record's Importo, Pagato, Residuo, Flg4, flg1 and Cambio may
// change on the way. An instalment settled by an accounting registration may
// only be marked returned unpaid (a warning, nothing stored, answer 0).
// Answers 0 when stored, InstalmentCancelled when the user cancelled,
// InstalmentNotFound, InstalmentCurrencyUnknown when the record has no rate
// and its currency has none either (after a warning), or the number of the
// error that ended the write (shown under "Aggiornamento rata scadenza").
int SaldaRata(const documents::DocumentContext& context, RataScadenza& rata);

}  // namespace velmarp::collections
