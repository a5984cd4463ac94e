#pragma once
// Builds the bytes of a FatturaPA 1.2 file from the data sets: UTF-8 with a
// byte-order mark, one element per line, tabs for nesting, CR LF line ends,
// elements with an empty value left out. Both writers (the e-invoice object
// and the public-administration writer) build through here.

#include <QByteArray>
#include <QStringList>

#include "FtelDataSets.h"

namespace velmarp {

// The sets of one document as the builder reads them.
struct FatturaSource {
    const TrasmissioneRecord& TRASMISSIONE;
    const AziendaRecord& AZIENDA;
    const DocRecord& DOC;
    const std::vector<DocRigaRecord>& DOCRIGHE;
    const std::vector<DocIvaRecord>& DOCIVA;
    const std::vector<DocScadRecord>& DOCSCAD;
};
FatturaSource SourceOf(const FtelDataSets& sets);

struct FatturaLayout {
    // The schema version ("1.2"): the stylesheet name, namespace and schema location.
    QString fileVersion;
    // Whether the lines' further data become AltriDatiGestionali groups.
    bool altriDatiGestionali = true;
    // Files to attach; paths that are empty or cannot be read are passed over.
    QStringList attachments;
};

// The whole file, validated against the shipped official schema and checked
// by the exchange system's rules on the fund and the arithmetic
// (ExchangeRules.h). Throws FatturaRefused when the data would make a file
// that the schema or the exchange system refuses (the complaints in Italian, one a line), AppError
// when an attachment cannot be read.
QByteArray BuildFatturaXml(const FatturaSource& source, const FatturaLayout& layout);

// The FatturaPA namespace of a schema version.
QString FatturaNamespace(const QString& fileVersion);

}  // namespace velmarp
