/*
 * Runs a caller's check as a field loses the focus, from an event filter that the field owns, and
 * returns the focus to the field when the check refuses its value.
 */
#include "forms/FieldLeaveCheck.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>

#include "forms/FieldFinishing.h"

namespace velmarp::forms {

namespace {

class LeaveCheck : public QObject {
public:
    LeaveCheck(QWidget* field, std::function<bool()> check) : QObject(field), field_(field), check_(std::move(check)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != field_ || event->type() != QEvent::FocusOut || checking_) return false;
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching windows or opening a popup, such as the context menu, is not leaving the
        // field.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        // By the time FocusOut arrives, Qt already reports the widget gaining the focus.
        if (!field_->isEnabled() || !field_->isVisible() || !FinishesFieldLeft(QApplication::focusWidget())) return false;
        // Focus changes made while the check runs, as by a message it shows, must not start it
        // again.
        checking_ = true;
        const QPointer<QWidget> field(field_);
        const bool accepted = check_();
        // The check may delete the field, and this filter with it as its child; members are
        // touched only while the field lives.
        if (field) checking_ = false;
        if (accepted || !field) return false;
        field->setFocus(Qt::OtherFocusReason);
        // A refused field took the focus back: it never saw itself lose it.
        return field->hasFocus();
    }

private:
    QWidget* field_;
    std::function<bool()> check_;
    bool checking_ = false;
};

}  // namespace

void CheckWhenLeft(QWidget* field, std::function<bool()> check) {
    field->installEventFilter(new LeaveCheck(field, std::move(check)));
}

}  // namespace velmarp::forms
