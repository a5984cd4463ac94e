#pragma once
// The FatturaPA data sets of one stored document: the company, the document
// header with its type, causal and client, its lines, its VAT summary and its
// instalments, read from the company database. Every amount is in the
// document's currency, the one written as Divisa.

#include <optional>

#include "Doc2XMLCheck.h"
#include "text/Iban.h"
#include "FtelDataSets.h"
#include "records/DocumentContext.h"

namespace velmarp {

// The company's record as the export writes it, read once for the pre-check
// and the file: its own block and what the lines and instalments take.
struct ExportCompany {
    bool found = false;  // false: no company row, every field empty
    AziendaRecord azienda;
    QString tipoCassa;
    QString bankCode;  // the company's own bank (CodBanca)
    IbanParts account; // its account there, as stored
};

// The company record of the saved query _sp_Azienda. Throws DbError.
ExportCompany ReadExportCompany(db::Connection& company);

// The fields of the record the pre-check looks at.
PrecheckAzienda PrecheckAziendaOf(const ExportCompany& company);

// The six sets of document (esercizio, numero); nothing when there is no such
// header with a type, a causal and a client. Throws DbError.
std::optional<FtelDataSets> ReadDocExportData(const documents::DocumentContext& context, int esercizio,
                                              long long numero);

// The same with the company record already read.
std::optional<FtelDataSets> ReadDocExportData(const documents::DocumentContext& context, const ExportCompany& company,
                                              int esercizio, long long numero);

// The account the client pays instalment `idRata` (ScadRighe.IDRec) into, as
// the payment block names it: "IBAN " and the IBAN of the company's own bank,
// or "ABI " and "CAB " the codes of the client's bank a Ri.Ba. is drawn on;
// empty when it names none or an account that makes no valid IBAN. Throws DbError.
QString InstalmentPayeeText(db::Connection& company, long long idRata);

}  // namespace velmarp
