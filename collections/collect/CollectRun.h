#pragma once
// The collect run: what the client paid on the selected documents of the
// collections account, spread over them, invoiced (one invoice per document
// or one for the group) through the documents run, settled on their
// instalments and posted as an accounting movement, all in one transaction.
//
// The questions come first (a completed document, a date the documents run
// refuses, an amount above the residuals), then the transaction: every
// document header is locked and its residual read again; when one differs
// from what was proposed, or a settlement finds nothing open, nothing is
// written and the user learns that another workstation changed them. An
// error rolls everything back and is shown, retry running the run again.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "CollectionInvoice.h"
#include "collect/CollectionAllocation.h"
#include "collect/CollectionPosting.h"
#include "context/FiscalYearContext.h"
#include "records/DocumentContext.h"

namespace velmarp::collections {

// What the collect dialog confirmed.
struct CollectChoices {
    QDate date;
    Money amount;
    QString notes;
    bool generate = false;   // make the invoice
    QString procedure;       // generation procedure, "-1" when none
    bool post = false;       // post the accounting movement
    QString causal;
    bool group = false;      // one invoice for all documents
    bool excessAccepted = false;  // the user agreed to collect more than the residuals
};

// What the dialog is shown with.
struct CollectProposal {
    QString client;
    QString category;        // Ditta.TipoGestioneIncassi
    QDate date;
    Money amount;            // the residuals' sum
    // Whether a selected document is of the category, the documents whose
    // collection makes an invoice: otherwise no invoice is offered.
    bool invoiceable = true;
    // The run's questions and checks on the choices, run by the dialog before
    // it closes: false (a refusal, or No to a question) keeps it open with what
    // was typed. Empty: nothing to check.
    std::function<bool(const CollectChoices&)> accepts;
};

// The company's settings the run reads.
struct CollectSettings {
    QString codPagEff;       // payment terms of the invoices made at collection
    QString category;        // "PF" or "FA"
    PostingAccounts accounts;
    int decimals = 2;        // of the fiscal year's currency
};
CollectSettings ReadCollectSettings(const documents::DocumentContext& context, const ConfigContabile& fiscalYear);

// Another workstation changed a document's collections meanwhile.
struct CollectionConflict {
    QString document;
    QString message() const;
};

// The documents of the account's "DOC" rows (Scadenze.IDRec) in the order
// given, with what is still open; documents already covered are left out.
std::vector<CollectionEntry> LoadCollectionEntries(db::Connection& connection, const std::vector<long long>& ids);

struct CollectPlan {
    QString client;
    std::vector<CollectionEntry> entries;
    std::vector<std::vector<host::CollectionSource>> sources;  // per entry, with invoice generation
    CollectChoices choices;
    bool grouped = false;
};

// The question asked when the amount collected is over the residuals of the
// documents; empty when it is not.
QString CollectExcessQuestion(Money amount, Money residuals);

// Outside any transaction: the questions and the selection of each document
// by the procedure; spreads the amount. A document the procedure makes no
// invoice of, or whose invoice would bill nothing (the amount covers nothing
// of its rows beyond what is billed of them), is collected without one, the
// user told why. False when the user stopped the run or nothing is left to
// collect.
bool PrepareCollection(const documents::DocumentContext& context, CollectPlan& plan);

struct CollectOutcome {
    std::vector<host::CollectionInvoice> invoices;
    std::vector<PostedMovement> movements;
    QStringList notices;
};

// Writes the plan in one transaction (a savepoint inside a caller's).
// Throws CollectionConflict, CollectionLineError, AppError or DbError, with
// nothing written.
CollectOutcome ExecuteCollection(const documents::DocumentContext& context, const CollectPlan& plan,
                                 const CollectSettings& settings);

// The dialog: the confirmed choices, nothing when cancelled.
using CollectDialog = std::function<std::optional<CollectChoices>(const CollectProposal&)>;

// Results of the run as the grid calls it.
inline constexpr int CollectConfirmed = 0;
inline constexpr int CollectNothing = -9;

// The whole run on the account rows `ids` of `client`: entries, dialog,
// questions, transaction (errors shown, retry running it again), then what
// was made. CollectConfirmed once the dialog was confirmed, CollectNothing
// when nothing was to collect or the dialog was cancelled.
int CollectSelectedDocuments(const documents::DocumentContext& context, const CollectSettings& settings,
                             const QString& client, const std::vector<long long>& ids, const CollectDialog& dialog,
                             CollectOutcome* outcome = nullptr);

}  // namespace velmarp::collections
