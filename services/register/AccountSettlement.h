#pragma once
// Whether the documents of a party's account were paid at the end of the
// period it shows: a document is paid when its money came in, or when the
// credit notes that credit it settle it, so that nothing is left open by it
// together with them (their _Scad_Accrediti links), less than half a cent
// (NothingOwed) as everywhere else. Read from the account's
// own rows, not from the documents' states, which a documents run also sets
// on the documents it bills or credits.

#include <QString>
#include <map>
#include <vector>

#include "core/FixedDecimal.h"
#include "register/RegisterParty.h"

namespace velmarp::services {

struct AccountDocument {
    int esercizio = 0;
    long long numReg = 0;
    auto operator<=>(const AccountDocument&) const = default;
};

// One row of the account counted up to the period's end.
struct AccountMovement {
    AccountDocument document;
    Money dare, avere;
};

class AccountSettlement {
public:
    AccountSettlement(db::Connection& connection, const RegisterParty& party,
                      const std::vector<AccountMovement>& movements);

    // Nothing left open by the document and the credit notes that settle it.
    bool paid(const AccountDocument& document) const;
    // "incassato" when paid, "parz. incassato" when money of it came in, else "da incassare".
    QString stateText(const AccountDocument& document) const;

private:
    AccountDocument groupOf(AccountDocument document) const;

    std::map<AccountDocument, AccountDocument> linkedTo_;  // a document and the one its group is kept under
    std::map<AccountDocument, Money> open_;                // by group
    std::map<AccountDocument, Money> collected_;           // by document
};

}  // namespace velmarp::services
