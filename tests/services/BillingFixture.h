#pragma once
// The company of the billing-run tests: VAT codes, a withholding causal, the
// catalogue services (fee, expense, two contribution articles), clients and
// a services procedure "1" making fee notes (NOTA, which keeps withholding,
// C.P.A. and due dates).

#include <functional>
#include <vector>

#include "billing/ServicesBilling.h"
#include "services/ServicesDatabase.h"

namespace velmarp::test {

void AddBillingCompany(ServicesDatabase& db);

// The run over the given services, dated 30 June 2026, with procedure "1".
services::ParametriGenerazione BillingRun(const std::vector<long long>& ids);

// The program's collaborators without the progress window. The company's
// default fee withholding is "RA"; every client has the note "Pagamento a 30
// giorni" for fee notes.
services::BillingCollaborators QuietCollaborators();

// Two processes on connections of their own to `db`, workstations "WS_A"
// (`which` 0) and "WS_B" (1), started together, each doing `work` and exiting
// with its answer (93 when it threw); their exit codes, sorted.
std::vector<int> RunOnTwoWorkstations(ServicesDatabase& db,
                                      const std::function<int(services::ServicesContext& context, int which)>& work);

// Every row the statements read, as text: each statement, then one line a
// row of its values.
QString RowsAsText(db::Connection& connection, const std::vector<const char*>& queries);

}  // namespace velmarp::test
