#pragma once
// The stock ledger: a movement of an item (or of its components) into the
// balances of the session's current fiscal year, and the movements of a
// stored document's rows.
//
// The ledger shows nothing itself: a closed stock answers StockClosed and
// the caller shows ShowStockClosedMessage() once it has rolled back.

#include <QString>

#include "records/DocumentContext.h"
#include "stock/StockMovement.h"

namespace velmarp::documents {

// AggiornamentoSaldiMagazzino: 0 when done or when nothing moves (no item,
// an item not kept in stock), StockItemMissing for an item that does not
// exist, StockClosed when the current fiscal year's stock has a closing
// date. Runs inside the caller's transaction; errors reach the caller.
int AggiornamentoSaldiMagazzino(const DocumentContext& context, const MovimentoMagazzino& movement);

// DocAggiornaMagazzino (AggiornamentoMovimentiDocumento): moves every row of
// the stored document (esercizio, numero) with the sign, in row order; the
// first non-zero result ends it and is answered. With `ownTransaction` the
// rows move in a transaction of their own, rolled back on a non-zero result;
// a failure is then rolled back and shown under "Aggiornamento movimenti
// documento" and answers its error number. Without, everything happens in
// the caller's transaction and errors reach the caller.
int DocAggiornaMagazzino(const DocumentContext& context, int esercizio, int64_t numero, int segno,
                         bool ownTransaction);

// DocAggiornaMagazzinoRiga: the same for one row; a row that does not exist
// moves nothing and answers 0. Failures are shown under "Aggiornamento
// magazzino per riga documento".
int DocAggiornaMagazzinoRiga(const DocumentContext& context, int esercizio, int64_t numero, int64_t numRiga,
                             int segno, bool ownTransaction);

// "Impossibile aggiornare! Esercizio chiuso!" as a warning.
void ShowStockClosedMessage();

}  // namespace velmarp::documents
