#pragma once
// The progress and message window of long operations, driven by
// ShowMessageWindow. It is window-modal over the main window, keeps painting
// while the operation lets events through, and records Esc as a request to
// stop when the operation allows cancelling.

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;

namespace velmarp {

class frmMessage : public QDialog {
public:
    explicit frmMessage(QWidget* owner);

    void setCancelEnabled(bool enabled);
    bool cancelEnabled() const { return cancelEnabled_; }
    bool CancelPressed = false;

    QLabel* label() const { return label_; }
    QProgressBar* progressBar() const { return bar_; }
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    // How often the label was redrawn (a changed message only).
    int labelRedraws() const { return labelRedraws_; }
    void setMessage(const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;  // Esc does not close the window

private:
    void updateTitle();
    QLabel* label_;
    QProgressBar* bar_;
    QString caption_;
    bool cancelEnabled_ = false;
    int labelRedraws_ = 0;
};

// Modes: 0 close; 2 message only; 3 new message; 4 message with progress;
// 5 new message and progress value (a value above 100 becomes 100, also in
// the caller's variable); any other mode does nothing.
void ShowMessageWindow(int mode, const QString& caption, const QString& message, double& value,
                       bool cancelEnabled = false);
void ShowMessageWindow(int mode, const QString& caption = QString(), const QString& message = QString(),
                       bool cancelEnabled = false);

// The open window, nullptr when none.
frmMessage* MessageWindow();
// True when the user pressed Esc on a window that allows cancelling.
bool MessageWindowCancelPressed();

}  // namespace velmarp
