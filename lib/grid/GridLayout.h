#pragma once
// Column widths a user gives a grid, kept per user in the company database
// under a layout key and restored when the window opens again.

#include <QString>

class QWidget;

namespace velmarp {

class UserSettingsStore;

// Mode 0 saves, any other restores. The grid is an editable grid (FlexGrid)
// or a list grid (DataGrid); any other widget is left alone. Throws DbError.
void SaveRestoreGridLayout(UserSettingsStore& settings, const QString& layoutKey, QWidget* grid, int mode);

// Widths and positions of a list grid's columns as one text under the key,
// item "SGridLayout". Mode 0 saves, any other restores.
void ApplySGridLayout(UserSettingsStore& settings, const QString& key, QWidget* grid, int mode);

}  // namespace velmarp
