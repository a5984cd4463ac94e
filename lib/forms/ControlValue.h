#pragma once
// Reading and writing the value a control holds, whatever widget stands for it.

#include <QString>

#include "core/Value.h"

class QWidget;

namespace velmarp::forms {

// Text and masked boxes, combo boxes, labels and list boxes give their text
// (a list box its current item's); a check box 0, 1 or 2 (greyed); an option
// button true or false; a date picker its date. Other kinds give Empty.
Value ControlValue(const QWidget* control);
// The value as the user reads it: text as is, numbers with a decimal comma,
// dates "dd/MM/yyyy" (with the time when it has one), Empty and Null as ''.
QString DisplayText(const Value& value);
// Puts a text into a text or masked box, an editable combo box or a label;
// other kinds are left alone. Answers whether the control took it.
bool SetControlText(QWidget* control, const QString& text);

}  // namespace velmarp::forms
