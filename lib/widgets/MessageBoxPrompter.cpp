/*
 * Turns a prompt request into a Qt message box and the clicked button back into a prompt answer.
 * ask settles the title, CreateBox translates icon, buttons, default and escape answer into Qt's
 * values, and once exec returns, AnswerFor translates the button's value back. The switches mirror
 * one another, so a new answer needs a case in both ButtonOf and AnswerFor, and a new button set
 * one in both BoxButtons and DefaultButton.
 */
#include "widgets/MessageBoxPrompter.h"

#include <QApplication>
#include <QMessageBox>
#include <memory>

namespace velmarp {
namespace {

QMessageBox::Icon BoxIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Error: return QMessageBox::Critical;
    case PromptIcon::Question: return QMessageBox::Question;
    case PromptIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(PromptButtons buttons) {
    switch (buttons) {
    case PromptButtons::Ok: return QMessageBox::Ok;
    case PromptButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case PromptButtons::AbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton ButtonOf(PromptAnswer answer) {
    switch (answer) {
    case PromptAnswer::Ok: return QMessageBox::Ok;
    case PromptAnswer::Cancel: return QMessageBox::Cancel;
    case PromptAnswer::Yes: return QMessageBox::Yes;
    case PromptAnswer::No: return QMessageBox::No;
    case PromptAnswer::Retry: return QMessageBox::Retry;
    case PromptAnswer::Abort: return QMessageBox::Abort;
    case PromptAnswer::Ignore: return QMessageBox::Ignore;
    }
    // A value outside the enum names no button, so the lookup in CreateBox finds nothing and sets
    // no escape button.
    return QMessageBox::NoButton;
}

// The first button of each set is the default, as the boxes of the system have it.
QMessageBox::StandardButton DefaultButton(PromptButtons buttons) {
    // Each default has to be among the buttons BoxButtons gives for the same set, otherwise there
    // is no such button to preselect.
    switch (buttons) {
    case PromptButtons::Ok:
    case PromptButtons::OkCancel: return QMessageBox::Ok;
    case PromptButtons::YesNo:
    case PromptButtons::YesNoCancel: return QMessageBox::Yes;
    case PromptButtons::RetryCancel: return QMessageBox::Retry;
    case PromptButtons::AbortRetryIgnore: return QMessageBox::Abort;
    }
    return QMessageBox::Ok;
}

QMessageBox* CreateBox(const PromptRequest& request) {
    auto* box = new QMessageBox(BoxIcon(request.icon), request.title, request.text, BoxButtons(request.buttons),
                                QApplication::activeWindow());
    // Without this Qt guesses the format, and a message holding something like <b> would be drawn
    // as markup instead of being shown as written.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(DefaultButton(request.buttons));
    // Esc and the title bar's close button give the escape answer when the box
    // has its button; otherwise Qt picks the box's own cancel-like button.
    if (QAbstractButton* escape = box->button(ButtonOf(request.escapeAnswer))) box->setEscapeButton(escape);
    return box;
}

PromptAnswer AnswerFor(int standardButton, const PromptRequest& request) {
    switch (standardButton) {
    case QMessageBox::Ok: return PromptAnswer::Ok;
    case QMessageBox::Cancel: return PromptAnswer::Cancel;
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Retry: return PromptAnswer::Retry;
    case QMessageBox::Abort: return PromptAnswer::Abort;
    case QMessageBox::Ignore: return PromptAnswer::Ignore;
    // Reached when exec returns a value that is none of the buttons above; the caller then gets
    // the same answer as for Esc.
    default: return request.escapeAnswer;
    }
}

}  // namespace

PromptAnswer MessageBoxPrompter::ask(const PromptRequest& request) {
    // The request is const, so the default title goes into a copy, and both the box and the answer
    // are worked out from that copy.
    PromptRequest titled = request;
    if (titled.title.isEmpty()) titled.title = ProgramTitle();
    // The box is a child of the active window; deleting it here keeps answered boxes from piling
    // up under that window until it closes.
    std::unique_ptr<QMessageBox> box(CreateBox(titled));
    const int clicked = box->exec();
    return AnswerFor(clicked, titled);
}

}  // namespace velmarp
