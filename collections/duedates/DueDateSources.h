#pragma once
// What a due-date registration is built from: a stored document, or a
// registration of the accounting program that shares the company database.

#include <QDate>
#include <QString>
#include <optional>

#include "core/FixedDecimal.h"
#include "records/DocumentContext.h"

namespace velmarp::collections {

struct ScadenzeSource {
    // The schedule's inputs, document currency, unsigned.
    QString CodPag;
    long long PianoPag = 0;
    QDate DataIni;
    Money Imponibile, Imposta, Totale, Spese;
    QString CodVal;
    Decimal8 Cambio;  // company-currency units per document-currency unit
    QString CodAgente, CodBanca;
    // The header's description of the party and the document.
    QString Tipo, CodAnag, Causale, SerieDoc, Documento;
    long long NumDoc = 0;
    QDate DataDoc;
};

// The document (esercizio, numRegMag), amounts net of its withholding tax
// (converted to the document currency); nullopt when it does not exist.
// An exchange rate that cannot be found is an error (thrown).
std::optional<ScadenzeSource> DocumentSource(const documents::DocumentContext& context, int esercizio,
                                             long long numRegMag);

// The accounting registration (esercizio, numRegCont); agent, bank and plan of
// the document numRegMag when not 0. nullopt when the registration does not
// exist. An exchange rate that cannot be found is an error (thrown).
std::optional<ScadenzeSource> RegistrationSource(const documents::DocumentContext& context, int esercizio,
                                                 long long numRegCont, long long numRegMag);

}  // namespace velmarp::collections
