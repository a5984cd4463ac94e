#pragma once
// The extension hooks that data windows raise at fixed points (their set-up,
// the whole-record check, the save). Until extension components are loaded,
// every hook answers NoExtensionAnswered. A hook raised inside the save
// transaction may not prompt.

#include <QString>
#include <QVariant>

class QWidget;

namespace velmarp::forms {

inline constexpr int NoExtensionAnswered = -9;

struct HookAnswer {
    int answer = NoExtensionAnswered;  // what the components answered (0: one took the hook)
    bool valid = true;                 // false: the check failed, or the save is vetoed
    QString message;                   // shown at the control when not valid
    QString controlKey;                // the field concerned
};

class FormHookHandler {
public:
    virtual ~FormHookHandler() = default;
    // Offers the hook to the components in load order until one answers.
    virtual HookAnswer raise(const QString& hook, QWidget* window) = 0;
    // Any other event (element 0 its name, then its arguments) offered the
    // same way: the answer, and the reply of the component that took it.
    virtual int broadcast(const QVariantList& event, QVariant* reply) { return NoExtensionAnswered; }
};

// Installs the handler (the caller keeps ownership); nullptr removes it.
void SetFormHookHandler(FormHookHandler* handler);
HookAnswer RaiseFormHook(const QString& hook, QWidget* window);
int RaiseHook(const QVariantList& event, QVariant* reply = nullptr);

}  // namespace velmarp::forms
