#pragma once
// File and folder dialogs that logic asks for go through the one set of
// dialogs installed here: the platform's dialogs in the programs, a script in
// tests. Every answer is a path with "/" separators, empty when cancelled.

#include <QString>

class QWidget;

namespace velmarp {

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // filter as Qt writes it: "PDF (*.pdf);;Tutti i file (*)".
    virtual QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter) = 0;
    virtual QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter) = 0;
    virtual QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) = 0;
};

// The dialogs in use: the platform's until others are installed.
FileDialogs& CurrentFileDialogs();
// Installs dialogs (the caller keeps ownership); nullptr restores the platform's.
void SetFileDialogs(FileDialogs* dialogs);
// The platform's dialogs (defined with the other widgets).
FileDialogs& PlatformFileDialogs();

// The folder the user picks, or an empty text when cancelled.
QString BrowseForFolder(QWidget* owner, const QString& title);

}  // namespace velmarp
