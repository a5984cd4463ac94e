#pragma once
// What a generated document took from the rows of the documents it came from
// (MovMagExt rows of kind 'EVASIONE', one per source row), kept so that
// deleting the document gives its sources back, and the document whose rows
// still refer to another.

#include <QDateTime>
#include <QString>
#include <vector>

#include "core/FixedDecimal.h"
#include "records/DocumentContext.h"
#include "stock/StockMovement.h"

namespace velmarp::documents {

struct SourceTaking {
    int esercizio = 0;  // the source row
    long long numero = 0, numRiga = 0;
    Decimal8 quantity;  // added to the row's processed quantity (Qte)
    Decimal8 pending;   // added to its quantity still to process (Qtp)
    Money amount;       // added to its processed amount (ImpEvaso)
    // Its processing date before and after (DataEvasione; invalid: none).
    QDateTime processedBefore, processedOn;
    // The stock movement made for the row; an empty causal when none was.
    MovimentoMagazzino stock;
};

// Records a taking for the document whose header ID is idRec; `code` numbers
// the takings of one document. Errors reach the caller.
void RecordSourceTaking(const DocumentContext& context, long long idRec, int code, const SourceTaking& taking);

// The takings recorded for the document idRec, in the order they were made.
std::vector<SourceTaking> ReadSourceTakings(db::Connection& connection, long long idRec);

// Gives back to their sources what document (esercizio, numero, header ID)
// took: each source row (locked) loses the quantities and amount, never
// going below 0, and is open again (0, no processing date) when nothing of
// it stays processed, else partly processed (7, its earlier processing date
// back unless a later taking changed it); its stock movement is taken back; each source
// header follows its rows (0 none taken, 10 none left open, else 7) and no
// longer names the document as the one it generated. A document from before
// the takings were recorded gives back its rows' quantities and converted
// taxables to the rows they refer to. Inside the caller's transaction:
// 0, or the stock ledger's result that stopped it; errors reach the caller.
int GiveBackSourceTakings(const DocumentContext& context, int esercizio, long long numero, long long idRec);

// "<type> N° <series><number> del <date>" of another document whose rows
// refer to the rows of (esercizio, numero); empty when none does.
QString ReferringDocument(db::Connection& connection, int esercizio, long long numero);

}  // namespace velmarp::documents
