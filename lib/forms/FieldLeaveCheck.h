#pragma once
// The check of a field of a window built without a field table, run each
// time the user leaves the field (by Tab, Enter, a click or a button's Alt
// key), whether or not its text changed since it was last checked: a
// refused value keeps the focus in the field, so a button pressed after a
// refusal meets the check again. A button marked as leaving the field
// unfinished (LeavesFieldUnfinished) takes the focus without the check.

#include <functional>

class QWidget;

namespace velmarp::forms {

// `check` answers whether the field's value is accepted (it shows its own message).
void CheckWhenLeft(QWidget* field, std::function<bool()> check);

}  // namespace velmarp::forms
