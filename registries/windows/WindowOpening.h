#pragma once
// What the registry windows built on a field table share when they open,
// browse and close: bringing a loaded window forward, the list of a field,
// and the "&Conferma" ... "&Esci" button row.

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
// Opens the field's own list (its field table's), the chosen value going into
// the field and a Tab following.
void BrowseOwnList(forms::FieldTableForm& window, QWidget* control);
// "&Conferma" (cmd(0), checking the field being left) at the left and "&Esci"
// (cmd(99), closing the window) at the right.
void AddConfirmAndQuit(QBoxLayout* row, QWidget* window, const std::function<void()>& confirm);

}  // namespace velmarp::registries
