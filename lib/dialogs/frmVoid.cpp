/*
 * Lends its area to a guest widget and remembers the parent it came from. Replacing the guest,
 * closing the frame and destroying it all go through releaseChild.
 */
#include "dialogs/frmVoid.h"

#include <QCloseEvent>
#include <QVariant>

namespace velmarp {

frmVoid::frmVoid(QWidget* parent) : QWidget(parent) {}

// Without this, Qt would delete the guest along with the frame.
frmVoid::~frmVoid() { releaseChild(); }

void frmVoid::setChild(QWidget* guest) {
    releaseChild();
    if (!guest) return;
    child_ = guest;
    oldParent_ = guest->parentWidget();
    guest->setParent(this);
    guest->setGeometry(rect());
    guest->show();
}

void frmVoid::releaseChild() {
    if (!child_) return;
    QWidget* guest = child_;
    // Cleared first, so a repeated call finds nothing to release.
    child_ = nullptr;
    guest->hide();
    guest->setParent(oldParent_);
    if (guest->property("IsLoaded").toBool()) guest->close();
}

void frmVoid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (child_) child_->setGeometry(rect());
}

void frmVoid::closeEvent(QCloseEvent* event) {
    releaseChild();
    QWidget::closeEvent(event);
}

}  // namespace velmarp
