/*
 * Keeps at most one message window, which callers drive by mode number: 2 opens it, 4 opens it
 * with a progress bar, 3 and 5 update the message or the message and bar, and 0 closes it. Events
 * are processed at each step so that the window is drawn and Escape is received while the caller's
 * work is running. Escape only sets a flag; the caller must poll MessageWindowCancelPressed and
 * stop by itself.
 */
#include "dialogs/frmMessage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

#include "dialogs/FormHelpers.h"
#include "dialogs/Twips.h"

namespace velmarp {

namespace {
// The guarded pointer turns null when the window is destroyed, for instance along with its owner,
// so later calls see no window.
QPointer<frmMessage>& OpenWindow() {
    static QPointer<frmMessage> window;
    return window;
}

// Climbs to the outermost parent, so the message window does not belong to a short-lived dialog.
// Null, giving a window without owner, when no window is active.
QWidget* MainWindow() {
    QWidget* active = QApplication::activeWindow();
    while (active && active->parentWidget()) active = active->parentWidget();
    return active;
}

frmMessage& EnsureWindow() {
    if (!OpenWindow()) OpenWindow() = new frmMessage(MainWindow());
    return *OpenWindow();
}

void ShowWindow(frmMessage& window, const QString& caption, const QString& message, bool cancelEnabled,
                bool withProgress) {
    window.resize(Px(6045), Px(1445));
    // Must follow the resize, since centring uses the window's size.
    CenterForm(window);
    window.setCaption(caption);
    window.setMessage(message);
    window.setCancelEnabled(cancelEnabled);
    window.progressBar()->setVisible(withProgress);
    if (withProgress) {
        window.progressBar()->setGeometry(Px(120), Px(1000), window.width() - Px(320), Px(240));
        window.progressBar()->setRange(0, 100);
        window.progressBar()->setValue(0);
    }
    window.show();
    window.raise();
    QApplication::processEvents();
}
}  // namespace

frmMessage::frmMessage(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      label_(new QLabel(this)),
      bar_(new QProgressBar(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    QFont bold = label_->font();
    bold.setBold(true);
    label_->setFont(bold);
    label_->setWordWrap(true);
    label_->setGeometry(Px(120), Px(240), Px(5800), Px(700));
    bar_->setTextVisible(false);
    bar_->hide();
}

void frmMessage::setCaption(const QString& caption) {
    caption_ = caption;
    updateTitle();
}

void frmMessage::setCancelEnabled(bool enabled) {
    cancelEnabled_ = enabled;
    updateTitle();
}

void frmMessage::updateTitle() {
    setWindowTitle(cancelEnabled_ ? caption_ + QStringLiteral(" (premere ESC per interrompere)") : caption_);
}

void frmMessage::setMessage(const QString& message) {
    // An unchanged message is not redrawn, so frequent progress calls cost little and
    // labelRedraws_ counts real changes.
    if (label_->text() == message) return;
    label_->setText(message);
    // Draws at once, without waiting for the event loop.
    label_->repaint();
    ++labelRedraws_;
}

void frmMessage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (cancelEnabled_) CancelPressed = true;
        // Escape is swallowed even when cancelling is disabled, so it never reaches QDialog's own
        // handling.
        return;
    }
    QDialog::keyPressEvent(event);
}

// Does nothing, so a user's attempt to close the window leaves it open; mode 0 removes it by
// deleting it.
void frmMessage::reject() {}

void ShowMessageWindow(int mode, const QString& caption, const QString& message, double& value,
                       bool cancelEnabled) {
    switch (mode) {
        case 0:
            if (OpenWindow()) {
                OpenWindow()->hide();
                QApplication::processEvents();
                // The pointer is read again because the events just processed may have destroyed
                // the window; deleting null is harmless.
                delete OpenWindow().data();
            }
            break;
        case 2:
        case 4:
            // A window already open is reused with the new texts. The bar starts from 0 in mode 4,
            // and value is not read.
            ShowWindow(EnsureWindow(), caption, message, cancelEnabled, mode == 4);
            break;
        case 3:
        case 5:
            if (!OpenWindow()) break;
            OpenWindow()->setMessage(message);
            if (mode == 5) {
                QProgressBar* bar = OpenWindow()->progressBar();
                // The limit is written back to the caller's variable: 130 becomes 100.
                if (value > bar->maximum()) value = bar->maximum();
                bar->setValue(int(value));
                bar->repaint();
            }
            QApplication::processEvents();
            break;
        default:
            break;
    }
}

void ShowMessageWindow(int mode, const QString& caption, const QString& message, bool cancelEnabled) {
    // Supplies the variable the reference parameter needs, so mode 5 through this overload sets
    // the bar to 0.
    double value = 0;
    ShowMessageWindow(mode, caption, message, value, cancelEnabled);
}

frmMessage* MessageWindow() { return OpenWindow(); }

bool MessageWindowCancelPressed() { return OpenWindow() && OpenWindow()->CancelPressed; }

}  // namespace velmarp
