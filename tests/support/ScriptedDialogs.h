#pragma once
// Answer the program's file, folder and printer dialogs from a script, for
// tests. Installed for the lifetime of the object; the previous dialogs come
// back when it goes. A dialog nobody scripted fails the running test (and
// answers as if cancelled).

#include <deque>
#include <optional>
#include <vector>

#include "core/FileDialogs.h"
#include "print/PrintDialog.h"

namespace velmarp::test {

struct FileDialogRequest {
    enum Kind { Open, Save, Folder } kind;
    QString caption;
    QString dir;
    QString filter;
};

class ScriptedFileDialogs : public FileDialogs {
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs() override;
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    // Queues the path the next dialog answers; an empty path is a cancel.
    ScriptedFileDialogs& answer(const QString& path);

    QString getOpenFileName(QWidget*, const QString& caption, const QString& dir,
                            const QString& filter) override;
    QString getSaveFileName(QWidget*, const QString& caption, const QString& dir,
                            const QString& filter) override;
    QString getExistingDirectory(QWidget*, const QString& caption, const QString& dir) override;

    const std::vector<FileDialogRequest>& asked() const { return asked_; }
    int pending() const { return int(script_.size()); }

private:
    QString next(FileDialogRequest request);

    std::deque<QString> script_;
    std::vector<FileDialogRequest> asked_;
    FileDialogs* previous_;
};

class ScriptedPrintDialog : public PrintDialog {
public:
    ScriptedPrintDialog();
    ~ScriptedPrintDialog() override;
    ScriptedPrintDialog(const ScriptedPrintDialog&) = delete;
    ScriptedPrintDialog& operator=(const ScriptedPrintDialog&) = delete;

    // Queues the next dialog's choice; nothing is a cancel.
    ScriptedPrintDialog& answer(std::optional<PrintChoice> choice);

    std::optional<PrintChoice> choosePrinter(QWidget*, const PrintChoice& proposed) override;

    // What each dialog proposed.
    const std::vector<PrintChoice>& asked() const { return asked_; }
    int pending() const { return int(script_.size()); }

private:
    struct Step {
        bool cancel;
        PrintChoice choice;
    };
    std::deque<Step> script_;
    std::vector<PrintChoice> asked_;
    PrintDialog* previous_;
};

}  // namespace velmarp::test
