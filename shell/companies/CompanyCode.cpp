/*
 * Accepts a code by its length and by ASCII ranges, and builds the refusal text from the same
 * limit.
 */
#include "companies/CompanyCode.h"

namespace velmarp {

bool IsValidCompanyCode(const QString& code) {
    if (code.isEmpty() || code.size() > kCompanyCodeMaxLength) return false;
    // Accented letters fail the range tests: "AZ_01" passes, "Città" is refused at its last
    // character.
    for (const QChar c : code) {
        const ushort u = c.unicode();
        const bool letter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        const bool digit = u >= '0' && u <= '9';
        if (!letter && !digit && u != '_' && u != '-') return false;
    }
    return true;
}

QString InvalidCompanyCodeMessage() {
    return QStringLiteral("Il codice azienda può contenere solo lettere, cifre, \"_\" e \"-\" e può essere lungo al "
                          "massimo %1 caratteri.")
        .arg(kCompanyCodeMaxLength);
}

}  // namespace velmarp
