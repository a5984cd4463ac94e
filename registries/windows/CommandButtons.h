#pragma once
// The record-move buttons of the registry windows, named as the system names
// them (see forms/WindowButtons.h).

#include <QString>
#include <functional>

#include "forms/WindowButtons.h"

class QBoxLayout;
class QPushButton;
class QWidget;

namespace velmarp::registries {

using forms::NamedButton;

// The four record-move buttons "cmdMove(0)" ... "cmdMove(3)": first, previous, next, last.
void AddMoveButtons(QBoxLayout* row, QWidget* parent, const std::function<void(int direction)>& move);

}  // namespace velmarp::registries
