/*
 * Decides whether a VAT number or fiscal code may be stored for a party, asking the user where the
 * rules leave a choice. Both public checks run through verify, which takes its texts, columns and
 * check-digit function from a Kind. A number with a right check digit is searched among the other
 * parties of the same type, and the outcome depends on the user's right and, for the VAT number,
 * on whether the client is already stored. MayAcceptDuplicateParty works out that right
 * separately; the caller passes its result in.
 */
#include "tax/PartyTaxChecks.h"

#include "core/Prompt.h"
#include "db/Connection.h"
#include "errors/ErrorReporter.h"
#include "session/AppSession.h"
#include "text/TaxCodeChecks.h"

namespace velmarp {

namespace {

const QString kTitle = QStringLiteral("Controllo dati fiscali");

// What differs between the two numbers. A new rule that holds for just one of them belongs here as
// a field, so that verify stays common to both.
struct Kind {
    QString name;           // "Partita I.V.A." / "Codice fiscale"
    QString wrongText;      // the question on a wrong check digit
    QString clientColumn;   // in TbClient
    QString supplierColumn; // in TbFornitori
    bool (*checkDigit)(const QString&);
    // Lets an already stored client keep a shared number after a question, even without the right;
    // set for the VAT number only.
    bool editingLetsThrough;
};

const Kind kVat{QStringLiteral("Partita I.V.A."),
                QStringLiteral("Partita I.V.A. non corretta! Proseguire comunque?"), QStringLiteral("cmclpiva"), QStringLiteral("cmfopiva"),
                &CheckDigitPIVA, true};
const Kind kFiscal{QStringLiteral("Codice fiscale"),
                   QStringLiteral("Codice fiscale non corretto! Proseguire comunque?"), QStringLiteral("cmclcfiscale"), QStringLiteral("cmfocfiscale"),
                   &CheckDigitCodFis, false};

// The code of another party holding the number; empty when none.
QString otherParty(db::Connection& company, const Kind& kind, const QString& number, const QString& codanag,
                   const QString& tipoAnag) {
    // The search stays within one table, so a client and a supplier with the same number do not
    // clash.
    const bool client = tipoAnag == QLatin1String("C");
    const QString table = client ? QStringLiteral("TbClient") : QStringLiteral("TbFornitori");
    const QString code = client ? QStringLiteral("cmclcodcli") : QStringLiteral("cmfocodfor");
    const QString column = client ? kind.clientColumn : kind.supplierColumn;
    // The party's own code is excluded, or saving it again unchanged would report it as its own
    // duplicate. With several holders, the first in code order is the one named.
    db::Recordset rs = company.query(
        company.dialect().limit(QStringLiteral("SELECT %1 FROM %2 WHERE %1 <> ? AND %3 = ? ORDER BY %1")
                                    .arg(code, table, column),
                                1),
        {Value(codanag), Value(number)});
    return rs.isEmpty() ? QString() : rs.value(0).toText();
}

// A client not yet saved gives no row, so it does not count as being edited.
bool isExistingClient(db::Connection& company, const QString& codanag) {
    return !company
                .query(company.dialect().limit(
                           QStringLiteral("SELECT cmclcodcli FROM TbClient WHERE cmclcodcli = ? ORDER BY cmclcodcli"), 1),
                       {Value(codanag)})
                .isEmpty();
}

bool verify(db::Connection& company, const Kind& kind, bool mayAcceptDuplicate, const QString& number,
            const QString& codanag, const QString& tipoAnag) {
    if (number.isEmpty()) return true;
    if (!kind.checkDigit(number)) return AskYesNo(kind.wrongText, kTitle, PromptIcon::Information);
    // Without a code the party's own row could not be excluded, and without a type the table to
    // search is unknown.
    if (codanag.isEmpty() || tipoAnag.isEmpty()) return true;
    try {
        const QString other = otherParty(company, kind, number, codanag, tipoAnag);
        if (other.isEmpty()) return true;
        // The client is looked up only when the right is missing and the kind allows it. So with a
        // shared number and no right, a stored client gets the question for the VAT number but a
        // refusal for the fiscal code.
        const bool mayGoOn = mayAcceptDuplicate || (kind.editingLetsThrough && isExistingClient(company, codanag));
        const QString head = QStringLiteral("%1 già esistente per il codice anagrafico '%2'").arg(kind.name, other);
        if (mayGoOn) return AskYesNo(head + QStringLiteral(" ! Proseguire comunque?"), kTitle, PromptIcon::Information);
        ShowMessage(head + QStringLiteral(". Impossibile proseguire!"), kTitle, PromptIcon::Information);
        return false;
    } catch (const std::exception& e) {
        // A failed query refuses the number, since nobody could tell whether it is a duplicate.
        MngError(e, kTitle);
        return false;
    }
}

}  // namespace

bool MayAcceptDuplicateParty(const QString& profile, const KeyRightsReader& rights) {
    if (profile.compare(kAdministratorsProfile, Qt::CaseInsensitive) == 0) return true;
    // The administrators' profile has already returned true, so it needs no reader; for others a
    // missing one means no right.
    if (!rights) return false;
    try {
        // An empty answer from the reader yields an empty level, which is not FULL and so grants
        // nothing.
        return rights(kDuplicatePartyRight).value(0).compare(QStringLiteral("FULL"), Qt::CaseInsensitive) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool VerificaPIVA(db::Connection& company, bool mayAcceptDuplicate, const QString& piva, const QString& codanag,
                  const QString& tipoAnag) {
    return verify(company, kVat, mayAcceptDuplicate, piva, codanag, tipoAnag);
}

bool VerificaCodFis(db::Connection& company, bool mayAcceptDuplicate, const QString& codFis, const QString& codanag,
                    const QString& tipoAnag) {
    return verify(company, kFiscal, mayAcceptDuplicate, codFis, codanag, tipoAnag);
}

}  // namespace velmarp
