#pragma once
// What the exchange system checks in a FatturaPA file beyond the schema, so
// that a file it would refuse is never written: the welfare fund's type when
// a document carries a contribution, the arithmetic of its lines and VAT
// summary, and the withholding data its lines and fund declare. Only checks
// the exchange system itself makes are here: it does not check the document's
// total (ImportoTotaleDocumento), which may leave out a document discount
// already in the lines or carry a rounding of either sign, so neither is this.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "FtelDataSets.h"

namespace velmarp {

// The refusal of a document whose contribution has no fund type (the file
// would leave out the contribution while its VAT summary counts it); empty
// when there is nothing to say.
QString MissingFundType(const DocRecord& doc);

// The exchange system's checks on a file the schema accepts, body by body,
// with its codes: each line's PrezzoTotale is PrezzoUnitario × Quantita after
// its ScontoMaggiorazione, in their order, a percentage on the price reached so
// far and an amount on the unit price (00423, ± 0,01); for each rate (and
// nature, at rate zero) the summaries' ImponibileImporto are the lines'
// PrezzoTotale plus the fund's ImportoContributoCassa plus their
// Arrotondamento (00422, ± 1,00); each summary's Imposta is ImponibileImporto
// × AliquotaIVA / 100 (00421, ± 0,01); every rate of the lines and of the fund
// has its summary (00419); a line or a fund with Ritenuta SI needs DatiRitenuta
// (00411, 00415). One complaint per fault, each a full message with the rule's
// own words; empty when the file passes.
QStringList ArithmeticComplaints(const QByteArray& fileBytes);

}  // namespace velmarp
