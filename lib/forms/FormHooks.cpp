#include "forms/FormHooks.h"

namespace velmarp::forms {

namespace {
FormHookHandler* handler = nullptr;
}

void SetFormHookHandler(FormHookHandler* h) { handler = h; }

HookAnswer RaiseFormHook(const QString& hook, QWidget* window) {
    return handler ? handler->raise(hook, window) : HookAnswer{};
}

}  // namespace velmarp::forms
