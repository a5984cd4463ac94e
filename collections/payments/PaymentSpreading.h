#pragma once
// A payment spread over the open instalments of a document, in instalment
// order, splitting the instalment it covers only in part.

#include <QDate>
#include <QString>
#include <vector>

#include "core/FixedDecimal.h"
#include "records/DocumentContext.h"

namespace velmarp::collections {

// Bit of RipartisciPagamento's flags: the payment writes off the residual
// (the instalments it settles get the payment type "AB").
inline constexpr int PaymentFlagWriteOff = 1;
// RipartisciPagamento's answer when the document has nothing open.
inline constexpr int PaymentNoOpenInstalments = 247;

// Whether `paid` comes within half a cent of `open` (company currency, of the
// same sign): what it leaves is a rest of an amount converted from another
// currency to four places, which no payment can collect. It pays `open` off.
bool PaysOff(Money open, Money paid);

// Settles the open amounts of document (esercizio, numRegMag) with `importo`
// (company currency, negative for credit notes) in instalment order (see
// DocumentInstalments): each instalment of the payment's sign is settled in
// full while the amount lasts (or falls short of it by what PaysOff
// forgives), and the one covered in part is split, the open rest becoming
// the next instalment. An instalment paid in part is first cut to that part
// (settled, its date and link kept) with its rest after it as an open
// instalment; a settled instalment is never paid. `lng1` links the settling invoice (0 for none); `note`,
// when not empty, is stored on the settled instalments. What could not be
// placed is left in `remainder`; `settled` gets the instalments paid, in order; `collected` what the
// document's instalments hold as collected afterwards (as CollectedForDocument reads it). 0, or
// PaymentNoOpenInstalments (nothing written). Runs in a transaction (or savepoint) of its own; database errors
// are thrown to the caller.
int RipartisciPagamento(const documents::DocumentContext& context, int esercizio, long long numRegMag, Money importo,
                        const QDate& dataPag, int flags, long long lng1, const QString& note,
                        Money* remainder = nullptr, std::vector<long long>* settled = nullptr,
                        Money* collected = nullptr);

}  // namespace velmarp::collections
