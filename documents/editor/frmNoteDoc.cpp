/*
 * Shows a text in a small read-only window and keeps one window per QPointer the caller passes.
 * ShowNotesWindow makes the window when the pointer is empty and otherwise changes the title and
 * text of the one there; an empty text leads to CloseNotesWindow. Closing deletes the window, so
 * the caller must keep it in a QPointer, not a plain pointer.
 */
#include "editor/frmNoteDoc.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

namespace velmarp::documents {

frmNoteDoc::frmNoteDoc(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("frmNoteDoc"));
    // The user's own close deletes the window too; the caller's QPointer then turns null and the
    // next ShowNotesWindow makes a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Note anagrafica"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("txtNote"));
    text_->setReadOnly(true);
    text_->setFont(QFont(QStringLiteral("Tahoma"), 10));
    QPalette colours = text_->palette();
    colours.setColor(QPalette::Base, QToolTip::palette().color(QPalette::ToolTipBase));
    colours.setColor(QPalette::Text, QToolTip::palette().color(QPalette::ToolTipText));
    text_->setPalette(colours);
    layout->addWidget(text_);
    resize(300, 200);
}

void frmNoteDoc::setNote(const QString& text) { text_->setPlainText(text); }

QString frmNoteDoc::note() const { return text_->toPlainText(); }

void frmNoteDoc::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Placed at the first show only, so a window the user has moved stays put when shown again.
    // With a right edge of 1919 and a width of 300, x is 1611.
    if (placed_) return;
    placed_ = true;
    // At the right edge of the screen, a little below its top.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.right() - width() - 8, area.top() + 67);
    }
}

void ShowNotesWindow(QPointer<frmNoteDoc>& held, QWidget* owner, const QString& title, const QString& text) {
    if (text.isEmpty()) {
        CloseNotesWindow(held);
        return;
    }
    if (!held) held = new frmNoteDoc(owner);
    held->setWindowTitle(title);
    held->setNote(text);
    held->show();
}

void CloseNotesWindow(QPointer<frmNoteDoc>& held) {
    if (!held) return;
    held->close();
    held.clear();
}

}  // namespace velmarp::documents
