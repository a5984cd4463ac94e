/*
 * Resets the fields of a window to their blank state, choosing the way by each control's kind.
 * ClearForm walks the window's controls and leaves option buttons to TurnOffOption, which can also
 * be called alone.
 */
#include "forms/ClearForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QRadioButton>

#include "forms/ControlValue.h"
#include "forms/FieldColors.h"
#include "forms/FormControls.h"

namespace velmarp::forms {

void TurnOffOption(QRadioButton* option) {
    // Exclusive buttons refuse to be turned off one by one.
    const bool exclusive = option->autoExclusive();
    QButtonGroup* group = option->group();
    const bool groupExclusive = group && group->exclusive();
    // Both kinds of exclusivity are saved, lifted for the untick and then restored. Restoring them
    // ticks nothing, so the whole group can end with no option chosen.
    option->setAutoExclusive(false);
    if (group) group->setExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(exclusive);
    if (group) group->setExclusive(groupExclusive);
}

void ClearForm(QWidget* window) {
    for (QWidget* w : FormControlsOf(window)) {
        switch (KindOf(w)) {
        case ControlKind::TextBox:
            // The break skips the colour reset as well, so a tagged box stays wholly untouched.
            if (ControlTag(w).compare(QLatin1String("NOCLEAR"), Qt::CaseInsensitive) == 0) break;
            SetControlText(w, QString());
            // Only the error colour is replaced; a background set for another purpose survives.
            if (BackgroundColor(w) == ErrorColor()) SetBackgroundColor(w, NormalColor());
            break;
        case ControlKind::ComboBox: {
            auto* combo = qobject_cast<QComboBox*>(w);
            combo->setCurrentIndex(-1);
            // An editable box can hold typed text that belongs to no item, so its text is emptied
            // as well.
            if (combo->isEditable()) combo->setEditText(QString());
            break;
        }
        case ControlKind::CheckBox: qobject_cast<QCheckBox*>(w)->setCheckState(Qt::Unchecked); break;
        case ControlKind::MaskedBox: SetControlText(w, QString()); break;
        case ControlKind::OptionButton: TurnOffOption(qobject_cast<QRadioButton*>(w)); break;
        case ControlKind::ListBox: qobject_cast<QListWidget*>(w)->clear(); break;
        default: break;
        }
    }
}

}  // namespace velmarp::forms
