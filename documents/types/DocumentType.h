#pragma once
// The record of a document type (TipiDoc with its 'REPORT' and 'DOC'
// extension rows) and of a document causal (TabCauMagaz).

#include <QString>
#include <vector>

#include "prints/TypeReports.h"
#include "records/DocumentContext.h"

namespace velmarp::documents {

using reports::TypeReport;

// Flags of the type's 'DOC' row.
inline constexpr int DocFlagSupplierCode = 1;
inline constexpr int DocFlagNonConformity = 4;
inline constexpr int DocFlagPosition = 8;

struct TipoDocInfo {
    QString Codice, Descrizione, Categoria, CodCauMag, CodDep, DocSerie;
    bool FlgMovCont = false;
    QString CodCauCont, Protocollo, Serie;  // empty unless FlgMovCont
    bool GestioneRit = false, GestioneCPA = false;
    QString CauAmmesse;  // "|A|B|": a causal is allowed when "|code|" occurs in it
    bool FlgNewDoc = false;
    QString NewDocTipo, NewDocCau, NewDocSerie, NewDocDes;
    bool RichiediEvasione = false;
    QString TipoDocNum;
    std::vector<TypeReport> Reports;
    bool FlgTrasporto = false;
    bool FlgScadenze = false, FlgImballi = false, FlgUM2 = false;
    bool FlgControlloDate = false;
    int DocFlags = 0;

    bool exists() const { return !Codice.isEmpty(); }
    // Compared without regard to case.
    bool allowsCausal(const QString& causal) const;
    // Whether its documents must name their payment terms (the due dates
    // their collections are kept on come from them): invoices, credit notes,
    // fee and pro-forma notes, and whatever is posted to accounting. The
    // editor refuses to save one without; a run leaves out a party that has none.
    bool requiresPaymentTerms() const;
    // Whether its documents are credit notes (category "NC").
    bool isCreditNote() const;
    // Whether its documents are issued to the party once made (invoices,
    // credit and debit notes, fee notes: categories "FA", "NC", "ND", "PA"):
    // no later document rewrites their rows or totals.
    bool isIssued() const;
};

struct CausaleMagazzino {
    QString Codice, Descrizione, CauLink;
    int ValoreProp = 0, Visualizza = 0;
    QString TipoMov;  // 'V', 'A', 'X' (an empty column reads 'X'); empty when the causal does not exist
    QString TipoControparte, CodLis;
    int EsistenzaQTA = 0, EsistenzaVAL = 0, ImpegnatoQTA = 0, ImpegnatoVAL = 0, OrdinatoQTA = 0, OrdinatoVAL = 0,
        ProgCarQTA = 0, ProgCarVAL = 0, progScaQta = 0, progScaVal = 0;
    bool AggDataUltAcq = false, AggUltCostoAcq = false, AggDataUltVen = false, AggUltPrezzoVen = false,
         AggGiacIniziale = false, MovimentaDIBA = false;
};

// The record of a type; the empty record for a code that does not exist, or
// after a read error (shown under "Recupero parametri tipo documento").
TipoDocInfo RecuperoParametriTipoDocumento(const DocumentContext& context, const QString& codice);

// The record of a causal; empty texts, zero signs and false flags for a code
// that does not exist. Errors reach the caller.
CausaleMagazzino RecuperoCausaleMagazzino(const DocumentContext& context, const QString& codice);

// "|A|B|" from "A|B", "|A|B|" or "" ("|").
QString NormaliseCausalList(const QString& list);

}  // namespace velmarp::documents
