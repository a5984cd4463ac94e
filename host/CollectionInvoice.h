#pragma once
// What the collect run asks of the documents run, in plain types: which
// source documents a generation procedure takes of the collected headers,
// and the invoice made from the lines the collection builds.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/FixedDecimal.h"
#include "core/Value.h"

namespace velmarp::host {

// A source document the procedure would take, with the review flag of its
// type in the procedure and the type and series of the document it makes.
struct CollectionSource {
    int esercizio = 0;
    long long numero = 0;
    bool richiediEvasione = false;
    QString madeType, madeSeries;
};

// A candidate invoice line built by the collection (the documents run's line
// array, with the columns the collection fills).
struct CollectionInvoiceLine {
    int esercizio = 0;
    long long numero = 0;
    long long numRiga = 0;
    QString articolo, um;
    Decimal8 quantita;
    bool review = false;         // the taking is recorded on the source row
    QDateTime dataCons;          // set only with review
    Decimal8 qte;                // already processed, with review
    Decimal8 toTake;
    std::optional<int> state;    // the documents run's taking state
    Decimal8 taken;
    QString deposito, descrizione;
    Decimal8 costounitario, sc1, sc2;
    QString codIva;
    Decimal8 aliquota;
    Money totImp;
    // Only whole-mode lines carry the row's further discounts, net price and second unit.
    Decimal8 sc3, scExtra, scVal, przNetto, scInc1, scInc2;
    QString um2;
    Decimal8 qta2;
    // A line billed by amount from a note whose prices include VAT: its total
    // with VAT, which the invoice's taxable of the VAT code is taken back from.
    std::optional<Money> gross;
};

struct CollectionInvoiceRequest {
    QString procedure;              // Cod of the generation procedure
    std::vector<long long> ids;     // MovMagTestata.ID of the collected documents
    QDateTime date;                 // the collection date, date of the invoice
    QString codPag;                 // payment terms of the invoice (Ditta.CodPagEff); empty keeps the source's
    std::vector<CollectionInvoiceLine> lines;
    bool oneInvoice = false;        // the documents go into one invoice whatever their keys
};

// The invoice made: its fiscal year, registration number and header ID,
// with what the run asks to tell the user after the commit.
struct CollectionInvoice {
    int esercizio = 0;
    long long numero = 0;
    long long id = 0;
    QString label;
    QStringList notices;
    // The run's result rows (the run result list's columns), one per source document.
    std::vector<std::vector<Value>> resultRows;
};

}  // namespace velmarp::host
