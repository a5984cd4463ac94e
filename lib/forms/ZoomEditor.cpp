#include "forms/ZoomEditor.h"

#include <QApplication>
#include <QWidget>

#include "forms/ControlValue.h"
#include "forms/FormControls.h"

namespace velmarp::forms {

namespace {
ZoomEditor* zoom = nullptr;
}

void SetZoomEditor(ZoomEditor* editor) { zoom = editor; }

bool SetGridEditLock() {
    QWidget* field = QApplication::focusWidget();
    if (!zoom || !field || KindOf(field) != ControlKind::TextBox || IsLocked(field)) return false;
    const std::optional<QString> edited = zoom->edit(DisplayText(ControlValue(field)));
    if (!edited) return false;
    SetControlText(field, *edited);
    return true;
}

}  // namespace velmarp::forms
