#pragma once
// Showing the outcome of a field check: the message under "Validazione
// dati", the error colour and the focus.

#include <QString>

class QWidget;

namespace velmarp::forms {

inline constexpr int ValidateField = 0;  // the user is leaving one field
inline constexpr int ValidateWhole = 1;  // the whole record is being checked

// Code 0: the field loses the error colour (a description panel, in the
// button-face or info colour, keeps its own) and the answer is true.
// Otherwise the message (or the code's own when empty; a required field's
// names the caption of its label) is shown, the field
// takes the error colour and, unless the code is 1 or 99 while leaving one
// field, the focus (a text too long has its excess selected); the answer is false.
bool ShowFieldError(int code, const QString& message, QWidget* control, int mode);

}  // namespace velmarp::forms
