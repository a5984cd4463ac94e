#pragma once
// The price of a catalogue service for a client on a day, as the services
// register proposes it.

#include <QDate>
#include <QString>

#include "core/FixedDecimal.h"
#include "records/DocumentContext.h"

namespace velmarp::documents {

// GetPrezzoServizio: the price of the client's list valid on the day (its
// own list "C." + code when it has one, else its general list; dated rows
// before undated ones), or the service's standard price when there is no
// list, no row or a price of 0. An invalid date means today. Errors reach
// the caller.
Decimal8 GetPrezzoServizio(const DocumentContext& context, const QString& codArt, const QString& codCli,
                           const QDate& date = QDate());

}  // namespace velmarp::documents
