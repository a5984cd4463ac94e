#pragma once
// What a generation run leaves to tell the user once its transaction has
// ended, and the loop both runs (services billed into documents, documents
// turned into new documents) show it through.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "billing/RunResultBuffer.h"
#include "core/AppError.h"
#include "core/Prompt.h"

namespace velmarp::services {

struct RunOutcome {
    int result = -9;  // nothing to make; 0: documents saved; each run names its other results
    RunResultBuffer buffer = EmptyRunResultBuffer();
    // Why the run stopped, to show once the transaction has ended.
    QString stopMessage;
    PromptIcon stopIcon = PromptIcon::Warning;
    // To tell after the commit (documents saved without due dates ...).
    QStringList notices;
    // The database error that ended the run (its number is the result).
    std::optional<ErrorInfo> error;
};

// Runs `attempt`, then shows under `title` what it reports: a database error
// through the error reporter (retry runs the whole attempt again, any other
// answer ends with the notice that the whole run is cancelled); otherwise
// what stopped the run, what it left out (the text `attempt` words in its
// argument, empty when nothing) and its notices. `buffer` receives the
// documents made; the answer is the run's result.
int RunWithReport(const QString& title, RunResultBuffer& buffer,
                  const std::function<RunOutcome(QString& leftOut)>& attempt);

}  // namespace velmarp::services
