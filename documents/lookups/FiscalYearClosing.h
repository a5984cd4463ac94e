#pragma once
// Whether a fiscal year, or its stock, is closed.

#include <QDateTime>

#include "records/DocumentContext.h"

namespace velmarp::documents {

// ControlloEsercizioChiuso. With `stock` false: true when the year is closed
// (esczflag 2). With `stock` true: true when the year has a stock closing
// date, which goes to `closingDate`. False for a year that does not exist.
// Errors reach the caller.
bool ControlloEsercizioChiuso(const DocumentContext& context, int esercizio, bool stock, QDateTime& closingDate);

}  // namespace velmarp::documents
