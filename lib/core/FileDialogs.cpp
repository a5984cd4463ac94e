/*
 * Keeps a pointer to the installed dialogs without owning them, and uses the platform's whenever
 * it is null.
 */
#include "core/FileDialogs.h"

namespace velmarp {
namespace {

FileDialogs* installed = nullptr;

}  // namespace

FileDialogs& CurrentFileDialogs() { return installed ? *installed : PlatformFileDialogs(); }

void SetFileDialogs(FileDialogs* dialogs) { installed = dialogs; }

QString BrowseForFolder(QWidget* owner, const QString& title) {
    return CurrentFileDialogs().getExistingDirectory(owner, title, QString());
}

}  // namespace velmarp
