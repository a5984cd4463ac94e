#pragma once
// The arrays of a documents run: the source documents in processing order
// with the settings of the documents they go into and their group breaks,
// and their candidate rows with what the run takes of each. The selection
// builds both, the row-processing review edits the rows, the invoice at
// collection builds its own rows, and the generator consumes them.

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "core/FixedDecimal.h"

namespace velmarp::services {

struct DocSource {
    int esercizio = 0;             // source fiscal year; -1 leaves the document out
    long long numero = 0;          // source registration number; -1 leaves it out
    bool groupBreak = false;       // this document opens a new document
    QString newDocTipo, newDocSerie, newDocCau;
    QString newDocDes;             // descriptive-row template
    QString movMagCau;             // stock causal of the processed rows
    bool richiediEvasione = false; // rows reviewed row by row
    QString tipoDoc, serieDoc;
    long long numDoc = 0;
    QDateTime dataDoc;
    QString codVal, tipoControparte, contropartita, ragioneSociale;
    QString newDocRegIvaTipo, newDocRegIvaSerie;
    int flags = 0;                 // of the procedure's override (ProcedureFlag...)
    QString codPag;                // the new document's payment terms
    bool vatInclusive = false;     // the note's prices include VAT (flgIVAIncl)
    bool feeNote = false;          // a fee note (pro-forma category): billed against what each row was billed
    Decimal8 cambio;               // the note's exchange rate (Cambio)

    bool leftOut() const { return esercizio == -1 || numero == -1; }
};

// States of a taking.
inline constexpr int TakeFinal = -1;          // take the quantity; the row is then fully processed
inline constexpr int TakePartial = 0;         // take the quantity; the row stays partly processed
inline constexpr int TakeAmountPartial = 1;   // bill the amount against the row; it stays partly processed
inline constexpr int TakeAmountBalance = -2;  // bill the amount as the row's balance; it is then processed
inline constexpr int TakeAdvance = -3;        // a row of advances already paid
inline constexpr int TakeNone = -9;           // the row is not taken

// A source row as the selection read it, to recognise a row another run
// changed meanwhile.
struct LoadedRowState {
    int stato = 0;
    Decimal8 qte, quantita;
};

struct DocLine {
    int esercizio = 0;
    long long numero = 0;
    long long numRiga = 0;
    bool take = true;
    QString articolo, um;
    Decimal8 quantita;
    bool review = false;           // the taking is recorded on the source row
    QDateTime dataCons;
    Decimal8 qte;                  // already processed
    Decimal8 toTake;               // quantity to take now
    std::optional<int> state;      // empty without review, unless the line bills an amount of its own
    Decimal8 taken;                // at most the rest still open
    QString deposito, descrizione;
    Decimal8 costounitario, sc1, sc2;
    QString codIva;
    Decimal8 aliquota;
    Money totImp;
    Decimal8 sc3, scExtra, scVal, przNetto, scInc1, scInc2;
    QString um2;
    Decimal8 qta2;
    std::optional<Money> gross;  // a line billing its own amount with VAT included: its total
    std::optional<LoadedRowState> loaded;  // empty for rows a caller built itself

    // A line that bills an amount of its own (an advance, a balance, a share
    // collected): its price and taxable go into the new row as they are,
    // whether or not the source row is under review.
    bool billsOwnAmount() const {
        return state && (*state == TakeAmountPartial || *state == TakeAmountBalance || *state == TakeAdvance);
    }
    bool hasRowsToTake() const {
        return take && (!review || (state && (*state == TakeFinal || *state == TakePartial ||
                                               *state == TakeAmountPartial || *state == TakeAmountBalance)));
    }
};

using DocSourceArray = std::vector<DocSource>;
using DocLineArray = std::vector<DocLine>;

// A correction of a source row decided in the row review, written by the run
// before it generates.
struct SourceRowCorrection {
    int esercizio = 0;
    long long numero = 0;
    long long numRiga = 0;
    struct Price {
        Decimal8 costounitario, sc1, sc2, sc3, scExtra, scVal, przNetto;
    };
    std::optional<Price> price;  // new price and discounts
    bool cancel = false;         // "Annulla": the row is closed with state 99
};

// A non-conformity recorded for a source row: the row is split into a part
// per code.
struct NonConformity {
    int esercizio = 0;
    long long numero = 0;
    long long numRiga = 0;
    QString codNC;
    Decimal8 qta;
};

}  // namespace velmarp::services
