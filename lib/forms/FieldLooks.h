#pragma once
// The locked and disabled looks of fields, the focus helpers, and a
// description field that widens to its text.

class QLineEdit;
class QWidget;

namespace velmarp::forms {

// Locked: cannot be changed, button-face colour, no tab stop. Off: editable,
// normal colour, tab stop.
void SetLocked(QWidget* control, bool on);
// As SetLocked in the light colour &HFAFAFA; a text box is emptied.
void SetLockedLight(QWidget* control, bool on);
// Disabled, button-face colour; a text box is emptied. Off: enabled, normal colour.
void SetDisabled(QWidget* control, bool on);
// As SetDisabled in the light colour &HFAFAFA.
void SetDisabledLight(QWidget* control, bool on);

// Focus gained: a text box's whole text is selected (other kinds: nothing).
void SelectOnFocus(QWidget* control);
// Focus lost: a text box takes the normal colour, or &HFAFAFA when locked.
void HighlightFocus(QWidget* control);

// From now on the field is at least as wide as the text it is given (a
// decoded description), up to half the screen, so its window makes room for it.
void WidenToText(QLineEdit* field);

}  // namespace velmarp::forms
