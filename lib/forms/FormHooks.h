#pragma once
// The extension hooks that data windows raise at fixed points (their set-up,
// the whole-record check, the save). Until extension components are loaded,
// every hook answers NoExtensionAnswered. A hook raised inside the save
// transaction may not prompt.

#include <QString>

class QWidget;

namespace velmarp::forms {

inline constexpr int NoExtensionAnswered = -9;

struct HookAnswer {
    int answer = NoExtensionAnswered;  // 0 when a component answered
    bool valid = true;                 // false: the check failed, or the save is vetoed
    QString message;                   // shown at the control when not valid
    QString controlKey;                // the field concerned
};

class FormHookHandler {
public:
    virtual ~FormHookHandler() = default;
    // Offers the hook to the components in load order until one answers.
    virtual HookAnswer raise(const QString& hook, QWidget* window) = 0;
};

// Installs the handler (the caller keeps ownership); nullptr removes it.
void SetFormHookHandler(FormHookHandler* handler);
HookAnswer RaiseFormHook(const QString& hook, QWidget* window);

}  // namespace velmarp::forms
