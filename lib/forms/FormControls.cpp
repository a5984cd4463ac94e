/*
 * Lets window code treat Qt widgets as named controls. What Qt has no place for, such as the
 * control name, array index, binding and tag, is written by the setters as dynamic properties on
 * the widget and read back by the matching getters, so it lives and dies with the widget. The kind
 * is not stored but worked out from the widget's class on each call. Apart from KindOf and
 * OwningForm, which accept null, the functions need a real widget.
 */
#include "forms/FormControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVariant>

#include "forms/DataForm.h"
#include "forms/GridCells.h"

namespace velmarp::forms {

namespace {
const char* const kControlName = "ControlName";
const char* const kIndex = "Index";
const char* const kDataField = "DataField";
const char* const kDataMember = "DataMember";
const char* const kTag = "Tag";
const char* const kLocked = "Locked";
}  // namespace

ControlKind KindOf(const QWidget* control) {
    if (!control) return ControlKind::Other;
    // Grids are asked for first because they are known by registration, not by class: a registered
    // widget counts as a grid even if it also matches a cast below.
    if (FindGridCells(control)) return ControlKind::Grid;
    if (auto* line = qobject_cast<const QLineEdit*>(control))
        return line->inputMask().isEmpty() ? ControlKind::TextBox : ControlKind::MaskedBox;
    if (qobject_cast<const QPlainTextEdit*>(control)) return ControlKind::TextBox;
    if (qobject_cast<const QComboBox*>(control)) return ControlKind::ComboBox;
    if (qobject_cast<const QCheckBox*>(control)) return ControlKind::CheckBox;
    if (qobject_cast<const QRadioButton*>(control)) return ControlKind::OptionButton;
    if (qobject_cast<const QListWidget*>(control)) return ControlKind::ListBox;
    if (qobject_cast<const QLabel*>(control)) return ControlKind::Label;
    if (qobject_cast<const QDateTimeEdit*>(control)) return ControlKind::DateTimePicker;
    return ControlKind::Other;
}

QString KindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::TextBox: return QStringLiteral("TextBox");
    case ControlKind::ComboBox: return QStringLiteral("ComboBox");
    case ControlKind::CheckBox: return QStringLiteral("CheckBox");
    case ControlKind::OptionButton: return QStringLiteral("OptionButton");
    case ControlKind::ListBox: return QStringLiteral("ListBox");
    case ControlKind::MaskedBox: return QStringLiteral("MaskedBox");
    case ControlKind::Label: return QStringLiteral("Label");
    case ControlKind::DateTimePicker: return QStringLiteral("DateTimePicker");
    case ControlKind::Grid: return QStringLiteral("Grid");
    case ControlKind::Other: break;
    }
    // Other leaves the switch and ends here. With no default label, a compiler that checks
    // switches can point out a new kind that has no name yet.
    return QStringLiteral("Other");
}

void SetControlName(QWidget* control, const QString& name, std::optional<int> index) {
    control->setProperty(kControlName, name);
    // An invalid QVariant removes the dynamic property, so renaming an array element as a single
    // control also drops its old index.
    control->setProperty(kIndex, index ? QVariant(*index) : QVariant());
    // The object name carries the index too: "txt" with index 3 becomes "txt(3)", while
    // ControlName still gives "txt".
    control->setObjectName(index ? QStringLiteral("%1(%2)").arg(name).arg(*index) : name);
}

QString ControlName(const QWidget* control) {
    const QVariant v = control->property(kControlName);
    return v.isValid() ? v.toString() : control->objectName();
}

bool IsControl(const QWidget* widget) {
    // A name set through SetControlName is enough by itself; the object name is tested only for
    // widgets that never got one.
    if (widget->property(kControlName).isValid()) return true;
    const QString name = widget->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

QList<QWidget*> FormControlsOf(QWidget* window) {
    QList<QWidget*> controls;
    // The search covers all levels below the window, so controls inside frames and pages are
    // found; the window itself is not in the list.
    for (QWidget* w : window->findChildren<QWidget*>())
        if (IsControl(w)) controls << w;
    return controls;
}

std::optional<int> ControlIndex(const QWidget* control) {
    const QVariant v = control->property(kIndex);
    if (!v.isValid()) return std::nullopt;
    return v.toInt();
}

QString DataField(const QWidget* control) { return control->property(kDataField).toString(); }
QString DataMember(const QWidget* control) { return control->property(kDataMember).toString(); }
void SetBinding(QWidget* control, const QString& dataField, const QString& dataMember) {
    control->setProperty(kDataField, dataField);
    control->setProperty(kDataMember, dataMember);
}

QString ControlTag(const QWidget* control) { return control->property(kTag).toString(); }
void SetControlTag(QWidget* control, const QString& tag) { control->setProperty(kTag, tag); }

// Text and date edits answer from their own read-only flag, so a setReadOnly made elsewhere counts
// as well. Other kinds answer from the "Locked" property, and one never set reads as false.
bool IsLocked(const QWidget* control) {
    if (auto* line = qobject_cast<const QLineEdit*>(control)) return line->isReadOnly();
    if (auto* text = qobject_cast<const QPlainTextEdit*>(control)) return text->isReadOnly();
    if (auto* date = qobject_cast<const QDateTimeEdit*>(control)) return date->isReadOnly();
    return control->property(kLocked).toBool();
}

void SetLockedState(QWidget* control, bool locked) {
    if (auto* line = qobject_cast<QLineEdit*>(control)) line->setReadOnly(locked);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) text->setReadOnly(locked);
    else if (auto* date = qobject_cast<QDateTimeEdit*>(control)) date->setReadOnly(locked);
    else {
        // Combo and check boxes have no read-only state: they refuse the
        // mouse and keys instead.
        control->setProperty(kLocked, locked);
        control->setAttribute(Qt::WA_TransparentForMouseEvents, locked);
    }
}

// The climb does not stop at a window's edge: a control in a dialog that is no data form itself
// finds the form among the dialog's parents.
QWidget* OwningForm(QWidget* control) {
    for (QWidget* w = control; w; w = w->parentWidget())
        if (AsDataForm(w)) return w;
    return nullptr;
}

}  // namespace velmarp::forms
