#pragma once
// "Zoom": edits a long text in a large box. On OK `text` holds the edited
// text and CancelSelected is false; "Annulla" leaves CancelSelected true.

#include <QDialog>

class QPlainTextEdit;

namespace velmarp {

class frmZoom : public QDialog {
public:
    explicit frmZoom(const QString& text, QWidget* parent = nullptr);

    QString text;
    bool CancelSelected = true;
    QPlainTextEdit* editor() const { return editor_; }

    void accept() override;
    void reject() override;

private:
    QPlainTextEdit* editor_;
};

}  // namespace velmarp
