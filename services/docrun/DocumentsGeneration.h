#pragma once
// The generator of a documents run: one new document per group of source
// documents (header copied from the group's first source with rows to take,
// the procedure's type, causal and series, fresh numbers, notes), the rows
// taken from each source under a descriptive row, split by non-conformity,
// the advances deducted in the sources, totals, stock, due dates, and the
// processing recorded on every source row and document. Each source with rows
// taken names the document made from it (Link_TipoDoc, Link_Esercizio,
// Link_Numero; a later run names its own); the new headers name none.
//
// The whole run is one transaction (a savepoint inside a caller's): every
// document of the run is saved, or none. Inside it each source document is
// locked and read again; one that is no longer open, or whose taken rows
// changed since they were loaded, is left out and named afterwards. The row
// review's corrections are written by the run itself, so a run that stops
// leaves the sources as they were. No message is shown while the transaction
// is open; what stopped the run comes back in the outcome.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "billing/RunOutcome.h"
#include "docrun/DocRunArrays.h"
#include "records/ServicesContext.h"

namespace velmarp::services {

// Results of a documents run.
inline constexpr int DocumentsRunDone = 0;        // documents saved, listed in the buffer
inline constexpr int DocumentsRunNothing = -9;    // no source document had rows to take
inline constexpr int DocumentsRunStopped = -1;    // a number, a veto, a totals error or a closed stock: nothing saved
// Any positive result is the number of the database error that ended the run (nothing saved).

// Columns of the documents run's result rows (0 to 13; 12 is left empty).
inline constexpr int DocumentsRunResultColumns = 14;

struct DocumentsRunInput {
    DocSourceArray sources;
    DocLineArray lines;
    QDateTime generationDate;
    std::vector<SourceRowCorrection> corrections;  // from the row review
    std::vector<NonConformity> nonConformities;    // from the row review, written to the work table
    // The sources carry the payment terms of the documents made (the invoice
    // made at a collection takes the terms of a paid document): kept whatever
    // the notes billed collected.
    bool termsGiven = false;
};

struct DocumentsRunCollaborators {
    // The progress window: mode 4 opens it, 5 updates it, 0 closes it.
    // Empty: ShowMessageWindow.
    std::function<void(int mode, const QString& message, double percent)> progress;
    // Creates the due dates of a saved document inside the run's transaction;
    // answers what to tell the user after the commit; throws to stop the run.
    // Empty: no due dates.
    std::function<QString(const ServicesContext&, int esercizio, long long numero)> createDueDates;
};

// The progress window and the due dates of the collections engine.
DocumentsRunCollaborators StandardDocumentsRunCollaborators();

// What a documents run made or why it stopped; its buffer has
// DocumentsRunResultColumns columns.
struct DocumentsRunOutcome : RunOutcome {
    QStringList leftOut;  // source documents changed by someone else meanwhile
};

// The run itself; shows nothing.
DocumentsRunOutcome GenerateDocuments(const ServicesContext& context, const DocumentsRunInput& input,
                                      const DocumentsRunCollaborators& collaborators =
                                          StandardDocumentsRunCollaborators());

// The engine as the billing-run window and the invoice at collection call
// it: runs, then shows what stopped it (a database error through the error
// reporter under "Generazione automatica documenti", retry running the whole
// run again), the documents left out and what the run reports.
int GenerazioneAutomaticaDocumenti(const ServicesContext& context, const DocumentsRunInput& input,
                                   RunResultBuffer& buffer,
                                   const DocumentsRunCollaborators& collaborators =
                                       StandardDocumentsRunCollaborators());

}  // namespace velmarp::services
