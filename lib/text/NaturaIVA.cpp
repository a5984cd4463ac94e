/*
 * Derives the nature of a VAT code and sorts natures into listed, generic and detailed. The
 * membership test and the list of detailed natures read the same static list, so a nature added
 * there reaches both.
 */
#include "text/NaturaIVA.h"

namespace velmarp {

namespace {

const QStringList& listedNatures() {
    static const QStringList listed = {
        "N1",   "N2",   "N2.1", "N2.2", "N3",   "N3.1", "N3.2", "N3.3", "N3.4", "N3.5", "N3.6", "N4",
        "N5",   "N6",   "N6.1", "N6.2", "N6.3", "N6.4", "N6.5", "N6.6", "N6.7", "N6.8", "N6.9", "N7",
    };
    return listed;
}

}  // namespace

QString NaturaIVA(const VatCodeNature& code) {
    const QString stored = code.NaturaFE.trimmed();
    if (!stored.isEmpty()) return stored;
    // Returns before the article is looked at: a code of article 15 with this flag gives N3, not
    // N1.
    if (code.NonImponibile) return QStringLiteral("N3");
    QString natura;
    if (code.Esente)
        natura = QStringLiteral("N4");
    else if (code.FuoriCampo)
        natura = QStringLiteral("N2");
    else
        return QString();
    return code.Articolo == 15 ? QStringLiteral("N1") : natura;
}

bool IsNaturaFattura(const QString& natura) {
    return listedNatures().contains(natura);
}

bool IsNaturaGenerica(const QString& natura) {
    return natura == QLatin1String("N2") || natura == QLatin1String("N3") || natura == QLatin1String("N6");
}

QDate NatureGenericheRifiutateDal() { return QDate(2021, 1, 1); }


bool IsNaturaDettagliata(const QString& natura) {
    // The empty text is let in explicitly, as it is not in the list.
    return natura.isEmpty() || (IsNaturaFattura(natura) && !IsNaturaGenerica(natura));
}

QStringList NatureDettagliate() {
    QStringList out;
    for (const QString& n : listedNatures())
        if (!IsNaturaGenerica(n)) out << n;
    return out;
}

bool NaturaDaConfermare(bool aliquotaZero, const VatCodeNature& code) {
    if (!aliquotaZero) return false;
    const QString natura = NaturaIVA(code);
    // Without a stored nature the flags can give N1 to N4; of these N2 and N3 still need
    // confirming, N1 and N4 do not.
    return natura.isEmpty() || IsNaturaGenerica(natura);
}

}  // namespace velmarp
