/*
 * Holds checks and proposals for the client card: some query the company database, the others work
 * only on the values passed in. They report through their return values and write nothing, so the
 * caller decides whether to stop.
 */
#include "clients/ClientRules.h"

#include "clients/ClientStore.h"
#include "db/Connection.h"
#include "db/GreatestDigitCode.h"
#include "db/Recordset.h"
#include "text/NextCode.h"

namespace velmarp::registries {

CodeProposal ProposeClientCode(db::Connection& company, const QString& mask) {
    CodeProposal out;
    if (mask.isEmpty()) return out;
    const QString text = db::GreatestDigitCode(company, QStringLiteral("TbClient"), QStringLiteral("cmclcodcli"));
    // Both results come from the same greatest code, so the pair shown to the user is consistent.
    out.greatest = GreatestCodeInMask(text, mask);
    out.proposed = NextCodeInMask(text, mask);
    return out;
}

bool IsRecipientCode(const QString& code) {
    // An empty code fails here too, so a caller that allows none must test for that first.
    if (code.size() != 6 && code.size() != 7) return false;
    for (const QChar c : code)
        if (!(c.isDigit() || (c.toLatin1() >= 'A' && c.toLatin1() <= 'Z') || (c.toLatin1() >= 'a' && c.toLatin1() <= 'z')))
            return false;
    return true;
}

int NationVatLength(db::Connection& company, const QString& nation) {
    if (nation.trimmed().isEmpty()) return 0;
    const db::Recordset rs =
        company.query(QStringLiteral("SELECT Lng1 FROM Tabelle WHERE Cat = 'NA' AND Cod = ?"), {Value(nation.trimmed())});
    if (rs.isEmpty()) return 0;
    // A length that is null or not a number becomes 0, the same answer as for an unknown nation.
    return int(rs.value(0).tryInt().value_or(0));
}

// A start that cannot be read as a date counts as missing.
std::optional<QString> RecurringRowWithoutStart(const std::vector<ClientPriceRow>& rows) {
    for (const ClientPriceRow& r : rows)
        if (r.recurrence != 0 && !r.start.tryDateTime()) return r.service;
    return std::nullopt;
}

QString RecurringRowMessage(const QString& service) {
    return QStringLiteral("Errore nel listino personalizzato:\nIl servizio '") + service +
           QStringLiteral("' è stato impostato come ricorrente quindi è necessario specificare almeno una data di "
                          "inizio validità.\nVerificare la sezione 'Servizi/Listino'.");
}

}  // namespace velmarp::registries
