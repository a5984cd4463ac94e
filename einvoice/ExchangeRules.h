#pragma once
// What the exchange system checks in a FatturaPA file beyond the schema, so
// that a file it would refuse is never written: the welfare fund's type when
// a document carries a contribution, and the arithmetic of its lines, VAT
// summary and total.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "FtelDataSets.h"

namespace velmarp {

// The refusal of a document whose contribution has no fund type (the file
// would leave out the contribution while its VAT summary counts it); empty
// when there is nothing to say.
QString MissingFundType(const DocRecord& doc);

// The exchange system's arithmetic on a file the schema accepts, body by
// body: each line's PrezzoTotale is PrezzoUnitario × Quantita after its
// ScontoMaggiorazione (± 0,01); for each rate (and nature, at rate zero) the
// summaries' ImponibileImporto are the lines' PrezzoTotale plus the fund's
// ImportoContributoCassa plus their Arrotondamento (± 1,00); each summary's
// Imposta is ImponibileImporto × AliquotaIVA / 100 (± 0,01); every rate of
// the lines and of the fund has its summary; ImportoTotaleDocumento is the
// summaries' taxable and tax after the document's ScontoMaggiorazione and
// Arrotondamento (± 0,01). One complaint per fault, each a full message with
// the rule's own words; empty when the file adds up.
QStringList ArithmeticComplaints(const QByteArray& fileBytes);

}  // namespace velmarp
