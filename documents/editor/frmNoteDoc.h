#pragma once
// The small window beside the document editor that shows a client's
// document notes: a tool window without minimise and maximise buttons,
// outside the task bar, at the right edge of the screen, holding one
// read-only text in the tooltip colours.

#include <QWidget>

class QPlainTextEdit;

namespace velmarp::documents {

class frmNoteDoc : public QWidget {
    Q_OBJECT
public:
    explicit frmNoteDoc(QWidget* owner = nullptr);

    void setNote(const QString& text);
    QString note() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* text_;
    bool placed_ = false;
};

}  // namespace velmarp::documents
