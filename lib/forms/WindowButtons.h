#pragma once
// What the data windows share when they build their buttons and when their
// menu key is run again: buttons named as the system names them ("cmd(0)",
// "cmdNum(1)" ...) and a loaded window brought forward instead of reopened.

#include <QString>
#include <optional>

class QPushButton;
class QWidget;

namespace velmarp::forms {

// A button named `name` (with `index` when given); `causesValidation` says
// whether pressing it first checks the field being left ("&Conferma" does,
// "&Pulisci", "&Esci" and the moves do not).
QPushButton* NamedButton(const QString& text, const QString& name, std::optional<int> index, QWidget* parent,
                         bool causesValidation);

// When `loaded`, brings the window forward (restored when minimised) and
// answers true; otherwise leaves it and answers false.
bool BringForwardIfLoaded(QWidget& window, bool loaded);

}  // namespace velmarp::forms
