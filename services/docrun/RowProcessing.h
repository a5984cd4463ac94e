#pragma once
// The row-by-row review of a documents run: the processing buffer (a header
// row per source document asking for review, a detail row per open row),
// built from the run's arrays with the stock available of each article, and
// the user's decisions written back into the line array. The review itself
// is the dialog frmDocmngRow; its corrections and non-conformities go to the
// run, which writes them.

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

#include "docrun/DocRunArrays.h"
#include "docrun/DocumentsGeneration.h"
#include "records/ServicesContext.h"

namespace velmarp::services {

struct ProcessingRow {
    bool header = false;
    bool tick = true;
    QString document;          // header: the document text; detail: "riga " + the row number
    QString code, name;        // header: party code and name; detail: article and description
    bool descriptive = false;  // a detail row with no article and nothing to take
    QDateTime dataCons;
    Decimal8 quantita, prezzo, sc1, sc2;
    Money totImp;
    Decimal8 qte, toTake, stock;
    int state = TakeFinal;     // TakePartial "Acconto", TakeFinal "Saldo", TakeNone "Annulla"
    QString codIva;
    Decimal8 aliquota;
    int esercizio = 0;
    long long numero = 0, numRiga = 0;
    QString codVal, amountFormat, um;
    Decimal8 sc3, scExtra, scVal, przNetto, scInc1, scInc2;
    QString um2;
    Decimal8 qta2;
    QString documentText;      // detail: the text of its document
};

using ProcessingBuffer = std::vector<ProcessingRow>;

// The buffer of the documents asking for review; `nonConformity` tells
// whether a type to generate offers non-conformity registration.
ProcessingBuffer BuildProcessingBuffer(const ServicesContext& context, const DocSourceArray& sources,
                                       const DocLineArray& lines, bool& nonConformity);

// Writes the decisions of a confirmed buffer into the line array: the take
// flags, and for ticked rows under review the quantity, state, second
// quantity and the quantity taken (the rest still open when the state is
// final or the quantity reaches it).
void ApplyProcessingBuffer(const ProcessingBuffer& buffer, DocLineArray& lines);

// What a confirmed review hands to the run.
struct RowReviewResult {
    ProcessingBuffer buffer;
    std::vector<SourceRowCorrection> corrections;
    std::vector<NonConformity> nonConformities;
};

// Shows the review; true with the result when it was confirmed.
using RowReviewDialog = std::function<bool(const ProcessingBuffer& buffer, bool nonConformity, RowReviewResult& result)>;

// The dialog frmDocmngRow, shown modally.
RowReviewDialog StandardRowReviewDialog(const ServicesContext& context);

// Between the selection and the generation: builds the buffer, prepares the
// workstation's non-conformity table, shows the review and applies it. True
// to go on (nothing to review, or the review confirmed, its corrections and
// non-conformities added to `input`); false when the user left it. Errors
// are shown under "Visualizzazione righe di dettaglio da evadere".
bool VisualizzazioneRigheDaEvadere(const ServicesContext& context, DocumentsRunInput& input,
                                   const RowReviewDialog& dialog);

}  // namespace velmarp::services
