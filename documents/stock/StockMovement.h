#pragma once
// One stock movement: a document row joined to its header, its quantities
// and amounts already multiplied by the sign (+1 apply, −1 take back).

#include <QDateTime>
#include <QString>

#include "core/FixedDecimal.h"

namespace velmarp::documents {

struct MovimentoMagazzino {
    QString Deposito;
    QString Articolo;
    QString Causale;
    QString Contropartita;  // the header's party
    QString UM;
    Decimal8 Quantita;      // row quantity × Segno
    QString UM2;
    Decimal8 Qta2;          // second quantity × Segno
    Decimal8 c_Prz;         // converted unit price × Segno
    Money c_TotImp;         // converted taxable amount × Segno
    int64_t ProgID = 0;     // link to the row's own components
    int Segno = 0;          // +1 apply, −1 take back; 0 touches no last price or date
    QDateTime DataDoc;      // invalid: today
};

// Results of the ledger besides 0 and the number of an error.
inline constexpr int StockItemMissing = -1;
inline constexpr int StockClosed = -99;

}  // namespace velmarp::documents
