/*
 * Holds the one opener of lookup lists that all windows share, and moves the focus onward once a
 * value has been chosen.
 */
#include "forms/FieldListOpener.h"

#include <QWidget>

namespace velmarp::forms {

namespace {
FieldListOpener& Installed() {
    static FieldListOpener opener;
    return opener;
}
}  // namespace

void SetFieldListOpener(FieldListOpener opener) { Installed() = std::move(opener); }

bool OpenFieldList(QWidget* control, const FieldList& list, int row, int col) {
    return Installed() ? Installed()(control, list, row, col) : false;
}

void FollowListChoice(QWidget* form, QWidget* field, const std::function<bool()>& check) {
    if (!form || !field) return;
    if (field->isEnabled()) field->setFocus(Qt::OtherFocusReason);
    // The window's own focus widget is known even while the window is inactive, unlike hasFocus().
    // If the check moved the focus elsewhere, it stays there.
    if (!check() || field->window()->focusWidget() != field) return;
    // The chain is a ring: coming back to the field means no other one can take the focus.
    for (QWidget* next = field->nextInFocusChain(); next && next != field; next = next->nextInFocusChain()) {
        if (!form->isAncestorOf(next) || !next->isVisible() || !next->isEnabled()) continue;
        if (!(next->focusPolicy() & Qt::TabFocus) || next->focusProxy()) continue;
        next->setFocus(Qt::TabFocusReason);
        return;
    }
}

}  // namespace velmarp::forms
