#pragma once
// What the collections account offers on its rows besides collecting: delete
// a collection (every instalment the same invoice or movement recorded, with
// the linked accounting movements), consider a document fully collected,
// restore a document's state from its collections, link an invoice to a
// payment. Questions come first; every change is one transaction.

#include <QString>

#include "core/FixedDecimal.h"
#include "records/DocumentContext.h"

namespace velmarp::collections {

// The rights key whose level lets a profile post, and delete, accounting movements.
inline const QString kAccountingModuleKey = QStringLiteral("moduli\\zaru&contab");
// True when the session profile may post accounting movements.
bool MayPostMovements();

// Deletes the collection of payment row `idRata` (ScadRighe.IDRec): asks,
// then resets the instalments and deletes the movements in one transaction.
// A movement is deleted only when `mayDeleteMovements`; otherwise the delete
// is refused, saying so. True when something was deleted.
bool DeleteCollection(const documents::DocumentContext& context, long long idRata, bool mayDeleteMovements);

// "Considera il documento 'interamente incassato'": asks, settles the
// residual as a passive discount dated today and writes the state 10 last,
// in one transaction. True when done.
bool MarkDocumentCollected(const documents::DocumentContext& context, int esercizio, long long numero, Money residuo);

// "Ripristina stato di incasso del documento...": asks, restores and tells
// the state reached. True when restored.
bool RestoreDocumentState(const documents::DocumentContext& context, int esercizio, long long numero);

// The state name shown after a restore.
QString CollectionStateName(int state);

// The list of the client's invoices to link: columns TipoDoc, Anno, Serie,
// Numero, DataDoc, Denominazione, Netto, IDFattura, newest first; the
// client code is its one parameter.
QString ClientInvoicesQuery(db::Connection& connection);

// Links invoice `idFattura` (MovMagTestata.ID) to payment row `idRata`.
bool LinkInvoiceToCollection(const documents::DocumentContext& context, long long idRata, long long idFattura);

}  // namespace velmarp::collections
