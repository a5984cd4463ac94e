#pragma once
// Builds a window's fields from its field table: one row per field, the
// caption on the left, each widget named after its control key and bound to
// its column in the given source.

#include <QString>

#include "forms/FieldTable.h"

class QGridLayout;
class QWidget;

namespace velmarp::forms {

// Creates the widget for one field, named and bound, as a child of `parent`.
QWidget* CreateFieldWidget(const FieldSpec& field, const QString& source, QWidget* parent);
// Creates every field of the table into the layout's rows.
void BuildFields(const FieldTable& table, const QString& source, QWidget* parent, QGridLayout* layout);

}  // namespace velmarp::forms
