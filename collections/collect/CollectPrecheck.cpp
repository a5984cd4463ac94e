#include "collect/CollectPrecheck.h"

#include <set>

#include "ProgramHost.h"
#include "counters/DocumentCounters.h"
#include "records/DocumentRights.h"
#include "types/DocumentType.h"

namespace velmarp::collections {

namespace {

// The invoices the plan makes on the collection date keep the date order of
// their numbering, or the user chose to go on: asked as the editor asks, once
// for each numbering and series (the later invoices of one follow the first).
bool invoicesKeepTheDateOrder(const documents::DocumentContext& context, const CollectPlan& plan) {
    const int esercizio = context.currentFiscalYear;
    std::set<std::pair<QString, QString>> asked;
    for (const std::vector<host::CollectionSource>& sources : plan.sources)
        for (const host::CollectionSource& s : sources) {
            if (!asked.insert({s.madeType.toUpper(), s.madeSeries.toUpper()}).second) continue;
            const documents::TipoDocInfo type = documents::RecuperoParametriTipoDocumento(context, s.madeType);
            if (!type.FlgControlloDate) continue;
            const QString numbering = type.TipoDocNum.isEmpty() ? s.madeType : type.TipoDocNum;
            const long long next = documents::RecuperoNuovoNumeroDocumento(context, documents::CounterMode::Peek,
                                                                           esercizio, numbering, s.madeSeries);
            if (next <= 0) continue;
            if (!documents::ControlloSequenzaDocumenti(context, esercizio, s.madeType, s.madeSeries, next,
                                                       plan.choices.date))
                return false;
        }
    return true;
}

}  // namespace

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
    if (!invoicesKeepTheDateOrder(context, plan)) return std::nullopt;
    return plan;
}

}  // namespace velmarp::collections
