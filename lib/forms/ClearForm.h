#pragma once
// Emptying every field of a window for a new record.

class QRadioButton;
class QWidget;

namespace velmarp::forms {

// Text boxes are emptied (those tagged "NOCLEAR" keep their text) and lose
// the error colour; combo boxes lose their selection (an editable one its
// text too); check boxes are cleared, masked boxes emptied, option buttons
// turned off, list boxes emptied. Other widgets are left as they are.
void ClearForm(QWidget* window);

// Unticks an option button, even one of an exclusive group.
void TurnOffOption(QRadioButton* option);

}  // namespace velmarp::forms
