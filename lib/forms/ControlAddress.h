#pragma once
// Control keys: the lower-case text that names a field of a window, so that
// validation rules, lookups and messages can address a control, an element of
// a control array or a grid column alike:
//   "txt"        a single control
//   "txt(4)"     element 4 of the control array txt
//   "grd:qta"    column qta of the grid grd
//   "frmx.txt"   the same with the window's name (when asked for)
// In target lists a key may begin with "#" (a default, filled only while the
// user edits); keys whose name begins "pnl" are description panels.

#include <QString>
#include <optional>

#include "core/Value.h"

class QWidget;

namespace velmarp::forms {

// Error numbers of a failed look-up of a control.
inline constexpr int ErrControlNotFound = 730;
inline constexpr int ErrControlElementMissing = 340;

struct ParsedControlKey {
    QString name;               // without "#"
    std::optional<int> index;
    QString column;             // empty when the key names no grid column
    bool defaultOnly = false;   // the key began with "#"
    bool isPanel() const { return name.startsWith(QLatin1String("pnl"), Qt::CaseInsensitive); }
};
ParsedControlKey ParseControlKey(const QString& key);

// The control's key; with col >= 0 on a grid, the column's key after ":".
QString ControlKey(const QWidget* control, int col = -1, bool withWindow = false);

// Finds the control a key names among the window's widgets. 0 when found,
// else ErrControlNotFound or ErrControlElementMissing (and `found` is null).
int FindControl(QWidget* window, const QString& key, QWidget*& found);

// Puts a value into the control (or grid cell at row, col) a key names; with
// callLookup the window's Lookup then formats and describes it. 0, or the
// error number of the failed search (nothing is written).
int SetControlValue(QWidget* window, const QString& key, const Value& value, int row = -1, int col = -1,
                    bool callLookup = false);
// SetControlValue that also tells whether the value landed: `written` is
// false for a grid column the grid lacks, a grid cell that is not there, or
// a kind of control that takes no value.
int WriteControlValue(QWidget* window, const QString& key, const Value& value, int row, int col, bool callLookup,
                      bool& written);

// The open window whose object name (or "Alias" property) equals the name,
// ignoring case; nullptr when none is open.
QWidget* FindForm(const QString& name);

}  // namespace velmarp::forms
