/*
 * Switches fields between their normal, locked and disabled looks, and serves their focus and
 * width. Locking goes through the control's locked state and focus policy, disabling through Qt's
 * enabled flag; both then set the background. Text emptied on the way in is not restored on the
 * way out.
 */
#include "forms/FieldLooks.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "forms/ControlValue.h"
#include "forms/FieldColors.h"
#include "forms/FormControls.h"

namespace velmarp::forms {

namespace {

bool IsTextBox(const QWidget* control) { return KindOf(control) == ControlKind::TextBox; }

void EmptyTextBox(QWidget* control) {
    if (IsTextBox(control)) SetControlText(control, QString());
}

void Lock(QWidget* control, bool on, const QColor& lockedColor) {
    SetLockedState(control, on);
    SetBackgroundColor(control, on ? lockedColor : NormalColor());
    // Unlocking gives StrongFocus whatever policy the control had before, so one that took the
    // focus by Tab only will also take it by click.
    control->setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus);
}

void Disable(QWidget* control, bool on, const QColor& disabledColor) {
    control->setEnabled(!on);
    SetBackgroundColor(control, on ? disabledColor : NormalColor());
}

}  // namespace

void SetLocked(QWidget* control, bool on) { Lock(control, on, ButtonFaceColor()); }

void SetLockedLight(QWidget* control, bool on) {
    if (on) EmptyTextBox(control);
    Lock(control, on, LightLockedColor());
}

void SetDisabled(QWidget* control, bool on) {
    if (on) EmptyTextBox(control);
    Disable(control, on, ButtonFaceColor());
}

void SetDisabledLight(QWidget* control, bool on) {
    if (on) EmptyTextBox(control);
    Disable(control, on, LightLockedColor());
}

void SelectOnFocus(QWidget* control) {
    if (auto* line = qobject_cast<QLineEdit*>(control)) line->selectAll();
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) edit->selectAll();
}

void HighlightFocus(QWidget* control) {
    if (!IsTextBox(control)) return;
    // The colour is rebuilt from the locked state alone: an error colour is replaced, and a box
    // locked in the button-face colour turns to the light one.
    SetBackgroundColor(control, IsLocked(control) ? LightLockedColor() : NormalColor());
}

void WidenToText(QLineEdit* field) {
    // Read once, here: the minimum width must be set before this call, and it stays the floor for
    // every later text.
    const int designed = field->minimumWidth();
    QObject::connect(field, &QLineEdit::textChanged, field, [field, designed](const QString& text) {
        const QMargins margins = field->textMargins();
        // The frame's own margins and the cursor's room beside the text.
        const int wanted = field->fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() + 12;
        const QScreen* screen = field->screen();
        const int most = screen ? screen->availableGeometry().width() / 2 : wanted;
        // With a floor of 100 and a screen 1920 wide, a text wanting 60 gives 100, one wanting 400
        // gives 400, and one wanting 1200 stops at 960. A shorter text lets the minimum shrink
        // again; a floor above half the screen wins over the limit.
        field->setMinimumWidth(std::max(designed, std::min(wanted, most)));
    });
}

}  // namespace velmarp::forms
