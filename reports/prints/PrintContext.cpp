/*
 * Keeps the one provider in a function-local static, created on first use, and asks it for a
 * context at each call.
 */
#include "prints/PrintContext.h"

namespace velmarp::reports {

namespace {
std::function<PrintContext()>& Provider() {
    static std::function<PrintContext()> provider;
    return provider;
}
}  // namespace

PrintContext CurrentPrintContext() { return Provider() ? Provider()() : PrintContext{}; }

void SetPrintContextProvider(std::function<PrintContext()> provider) { Provider() = std::move(provider); }

}  // namespace velmarp::reports
