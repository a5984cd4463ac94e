/*
 * Builds the dialog that shows a log file and hands it back without showing it; the caller opens
 * it, and a parent, when given, deletes it with itself.
 */
#include "LogWindow.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "files/TextFiles.h"

namespace velmarp::updater {

QDialog* NewLogWindow(const QString& logPath, QWidget* parent) {
    auto* window = new QDialog(parent);
    window->setWindowTitle(QFileInfo(logPath).fileName());
    auto* text = new QPlainTextEdit(window);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setPlainText(QFileInfo(logPath).isFile() ? ReadTextFile(logPath) : QString());
    // The end of the log comes into view first, where its latest lines are.
    text->moveCursor(QTextCursor::End);
    auto* buttons = new QDialogButtonBox(window);
    // The reject role makes this button emit `rejected`, which the connection below turns into
    // closing the dialog.
    buttons->addButton(QStringLiteral("&Chiudi"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::reject);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(text);
    layout->addWidget(buttons);
    window->resize(900, 560);
    return window;
}

}  // namespace velmarp::updater
