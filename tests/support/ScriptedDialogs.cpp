/*
 * Stands in for the program's file and printer dialogs by handing out queued answers in order.
 * Each constructor remembers the current dialogs and installs the new object, and the destructor
 * puts them back, so nested objects must go in reverse order of creation. Requests are recorded
 * before the queue is consulted, so asked() lists the unexpected ones too.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace velmarp::test {

ScriptedFileDialogs::ScriptedFileDialogs() : previous_(&CurrentFileDialogs()) { SetFileDialogs(this); }

ScriptedFileDialogs::~ScriptedFileDialogs() { SetFileDialogs(previous_); }

ScriptedFileDialogs& ScriptedFileDialogs::answer(const QString& path) {
    script_.push_back(path);
    return *this;
}

// The three dialog kinds share this queue, so answers must be scripted in the order the dialogs
// open, whatever their kind.
QString ScriptedFileDialogs::next(FileDialogRequest request) {
    asked_.push_back(request);
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected file dialog [" << request.caption.toStdString() << "]";
        return QString();
    }
    QString path = script_.front();
    script_.pop_front();
    return path;
}

QString ScriptedFileDialogs::getOpenFileName(QWidget*, const QString& caption, const QString& dir,
                                             const QString& filter) {
    return next({FileDialogRequest::Open, caption, dir, filter});
}

QString ScriptedFileDialogs::getSaveFileName(QWidget*, const QString& caption, const QString& dir,
                                             const QString& filter) {
    return next({FileDialogRequest::Save, caption, dir, filter});
}

QString ScriptedFileDialogs::getExistingDirectory(QWidget*, const QString& caption, const QString& dir) {
    return next({FileDialogRequest::Folder, caption, dir, QString()});
}

ScriptedPrintDialog::ScriptedPrintDialog() : previous_(&CurrentPrintDialog()) { SetPrintDialog(this); }

ScriptedPrintDialog::~ScriptedPrintDialog() { SetPrintDialog(previous_); }

ScriptedPrintDialog& ScriptedPrintDialog::answer(std::optional<PrintChoice> choice) {
    // The flag marks a scripted cancel, whose PrintChoice goes unused; an empty queue also answers
    // as a cancel but fails the test.
    script_.push_back(choice ? Step{false, *choice} : Step{true, PrintChoice{}});
    return *this;
}

std::optional<PrintChoice> ScriptedPrintDialog::choosePrinter(QWidget*, const PrintChoice& proposed) {
    asked_.push_back(proposed);
    if (script_.empty()) {
        ADD_FAILURE() << "unexpected printer dialog";
        return std::nullopt;
    }
    const Step step = script_.front();
    script_.pop_front();
    if (step.cancel) return std::nullopt;
    return step.choice;
}

}  // namespace velmarp::test
