#pragma once
// Renumbering a new document within its series, and the check extension
// components make before changing a document.

#include <QString>
#include <QVariantList>

#include "records/DocumentContext.h"

namespace velmarp::documents {

inline constexpr int RenumberDone = 0;
inline constexpr int RenumberNotDone = -9;

// Gives document (esercizio, numReg), still new and with no completed row, a
// new number and date in its series: asks first whether to go on when its
// e-invoice was written (the file carries the old number), then asks both, the
// number one that no type of the document's numbering holds (and below
// HighestStoredNumber, which the counter must pass), the date between
// those of the neighbouring numbers of the numbering (or the bounds of the
// document's fiscal year), confirms, then in one transaction checks number
// and date again, writes them with the registration date, gives the old
// number back to the series' counter and keeps the counter ahead of the new
// number, writes the audit row and raises "DocCambiaNumero" to the
// extensions (which may veto).
// RenumberDone, or RenumberNotDone when refused, cancelled, vetoed or failed.
// Refused to a profile without the administration of documents.
int DocCambiaNumero(const DocumentContext& context, int esercizio, long long numReg);

// Mode 0, params (fiscal year, series, document number): -9 with the
// message in `sRetMsg` when an accounting movement of the year already
// registers that series and number, else 0. Any other mode answers 0 at
// once. Errors reach the caller.
int DocCheck(db::Connection& connection, int checkMode, QString& sRetMsg, const QVariantList& params);

}  // namespace velmarp::documents
