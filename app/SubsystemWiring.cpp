#include "SubsystemWiring.h"

#include "billing/DueDateGenerator.h"
#include "duedates/SavedDocumentDueDates.h"
#include "records/ServicesContext.h"

namespace velmarp {

void ConnectSubsystems() {
    // The billing run's documents get their due dates from the collections engine.
    services::SetDueDateGenerator([](const services::ServicesContext& context, int esercizio, long long numero) {
        return collections::DueDatesForSavedDocument(context.documents, esercizio, numero);
    });
}

}  // namespace velmarp
