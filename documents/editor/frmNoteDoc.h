#pragma once
// The small window beside the document editor that shows a client's
// document notes: a tool window without minimise and maximise buttons,
// outside the task bar, at the right edge of the screen, holding one
// read-only text in the tooltip colours.

#include <QPointer>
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

// The notes window held by `held` shows `text` under `title`, made (owned by
// `owner`) when there is none; an empty text closes it.
void ShowNotesWindow(QPointer<frmNoteDoc>& held, QWidget* owner, const QString& title, const QString& text);
// Closes the window held and forgets it at once: it is deleted only later,
// and shown again in the meantime it would vanish then.
void CloseNotesWindow(QPointer<frmNoteDoc>& held);

}  // namespace velmarp::documents
