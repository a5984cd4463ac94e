/*
 * Keeps one generator for the whole program in a function-local static, which is empty until a
 * generator is set.
 */
#include "billing/DueDateGenerator.h"

namespace velmarp::services {

namespace {
DueDateGenerator& registered() {
    static DueDateGenerator generator;
    return generator;
}
}  // namespace

void SetDueDateGenerator(DueDateGenerator generator) { registered() = std::move(generator); }

const DueDateGenerator& RegisteredDueDateGenerator() { return registered(); }

}  // namespace velmarp::services
