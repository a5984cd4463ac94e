#pragma once
// The due dates of the documents a billing run saves come from the
// collections engine, which the program registers here at start-up; until
// then a run saves its documents without due dates.

#include <QString>
#include <functional>

namespace velmarp::services {

struct ServicesContext;

// Creates the due dates of a saved document inside the run's transaction and
// answers what to tell the user after the commit; throws to stop the run.
using DueDateGenerator = std::function<QString(const ServicesContext&, int esercizio, long long numero)>;

void SetDueDateGenerator(DueDateGenerator generator);
const DueDateGenerator& RegisteredDueDateGenerator();

}  // namespace velmarp::services
