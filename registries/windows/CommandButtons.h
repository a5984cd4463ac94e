#pragma once
// The command buttons of the registry windows: named as the system names
// them ("cmd(0)" ...), and whether pressing one first checks the field being
// left ("&Conferma" does, "&Pulisci", "&Esci" and the moves do not).

#include <QString>
#include <functional>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace velmarp::registries {

QPushButton* NamedButton(const QString& text, const QString& name, int index, QWidget* parent, bool causesValidation);
// The four record-move buttons "cmdMove(0)" ... "cmdMove(3)": first, previous, next, last.
void AddMoveButtons(QBoxLayout* row, QWidget* parent, const std::function<void(int direction)>& move);

}  // namespace velmarp::registries
