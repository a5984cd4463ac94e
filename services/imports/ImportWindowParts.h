#pragma once
// What the import windows share: the services context of the open company
// (through the program host), the bottom row of command buttons, the grid's
// standard look, and the modal viewer of a log file.

#include <QPushButton>
#include <QString>
#include <optional>

#include "core/FixedDecimal.h"
#include "core/Value.h"
#include "records/ServicesContext.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace velmarp {
class DataGrid;
}

namespace velmarp::services {

// Nothing while no company is open.
std::optional<ServicesContext> OpenCompanyServices();

// A push button added to the row, named for tests by its caption.
QPushButton* AddCommandButton(QHBoxLayout* row, QWidget* parent, const QString& caption);

// The standard grid look and a column; `dbIndex` is the data column.
void AddImportColumn(DataGrid& grid, const QString& key, const QString& caption, int width, int dbIndex,
                     int alignment = 1, const QString& format = {}, bool editable = false, bool hidden = false,
                     int valueType = 0);

// The number typed into a cell (ReadNumberEntry; blank is 0), zero or more;
// otherwise nothing, after saying why: the number error for a text that is
// no number, `belowZero` for a number below zero.
std::optional<Decimal8> GridNumber(const Value& cell, const QString& belowZero, const QString& title);

// Shows a text file inside the program until the user closes it.
void ShowLogViewer(QWidget* parent, const QString& path, const QString& title);

// A service-code field: its text upper-cased and looked up in the catalogue,
// the description shown beside it; an unknown code is refused with a message.
// An empty field is valid.
bool LookUpServiceField(QLineEdit* field, QLabel* description, const QString& title);

}  // namespace velmarp::services
