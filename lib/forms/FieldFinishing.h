#pragma once
// A button never acts over a field still being typed. A click moves the
// focus to the button, so the field's check runs as the field is left; an
// Alt+letter accelerator and the Enter that presses the default button of a
// dialog of fields (a data window) do not move the focus. Before those act, the focus is moved to the button
// as a click moves it: the field is finished exactly as if the user had
// tabbed out of it (its check runs, a typed code loads its record or is
// refused), and a field that refuses its value keeps the focus while the
// button does not act. A button whose "CausesValidation" property is false
// ("&Pulisci", "&Esci", the moves) acts without finishing the field, as a
// click on it does. Every window follows this one rule; none keeps its own.

class QAbstractButton;
class QWidget;
class QCoreApplication;

namespace velmarp::forms {

// Sets the rule for every window of the application (once, however often called).
void FinishFieldsBeforeButtons(QCoreApplication& app);

// Finishes the field that has the focus in the button's window by moving the
// focus to the button; false when the field refused its value and kept the focus.
bool FinishFieldBefore(QAbstractButton* button);

// Marks a button that leaves the window or clears it ("&Esci", "&Pulisci",
// "&Nuovo"): it acts without finishing the field, by its Alt key as by a click.
void LeavesFieldUnfinished(QAbstractButton* button);
// Whether the focus going to `next` finishes the field being left: false for
// a button marked as leaving it unfinished.
bool FinishesFieldLeft(const QWidget* next);

}  // namespace velmarp::forms
