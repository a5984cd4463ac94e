/*
 * Reads a text file once and shows it in a read-only window, so a later change to the file does
 * not appear in a window already open. ShowLogFile is the short way in: it builds the view and
 * hands it to the host for display.
 */
#include "windows/frmLogView.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ProgramHost.h"
#include "files/TextFiles.h"
#include "windows/CommandButtons.h"

namespace velmarp::registries {

frmLogView::frmLogView(const QString& path, QWidget* parent) : QWidget(parent), text_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("frmLogView"));
    setWindowTitle(QFileInfo(path).fileName());
    text_->setReadOnly(true);
    // Unwrapped lines in a fixed-pitch font keep text laid out in columns aligned.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    try {
        text_->setPlainText(ReadTextFile(path));
    } catch (const std::exception& e) {
        text_->setPlainText(QStringLiteral("Impossibile leggere il file %1: %2").arg(path, QString::fromStdString(e.what())));
    }
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(text_, 1);
    auto* buttons = new QHBoxLayout;
    QPushButton* quit = NamedButton(QStringLiteral("&Esci"), QStringLiteral("cmd"), 99, this, false);
    buttons->addStretch();
    buttons->addWidget(quit);
    outer->addLayout(buttons);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    resize(900, 500);
}

// Escape arrives here when the focused child leaves it unhandled; it closes the window just as the
// button does.
void frmLogView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ShowLogFile(const QString& path) { host::Host().ShowDataWindow(new frmLogView(path)); }

}  // namespace velmarp::registries
