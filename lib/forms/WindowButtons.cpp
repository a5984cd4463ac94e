/*
 * Builds command buttons and brings windows already open to the front.
 */
#include "forms/WindowButtons.h"

#include <QPushButton>

#include "forms/FormControls.h"

namespace velmarp::forms {

QPushButton* NamedButton(const QString& text, const QString& name, std::optional<int> index, QWidget* parent,
                         bool causesValidation) {
    auto* b = new QPushButton(text, parent);
    SetControlName(b, name, index);
    b->setProperty("CausesValidation", causesValidation);
    return b;
}

bool BringForwardIfLoaded(QWidget& window, bool loaded) {
    if (!loaded) return false;
    // Raising and activating do not restore a minimised window, so it is restored first;
    // showNormal also drops a maximised state.
    if (window.isMinimized()) window.showNormal();
    window.raise();
    window.activateWindow();
    return true;
}

}  // namespace velmarp::forms
