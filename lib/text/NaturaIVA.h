#pragma once
// The FatturaPA nature of a VAT code that charges no tax.

#include <QDate>
#include <QString>
#include <QStringList>

namespace velmarp {

// What the VAT codes table (TabIVA) says of one code.
struct VatCodeNature {
    // The detailed nature stored with the code ("N2.1" ... "N6.9"); empty
    // when none was set.
    QString NaturaFE;
    bool NonImponibile = false;
    bool Esente = false;
    bool FuoriCampo = false;
    int Articolo = 0;
};

// The stored nature when set; else derived from the flags: not taxable N3,
// exempt N4, outside the scope N2, and N1 for an exempt or out-of-scope code
// of article 15; empty for a taxed code.
QString NaturaIVA(const VatCodeNature& code);

// Whether the official schema lists the nature.
bool IsNaturaFattura(const QString& natura);
// N2, N3 and N6 without their detail: the exchange system refuses them on
// documents dated from NatureGenericheRifiutateDal() on.
bool IsNaturaGenerica(const QString& natura);
QDate NatureGenericheRifiutateDal();
// What the VAT codes editor offers and keeps as a code's detailed nature: the
// empty text or a listed nature other than the generic ones.
bool IsNaturaDettagliata(const QString& natura);
QStringList NatureDettagliate();
// A zero-rate code whose nature (stored, else from its flags) is empty or
// generic cannot be written on an e-invoice as it stands.
bool NaturaDaConfermare(bool aliquotaZero, const VatCodeNature& code);

}  // namespace velmarp
