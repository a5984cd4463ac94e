#include "collect/CollectPrecheck.h"

#include "ProgramHost.h"
#include "records/DocumentRights.h"

namespace velmarp::collections {

std::optional<CollectPlan> PrecheckCollection(const documents::DocumentContext& context, const CollectPlan& base,
                                              const CollectChoices& choices) {
    // The invoice it makes is a document: the right to write what its procedure writes is needed too.
    if (choices.generate &&
        !documents::CheckMayWriteDocumentTypes(
            host::Host().GenerationProcedureTypes(context.connection, choices.procedure),
            QStringLiteral("Incasso documenti")))
        return std::nullopt;
    CollectPlan plan = base;
    plan.choices = choices;
    if (!PrepareCollection(context, plan)) return std::nullopt;
    return plan;
}

}  // namespace velmarp::collections
