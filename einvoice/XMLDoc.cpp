/*
 * Checks the data sets of an invoice to a public administration, then hands them to the shared
 * writer. Save runs ValidaDatiFattura first and stops at its message, so WriteFattura is reached
 * only with data that passed. The transmission record is rebuilt in the form the shared writer
 * takes, while the other sets go on as they are. The target path comes from XMLFile, which has to
 * be set before Save.
 */
#include "XMLDoc.h"

#include "ExchangeRules.h"
#include "FtelErrors.h"
#include "WriteFattura.h"
#include "core/Prompt.h"

namespace velmarp {
namespace {

// These three texts are shared because country, fiscal code and e-mail are checked both in the
// transmission record and in the company record.
const QString kCedenteCodNaz = QStringLiteral(
    "Codice nazione del cedente/prestatore mancante. Controllare i dati in anagrafica azienda");
const QString kCedenteCF = QStringLiteral(
    "Codice fiscale del cedente/prestatore mancante. Controllare i dati in anagrafica azienda");
const QString kCedenteEMail = QStringLiteral(
    "Email del cedente/prestatore mancante. Controllare i dati in anagrafica azienda");

}  // namespace

QString XMLDoc::ValidaDatiFattura(const XmlDocDataSets& sets) {
    const PaTrasmissioneRecord& t = sets.TRASMISSIONE;
    const AziendaRecord& a = sets.AZIENDA;
    const DocRecord& d = sets.DOC;
    const QString fundType = MissingFundType(d);
    // The order of the rows decides which message is given when several checks fail. For the
    // client one of fiscal code and VAT number is enough; a CUP or a CIG alone already requires
    // OrdAcq_Documento.
    const std::pair<bool, QString> checks[] = {
        {t.CodNaz.isEmpty(), kCedenteCodNaz},
        {t.CF.isEmpty(), kCedenteCF},
        {t.CodiceUfficio.isEmpty(),
         QStringLiteral("Codice ufficio del committente (cliente) mancante. Controllare i dati in anagrafica cliente")},
        {t.EMail.isEmpty(), kCedenteEMail},
        {a.CodNaz.isEmpty(), kCedenteCodNaz},
        {a.PIVA.isEmpty(),
         QStringLiteral("Partita IVA del cedente/prestatore mancante. Controllare i dati in anagrafica azienda")},
        {a.CF.isEmpty(), kCedenteCF},
        {a.RegimeFiscale.isEmpty(),
         QStringLiteral("Regime fiscale del cedente/prestatore non impostato. Controllare i dati in anagrafica azienda")},
        {a.EMail.isEmpty(), kCedenteEMail},
        {d.TipoDoc.isEmpty(), QStringLiteral("Tipo documento non valido o non previsto nell'esportazione.")},
        {d.AnagCodNaz.isEmpty(), QStringLiteral("Codice nazione non specificato per il cliente.")},
        {d.AnagCF.isEmpty() && d.AnagPIVA.isEmpty(),
         QStringLiteral("Partita IVA e Codice fiscale non specificati per il cliente.")},
        {!fundType.isEmpty(), fundType},
        {(!d.OrdAcq_CUP.isEmpty() || !d.OrdAcq_CIG.isEmpty()) && d.OrdAcq_Documento.isEmpty(),
         QStringLiteral("In presenza di codici C.U.P. o C.I.G. è necessario specificare un numero documento di "
                        "riferimento.")},
    };
    for (const auto& [fails, message] : checks)
        if (fails) return message;
    return QString();
}

int XMLDoc::Save(const XmlDocDataSets& sets) const {
    const QString failed = ValidaDatiFattura(sets);
    if (!failed.isEmpty()) {
        ShowMessage(failed, QString(), PromptIcon::Warning);
        return FtelNotWritten;
    }
    const PaTrasmissioneRecord& pa = sets.TRASMISSIONE;
    TrasmissioneRecord t;
    t.CodNaz = pa.CodNaz;
    t.CF = pa.CF;
    // Padding only lengthens: 42 becomes "00042", while 123456 keeps its six digits.
    t.ProgInvio = QString::number(pa.ProgInvio).rightJustified(5, QLatin1Char('0'));
    t.FormatoTrasmissione = QStringLiteral("FPA12");
    // The office code takes the place of the general recipient code, under the FPA12 format set
    // above.
    t.CodiceDestinatario = pa.CodiceUfficio;
    t.Tel = pa.Tel;
    t.EMail = pa.EMail;
    FatturaLayout layout;
    layout.fileVersion = QStringLiteral("1.2");
    layout.altriDatiGestionali = false;
    const FatturaSource source{t, sets.AZIENDA, sets.DOC, sets.DOCRIGHE, sets.DOCIVA, sets.DOCSCAD};
    return WriteFattura(source, layout, XMLFile, QStringLiteral("Creazione file XML  [XMLDoc.Save]"));
}

}  // namespace velmarp
