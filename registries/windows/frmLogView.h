#pragma once
// A text log shown for reading only, in a window of its own (the summaries
// of the VAT and C.P.A. code replacements).

#include <QWidget>

class QPlainTextEdit;

namespace velmarp::registries {

class frmLogView : public QWidget {
    Q_OBJECT
public:
    // Reads the file; a file that cannot be read shows the reason instead.
    explicit frmLogView(const QString& path, QWidget* parent = nullptr);
    QPlainTextEdit* text() const { return text_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPlainTextEdit* text_;
};

// Opens the log in a window of its own as a child of the main window.
void ShowLogFile(const QString& path);

}  // namespace velmarp::registries
