/*
 * Passes hooks to the one installed handler; with none, a raised hook counts as valid and
 * unanswered, and a broadcast leaves the reply untouched.
 */
#include "forms/FormHooks.h"

namespace velmarp::forms {

namespace {
FormHookHandler* handler = nullptr;
}

void SetFormHookHandler(FormHookHandler* h) { handler = h; }

HookAnswer RaiseFormHook(const QString& hook, QWidget* window) {
    return handler ? handler->raise(hook, window) : HookAnswer{};
}

int RaiseHook(const QVariantList& event, QVariant* reply) {
    return handler ? handler->broadcast(event, reply) : NoExtensionAnswered;
}

}  // namespace velmarp::forms
