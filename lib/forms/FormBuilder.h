#pragma once
// Builds a window's fields from its field table: one row per field, the
// caption on the left, each widget named after its control key and bound to
// its column in the given source.

#include <QString>
#include <QStringList>

#include "forms/FieldTable.h"

class QGridLayout;
class QWidget;

namespace velmarp::forms {

// Creates the widget for one field, named and bound, as a child of `parent`.
QWidget* CreateFieldWidget(const FieldSpec& field, const QString& source, QWidget* parent);
// Creates the fields of the rows in the layout. A row names one field or
// several separated by "|", which share one line (CAP, località, provincia).
// Each field gets its caption as a label in front of it.
void AddFieldRows(const FieldTable& table, const QStringList& rows, const QString& source, QWidget* parent,
                  QGridLayout* layout);
// Creates every field of the table into the layout's rows.
void BuildFields(const FieldTable& table, const QString& source, QWidget* parent, QGridLayout* layout);

}  // namespace velmarp::forms
