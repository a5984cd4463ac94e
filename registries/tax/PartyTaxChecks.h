#pragma once
// The VAT number and fiscal code of a party checked when the user leaves the
// field: the check digit (a wrong one may be accepted after a question), then
// no other client (type "C") or supplier (any other type) may hold the same
// number. A duplicate may be accepted after a question by a user entitled to
// it; others are refused. An empty party code or type skips the duplicate
// search. Failures are shown under "Controllo dati fiscali" and refuse.

#include <QString>
#include <QStringList>
#include <functional>

namespace velmarp::db {
class Connection;
}

namespace velmarp {

inline const QString kDuplicatePartyRight = QStringLiteral("app\\duplicaticlifor");

// Level, locked and hidden of a command key for the session's profile.
using KeyRightsReader = std::function<QStringList(const QString& key)>;

// Whether the session's user (of this profile) may accept a duplicate: the
// profile "Administrators", or the level FULL on app\duplicaticlifor. A
// failing look-up grants nothing.
bool MayAcceptDuplicateParty(const QString& profile, const KeyRightsReader& rights);

// True when the number may be stored. An existing client being edited may
// keep a VAT number that another party shares, after the question.
bool VerificaPIVA(db::Connection& company, bool mayAcceptDuplicate, const QString& piva, const QString& codanag,
                  const QString& tipoAnag);
// The same for the fiscal code, but only the right lets a duplicate through.
bool VerificaCodFis(db::Connection& company, bool mayAcceptDuplicate, const QString& codFis, const QString& codanag,
                    const QString& tipoAnag);

}  // namespace velmarp
