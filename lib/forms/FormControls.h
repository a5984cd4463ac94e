#pragma once
// How a data window's widgets stand for the system's controls: their kind,
// their name and index in a control array, and the properties the framework
// reads on them. Qt widgets stand in for the original controls:
//   text box        QLineEdit (no input mask) or QPlainTextEdit
//   masked box      QLineEdit with an input mask
//   combo box       QComboBox
//   check box       QCheckBox
//   option button   QRadioButton
//   list box        QListWidget
//   label           QLabel
//   date picker     QDateEdit / QDateTimeEdit
//   grids           registered through GridCells.h
//
// Dynamic properties on a widget:
//   "ControlName"  the control's name ("txt"); the object name when unset
//   "Index"        its index in a control array (absent for a single control)
//   "DataField"    the column it is bound to
//   "DataMember"   the name of the binding source
//   "Tag"          free text ("NOCLEAR" keeps a text box when the form is cleared;
//                  the key field keeps the loaded record's key there)

#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace velmarp::forms {

enum class ControlKind {
    TextBox, ComboBox, CheckBox, OptionButton, ListBox, MaskedBox, Label, DateTimePicker, Grid, Other
};

ControlKind KindOf(const QWidget* control);
// The system's kind name ("TextBox", "ComboBox" ...), for messages.
QString KindName(ControlKind kind);

// Names a widget as a control, or as element `index` of a control array.
void SetControlName(QWidget* control, const QString& name, std::optional<int> index = std::nullopt);
QString ControlName(const QWidget* control);
// A widget that stands for a control: named by SetControlName, or with an
// object name of its own (the inner parts of Qt's widgets are not controls).
bool IsControl(const QWidget* widget);
// The window's controls in the order they were created.
QList<QWidget*> FormControlsOf(QWidget* window);
std::optional<int> ControlIndex(const QWidget* control);

QString DataField(const QWidget* control);
QString DataMember(const QWidget* control);
void SetBinding(QWidget* control, const QString& dataField, const QString& dataMember);

QString ControlTag(const QWidget* control);
void SetControlTag(QWidget* control, const QString& tag);

// Locked: a text that cannot be edited (read-only line and text edits, a combo
// box or a check box that refuses changes). Kinds without the notion are never locked.
bool IsLocked(const QWidget* control);
void SetLockedState(QWidget* control, bool locked);

// The data window a control belongs to: the nearest ancestor (or the control
// itself) that implements the data-form protocol; nullptr when none.
QWidget* OwningForm(QWidget* control);

}  // namespace velmarp::forms
