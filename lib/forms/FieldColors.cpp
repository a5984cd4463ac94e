/*
 * Reads the standard field colours from the application palette at each call, and gets or sets one
 * widget's background in its own palette. Reading and writing pick the colour role by the same
 * test, so a colour set here is the one read back.
 */
#include "forms/FieldColors.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace velmarp::forms {

QColor NormalColor() { return QApplication::palette().color(QPalette::Active, QPalette::Base); }
QColor ButtonFaceColor() { return QApplication::palette().color(QPalette::Active, QPalette::Button); }
QColor InfoBackgroundColor() { return QApplication::palette().color(QPalette::Active, QPalette::ToolTipBase); }

// Text fields paint their background with the Base role; check boxes, option
// buttons and labels with Window.
static QPalette::ColorRole RoleOf(const QWidget* field) {
    return field->backgroundRole() == QPalette::Base ? QPalette::Base : QPalette::Window;
}

QColor BackgroundColor(const QWidget* field) {
    return field->palette().color(QPalette::Active, RoleOf(field));
}

void SetBackgroundColor(QWidget* field, const QColor& color) {
    QPalette p = field->palette();
    const QPalette::ColorRole role = RoleOf(field);
    // Set in all three groups, so the colour stays when the field is disabled or its window loses
    // activation.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) p.setColor(group, role, color);
    field->setPalette(p);
    // A child widget fills its Window background only with auto-fill on.
    if (role == QPalette::Window) field->setAutoFillBackground(true);
}

}  // namespace velmarp::forms
