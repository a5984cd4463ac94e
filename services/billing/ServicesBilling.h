#pragma once
// The billing run that turns the ticked services into fee documents: one
// document per party (type and code), one row per service in date order, a
// C.P.A. row when the target type manages it, totals, stock and due dates,
// each service marked billed with a link to its row. The whole run is one
// transaction: every document of the run is saved, or none.
//
// Only open (Stato below 10), unsuspended services are billed; the others,
// and those whose party is not in the party list, are reported as skipped.
// A party without payment terms gets no document of a type that requires
// them (the editor would refuse to save it, and it would have no due dates):
// its services stay open and its row in the result buffer says why.
// No message is shown while the transaction is open: what stopped the run
// and what the user must know come back in the outcome and are shown after
// the commit or the rollback. No other command may use the connection while
// the run works (the progress window lets the interface paint).

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "billing/ParametriGenerazione.h"
#include "billing/RunOutcome.h"
#include "records/ServicesContext.h"

namespace velmarp::services {

// Results of a services run, as the billing-run window reads them.
inline constexpr int BillingDone = 0;                // documents saved and parties left out, listed in the buffer
inline constexpr int BillingNoServices = -9;         // none of the selected services qualifies
inline constexpr int BillingClientMissing = -8;      // a party is missing from the clients: nothing saved
inline constexpr int BillingDateRefused = -99;       // generation date outside the current fiscal year
inline constexpr int BillingProcedureMissing = -7;   // the procedure has no "@SERV@" row: nothing done
inline constexpr int BillingStopped = -1;            // a number could not be taken or is in use: nothing saved
// Any positive result is the number of the database error that ended the run (nothing saved).

// What the run asks of the parts around it. StandardBillingCollaborators()
// fills them with the program's own procedures; a member left empty is not
// called (tests replace single members).
struct BillingCollaborators {
    // The progress window: mode 4 opens it, 5 updates it, 0 closes it.
    // Empty: ShowMessageWindow.
    std::function<void(int mode, const QString& message, double percent)> progress;
    // Applies a saved document (fiscal year, registration number) to stock
    // inside the run's transaction, answering as the stock ledger does: a
    // closed stock stops the run; an item missing from the catalogue is
    // reported after the commit.
    std::function<int(const ServicesContext&, int esercizio, long long numero)> updateStock;
    // Creates the due dates of a saved document inside the run's transaction;
    // answers what to tell the user after the commit (empty when they were
    // made); throws to stop the run.
    std::function<QString(const ServicesContext&, int esercizio, long long numero)> createDueDates;
    // The currency of a price list, when the list exists.
    std::function<std::optional<QString>(const ServicesContext&, const QString& codLis)> priceListCurrency;
    // The client's notes for documents of a type (empty for other parties).
    std::function<QString(const ServicesContext&, const QString& tipo, const QString& codice, const QString& tipoDoc)>
        partyNotes;
    // The company's default withholding code of fees.
    std::function<QString(const ServicesContext&)> defaultFeeWithholding;
};

// The stock ledger, the client's notes, the price lists and the company's
// fee defaults; the progress window through ShowMessageWindow.
BillingCollaborators StandardBillingCollaborators();

struct BillingOutcome : RunOutcome {
    // Selected services left out: billed already, suspended, of a party not
    // in the party list, or no longer there; ordered by ID.
    std::vector<long long> skipped;
};

// The run itself; shows nothing. A database error rolls it back and ends it
// with the error's number.
BillingOutcome BillServices(const ServicesContext& context, const ParametriGenerazione& run,
                            const BillingCollaborators& collaborators = StandardBillingCollaborators());

// The engine as the billing-run window calls it: runs, then shows what
// stopped the run (a database error through the error reporter, retry
// running the whole run again), what was skipped and what the run reports.
// `buffer` receives the documents made.
int GenerazioneDocumentiDaServizi(const ServicesContext& context, const ParametriGenerazione& run,
                                  RunResultBuffer& buffer,
                                  const BillingCollaborators& collaborators = StandardBillingCollaborators());

}  // namespace velmarp::services
