#pragma once
// What a window does with a field of its field table when the field is
// looked up: its display format written back, then its code checked and the
// found row's fields copied (CheckExistsAndFill) when the field has a lookup.

#include "forms/FieldTable.h"

class QWidget;

namespace velmarp::forms {

void LookUpFieldSpec(const FieldSpec& field, int fillMode, QWidget* control, int& errorCode, int row = -1,
                     int col = -1);

}  // namespace velmarp::forms
