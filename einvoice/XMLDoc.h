#pragma once
// The writer of FatturaPA invoices addressed to public administrations:
// transmission format FPA12, the recipient named by the administration's
// six-character office code. Same file as the e-invoice object writes, less
// the certified-mail recipient, the lines' further data and attachments.

#include "FtelDataSets.h"

namespace velmarp {

// TRASMISSIONE of this writer: the progressive is a number, the recipient an
// office code.
struct PaTrasmissioneRecord {
    QString CodNaz;         // 2
    QString CF;             // 28
    int ProgInvio = 0;      // written with at least five digits
    QString CodiceUfficio;  // 6
    QString Tel;            // 12
    QString EMail;          // 256
};

struct XmlDocDataSets {
    PaTrasmissioneRecord TRASMISSIONE;
    AziendaRecord AZIENDA;
    DocRecord DOC;
    std::vector<DocRigaRecord> DOCRIGHE;
    std::vector<DocIvaRecord> DOCIVA;
    std::vector<DocScadRecord> DOCSCAD;
};

class XMLDoc {
public:
    // Full path of the file to write.
    QString XMLFile;

    // The first failing data check, as its message; empty when all pass.
    static QString ValidaDatiFattura(const XmlDocDataSets& sets);

    // Writes XMLFile, replacing it only once complete. Returns FtelWritten;
    // FtelNotWritten when a data check failed (its message was shown as a
    // warning); otherwise the error number, after the error reporter showed it.
    int Save(const XmlDocDataSets& sets) const;
};

}  // namespace velmarp
