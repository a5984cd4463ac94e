/*
 * Supplies the fixed choices for tax regime and pension fund, and finds a choice again from its
 * stored code. The lists and SelectItemByCode are tied together by the form of the items: whatever
 * stands before the first colon is the code, and the rest is only for the reader. An item without
 * a colon can therefore be shown but never found by code.
 */
#include "company/CompanyLists.h"

#include <QComboBox>

namespace velmarp {

// Positions do not follow the code numbers, because RF03 is absent: RF02 stands at index 1 and
// RF04 at index 2. Code that needs a regime must go by the text before the colon, not by the
// index.
const QStringList& TaxRegimeItems() {
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold on to it.
    static const QStringList items = {
        QStringLiteral("RF01: Ordinario"),
        QStringLiteral("RF02: Contribuenti minimi (art.1, c.96-117, L. 244/07)"),
        QStringLiteral("RF04: Agricoltura e attività connesse e pesca (artt.34 e 34-bis, DPR 633/72)"),
        QStringLiteral("RF05: Vendita sali e tabacchi (art.74, c.1, DPR. 633/72)"),
        QStringLiteral("RF06: Commercio fiammiferi (art.74, c.1, DPR 633/72)"),
        QStringLiteral("RF07: Editoria (art.74, c.1, DPR 633/72)"),
        QStringLiteral("RF08: Gestione servizi telefonia pubblica (art.74, c.1, DPR 633/72)"),
        QStringLiteral("RF09: Rivendita documenti di trasporto pubblico e di sosta (art.74, c.1, DPR 633/72)"),
        QStringLiteral("RF10: Intrattenimenti, giochi e altre attività di cui alla tariffa allegata al DPR 640/72 "
                       "(art.74, c.6, DPR 633/72)"),
        QStringLiteral("RF11: Agenzie viaggi e turismo (art.74-ter, DPR 633/72)"),
        QStringLiteral("RF12: Agriturismo (art.5, c.2, L. 413/91)"),
        QStringLiteral("RF13: Vendite a domicilio (art.25-bis, c.6, DPR 600/73)"),
        QStringLiteral("RF14: Rivendita beni usati, oggetti d\u2019arte, d\u2019antiquariato o da collezione "
                       "(art.36, DL 41/95)"),
        QStringLiteral("RF15: Agenzie di vendite all\u2019asta di oggetti   d\u2019arte, antiquariato o da collezione "
                       "(art.40-bis, DL 41/95)"),
        QStringLiteral("RF16: IVA per cassa P.A. (art.6, c.5, DPR 633/72)"),
        QStringLiteral("RF17: IVA per cassa soggetti con vol. d\u2019affari inferiore ad euro 200.000 "
                       "(art.7, DL 185/2008)"),
        QStringLiteral("RF18: Altro"),
        QStringLiteral("RF19: Regime forfettario (art.1, c.54-89, L. 190/2014)"),
    };
    return items;
}

// The empty item takes index 0, which makes each fund's index equal its number here, TC05 standing
// at index 5. That holds only while the list has no gaps, so a lookup should still use the code.
const QStringList& FundTypeItems() {
    static const QStringList items = {
        QString(),
        QStringLiteral("TC01: Cassa nazionale previdenza e assistenza avvocati e procuratori legali"),
        QStringLiteral("TC02: Cassa previdenza dottori commercialisti"),
        QStringLiteral("TC03: Cassa previdenza e assistenza geometri"),
        QStringLiteral("TC04: Cassa nazionale previdenza e assistenza ingegneri e architetti liberi professionisti"),
        QStringLiteral("TC05: Cassa nazionale del notariato"),
        QStringLiteral("TC06: Cassa nazionale previdenza e assistenza ragionieri e periti commerciali"),
        QStringLiteral("TC07: Ente nazionale assistenza agenti e rappresentanti di commercio (ENASARCO)"),
        QStringLiteral("TC08: Ente nazionale previdenza e assistenza consulenti del lavoro (ENPACL)"),
        QStringLiteral("TC09: Ente nazionale previdenza e assistenza medici (ENPAM)"),
        QStringLiteral("TC10: Ente nazionale previdenza e assistenza farmacisti (ENPAF)"),
        QStringLiteral("TC11: Ente nazionale previdenza e assistenza veterinari (ENPAV)"),
        QStringLiteral("TC12: Ente nazionale previdenza e assistenza impiegati dell'agricoltura (ENPAIA)"),
        QStringLiteral("TC13: Fondo previdenza impiegati imprese di spedizione e agenzie marittime"),
        QStringLiteral("TC14: Istituto nazionale previdenza giornalisti italiani (INPGI)"),
        QStringLiteral("TC15: Opera nazionale assistenza orfani sanitari italiani (ONAOSI)"),
        QStringLiteral("TC16: Cassa autonoma assistenza integrativa giornalisti italiani (CASAGIT)"),
        QStringLiteral("TC17: Ente previdenza periti industriali e periti industriali laureati (EPPI)"),
        QStringLiteral("TC18: Ente previdenza e assistenza pluricategoriale (EPAP)"),
        QStringLiteral("TC19: Ente nazionale previdenza e assistenza biologi (ENPAB)"),
        QStringLiteral("TC20: Ente nazionale previdenza e assistenza professione infermieristica (ENPAPI)"),
        QStringLiteral("TC21: Ente nazionale previdenza e assistenza psicologi (ENPAP)"),
        QStringLiteral("TC22: INPS"),
    };
    return items;
}

// Compares codes, not whole items, so a changed description does not stop a stored code from being
// found.
void SelectItemByCode(QComboBox* combo, const QString& code) {
    // Cleared first, so that a code which is not found cannot leave the previous company's choice
    // showing. Slots connected to the index change may see this -1 before the final index arrives.
    combo->setCurrentIndex(-1);
    const QString wanted = code.trimmed();
    // An empty code ends here with index -1; it does not select the empty first item of the fund
    // list.
    if (wanted.isEmpty()) return;
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        const int colon = item.indexOf(QLatin1Char(':'));
        // For " rf01 " the blanks are already gone, the colon of "RF01: Ordinario" is at 4, and
        // the four characters before it match without regard to case. The whole code must agree,
        // so "TC1" does not select "TC10".
        if (colon >= 0 && item.left(colon).trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

}  // namespace velmarp
