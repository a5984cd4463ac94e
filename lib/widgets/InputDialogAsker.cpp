/*
 * Shows a one-line text box and keeps two outcomes apart: cancelling gives nullopt, while
 * confirming an empty field gives an empty string, which is a valid answer.
 */
#include "widgets/InputDialogAsker.h"

#include <QApplication>
#include <QInputDialog>

namespace velmarp {

std::optional<QString> InputDialogAsker::input(const InputRequest& request) {
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), request.title, request.prompt,
                                               request.secret ? QLineEdit::Password : QLineEdit::Normal,
                                               request.proposed, &ok);
    return ok ? std::optional<QString>(text) : std::nullopt;
}

}  // namespace velmarp
