#pragma once
// The check run before a document is exported as an electronic invoice:
// whether the company data and the document with its client allow one, and
// what the user must fix. Codes, postcodes and e-mail addresses are checked
// by the rules of the shipped schema's types, so a document that passes is
// not refused by the schema for them.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/FixedDecimal.h"

namespace velmarp {

// The company record as the check reads it.
struct PrecheckAzienda {
    QString CodNaz;
    QString CF;
    QString PIVA;
    QString NumREA;
    QString PrvREA;
    QString Email;
    QString RegimeFiscale;
    QString Cap;
};

// One VAT code as the document uses it: a line with an amount, the
// contribution line or a VAT summary row, with the nature the export would
// write for it (NaturaIVA of the code when the rate is zero).
struct PrecheckIvaUso {
    QString CodIVA;
    Decimal8 Aliquota;
    QString Natura;
};

// The document with its type's category and its client.
struct PrecheckDocumento {
    QString Categoria;  // empty: the type has no category
    QDate DataDoc;
    bool HaRighe = false;
    bool ClienteTrovato = false;
    QString cmclcodcli;  // the client's code
    QString cmclcodnaz;
    QString cmclcfiscale;
    QString cmclpiva;
    QString CodUfficioPA;
    bool cmclpersfis = false;  // natural person
    QString PEC;
    QString cmclcap;
    std::vector<PrecheckIvaUso> IvaUsi;
    bool HaRitenuta = false;     // the document's withholding total is not zero
    QStringList CodiciRitenuta;  // the withholding codes at rate zero of its rows with an amount and of the contribution, each once
};

// The client's postcode as the export writes it: its first five characters
// in capitals.
QString ExportedCap(const QString& cmclcap);

// "1;" when the document may be exported, else "0;", followed by the
// messages, each ending in CR LF. `leggiDocumento` gives the document (nothing
// when there is none) and is called only when the company checks pass.
QString Doc2XMLCheck(const PrecheckAzienda& azienda,
                     const std::function<std::optional<PrecheckDocumento>()>& leggiDocumento);

}  // namespace velmarp
