#pragma once
// What the registry windows built on a field table share when they open and
// close: bringing a loaded window forward, and the "&Conferma" ... "&Esci"
// button row.

#include <functional>

class QBoxLayout;
class QWidget;

namespace velmarp::forms {
class FieldTableForm;
}

namespace velmarp::registries {

// Brings a loaded window forward (restored when minimised); otherwise shows
// it and marks it loaded. True when it was just shown.
bool ShowOrBringForward(forms::FieldTableForm& window);
// "&Conferma" (cmd(0), checking the field being left) at the left and "&Esci"
// (cmd(99), closing the window) at the right.
void AddConfirmAndQuit(QBoxLayout* row, QWidget* window, const std::function<void()>& confirm);

}  // namespace velmarp::registries
