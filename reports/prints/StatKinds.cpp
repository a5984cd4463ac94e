/*
 * Builds the catalogue of printable statistics and commission reports, pairing each numeric code
 * with its texts and its .rpt report name. The tables are rebuilt on each call because the
 * headings depend on the party type. StatKinds gives the list for a mode, while StatKindOf looks
 * up one code and also finds the statistics that the list leaves out. Codes are unique only within
 * a mode, so a code must travel with its mode: 1 is stat.anagart.rpt among the statistics but
 * provv.agedoc.rpt among the commissions.
 */
#include "prints/StatKinds.h"

namespace velmarp::reports {

QString PartyWord(QChar partyType) {
    // Case does not matter, so 'f' gives "Fornitore" as 'F' does. N, a null character and anything
    // else fall to "Nominativo".
    switch (partyType.toUpper().unicode()) {
    case 'C': return QStringLiteral("Cliente");
    case 'F': return QStringLiteral("Fornitore");
    default: return QStringLiteral("Nominativo");
    }
}

namespace {

std::vector<StatKind> statistics(QChar partyType, bool withHidden) {
    const QString w = PartyWord(partyType);
    // Suppliers switch the heading from turnover to purchases for codes 0, 1, 4 and 9 only; the
    // other headings change at most in the party word.
    const bool f = partyType.toUpper() == QLatin1Char('F');
    const QString pctSubtitle = QStringLiteral("(* i valori di fatturato sono imponibili)");
    // The order here is the order StatKinds returns, not that of the codes: the third entry has
    // code 5. Select by code, never by position.
    std::vector<StatKind> kinds = {
        {0, QStringLiteral("Cliente (fatturato totale)"), QStringLiteral("stat.anag.rpt"),
         (f ? QStringLiteral("Acquisti per ") : QStringLiteral("Fatturato totale per ")) + w, {}},
        {1, QStringLiteral("Cliente (dettaglio x servizio)"), QStringLiteral("stat.anagart.rpt"),
         (f ? QStringLiteral("Acquisti per ") : QStringLiteral("Fatturato per ")) + w + QStringLiteral("/articolo"), {}},
        {5, QStringLiteral("Cliente (Totali estesi)"), QStringLiteral("stat.anag.rit.rpt"),
         QStringLiteral("Fatturato esteso x cliente"), {}},
        {7, QStringLiteral("Tipologia - Cliente (totali)"), QStringLiteral("stat.tipoanag.rpt"),
         QStringLiteral("Fatturato per Tipologia/") + w, {}},
        {8, QStringLiteral("Tipologia - Cliente (dettaglio x servizio)"), QStringLiteral("stat.tipoanagart.rpt"),
         QStringLiteral("Fatturato per Tipologia/") + w + QStringLiteral("/servizio"), {}},
        {4, QStringLiteral("Servizio (totali)"), QStringLiteral("stat.art.rpt"),
         f ? QStringLiteral("Acquisti per articolo") : QStringLiteral("Fatturato per servizio"), {}},
        {9, QStringLiteral("Servizio (totali per gruppo/linea)"), QStringLiteral("stat.grpart.rpt"),
         f ? QStringLiteral("Acquisti per gruppo/linea") : QStringLiteral("Fatturato per gruppo/categoria"), {}},
        {10, QStringLiteral("Fatturato % per codice servizio"), QStringLiteral("stat.art.fattpct.rpt"),
         QStringLiteral("Fatturato % per servizio, in ordine di fatturato"), pctSubtitle},
        {11, QStringLiteral("Fatturato % per gruppo/categoria servizi"), QStringLiteral("stat.grpart.fattpct.rpt"),
         QStringLiteral("Fatturato % per gruppo/categoria servizi, in ordine di fatturato"), pctSubtitle},
        {12, QStringLiteral("Fatturato % per tipologia cliente"), QStringLiteral("stat.tipoanag.fattpct.rpt"),
         QStringLiteral("Fatturato % per Tipologia ") + w, {}},
    };
    // These kinds have an empty second text, so they are added only for the lookup by code and
    // stay out of the list from StatKinds.
    if (withHidden) {
        kinds.push_back({2, QString(), QStringLiteral("stat.zonaanag.rpt"), QStringLiteral("Venduto per Zona/") + w, {}});
        kinds.push_back({3, QString(), QStringLiteral("stat.zonaanagart.rpt"),
                         QStringLiteral("Venduto per Zona/") + w + QStringLiteral("/articolo"), {}});
        kinds.push_back({6, QString(), QStringLiteral("stat.art.marg.rpt"),
                         QStringLiteral("Venduto per articolo (con margini)"), {}});
    }
    return kinds;
}

std::vector<StatKind> commissions(QChar partyType) {
    const QString w = PartyWord(partyType);
    // The party type alters only the word in headings 0, 2 and 3; there is no separate supplier
    // wording.
    return {
        {0, QStringLiteral("Agente/totali x Cliente"), QStringLiteral("provv.ageanag.rpt"),
         QStringLiteral("Provvigioni per Agente/") + w, {}},
        {1, QStringLiteral("Agente/dettaglio documenti"), QStringLiteral("provv.agedoc.rpt"),
         QStringLiteral("Provvigioni per Agente/documento"), {}},
        {2, QStringLiteral("Agente/dettaglio documenti x Cliente"), QStringLiteral("provv.ageanagdoc.rpt"),
         QStringLiteral("Provvigioni per Agente/") + w + QStringLiteral("/documento"), {}},
        {3, QStringLiteral("Zona/Agente/totali x Cliente"), QStringLiteral("provv.zonaageanag.rpt"),
         QStringLiteral("Provvigioni per Zona/Agente/") + w, {}},
        {4, QStringLiteral("Zona/Agente/dettaglio documenti"), QStringLiteral("provv.zonaagedoc.rpt"),
         QStringLiteral("Provvigioni per Zona/Agente/documento"), {}},
    };
}

}  // namespace

std::vector<StatKind> StatKinds(StatMode mode, QChar partyType) {
    // Any mode other than Statistics gets the commissions.
    return mode == StatMode::Statistics ? statistics(partyType, false) : commissions(partyType);
}

std::optional<StatKind> StatKindOf(StatMode mode, int code, QChar partyType) {
    // Passing true here lets codes 2, 3 and 6 resolve even though StatKinds does not offer them.
    const std::vector<StatKind> kinds = mode == StatMode::Statistics ? statistics(partyType, true) : commissions(partyType);
    // The first match wins, so a code repeated within a mode would hide the later entry. The
    // result is a copy, since the table dies on return.
    for (const StatKind& k : kinds)
        if (k.code == code) return k;
    // An unknown code, such as 5 among the commissions, yields an empty optional that the caller
    // must test.
    return std::nullopt;
}

}  // namespace velmarp::reports
