#pragma once
// The data windows' extension hooks ("<prefix>Init", "<prefix>Verify",
// "<prefix>Save") broadcast to the loaded components through the program
// host, with the window as the hook's argument, and their answers read as
// each hook defines them:
//   Verify  no answer: valid; 0: the reply's element 0 is the valid flag and,
//           when false, element 1 the message and element 2 the control key;
//           any other answer: not valid;
//   Save    an answer above 0 vetoes the save, which is rolled back;
//   others  the answer is only passed on.
// The framework's other events (a viewer's actions, say) go out unchanged.
// The program installs it at start-up with forms::SetFormHookHandler.

#include "forms/FormHooks.h"

namespace velmarp::host {

class FormHookBroadcast : public forms::FormHookHandler {
public:
    forms::HookAnswer raise(const QString& hook, QWidget* window) override;
    int broadcast(const QVariantList& event, QVariant* reply) override;
};

}  // namespace velmarp::host
