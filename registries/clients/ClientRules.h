#pragma once
// The client card's rules that need no window: the proposed next code, the
// e-invoice recipient code and PEC, the VAT-number length of a nation and
// the recurring rows of the own price list.

#include <QString>
#include <optional>
#include <vector>

#include "core/Value.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

struct ClientPriceRow;

// The greatest client code formatted with the mask ("" when no client), and
// the proposal: the value of its leading digits plus 1 in the mask (1 when
// the greatest code is empty or does not start with a digit). An empty mask
// proposes nothing.
struct CodeProposal {
    QString greatest;
    QString proposed;
};
CodeProposal ProposeClientCode(db::Connection& company, const QString& mask);

// The recipient code when given has 6 or 7 letters or digits.
bool IsRecipientCode(const QString& code);
// The length of the VAT number of a nation (Tabelle NA Lng1); 0 when the
// nation has no row or no length.
int NationVatLength(db::Connection& company, const QString& nation);

// The service of the first recurring row (recurrence not 0) without a start
// date; nothing when every row is fine.
std::optional<QString> RecurringRowWithoutStart(const std::vector<ClientPriceRow>& rows);
QString RecurringRowMessage(const QString& service);

}  // namespace velmarp::registries
