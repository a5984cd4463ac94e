/*
 * Collects, as plain text, the components one company is configured to load. Entries of the
 * numbered list file come first and the INI file's own entry is appended last; paths and versions
 * are passed on unchecked.
 */
#include "extensions/ExtensionList.h"

#include <QDir>
#include <QFileInfo>

#include "files/IniAccess.h"

namespace velmarp {

namespace {

// A value that exists as given wins over the program folder. When neither exists the value comes
// back unchanged, and the caller's isFile test then skips the list.
QString resolveListFile(const QString& value, const QString& programFolder) {
    if (value.isEmpty() || QFileInfo::exists(value)) return value;
    const QString inProgram = QDir(programFolder).filePath(value);
    return QFileInfo::exists(inProgram) ? inProgram : value;
}

}  // namespace

std::vector<ExtensionListEntry> ReadExtensionList(const QString& iniFile, const QString& companyCode,
                                                  const QString& programFolder) {
    std::vector<ExtensionListEntry> entries;
    const QString listFile =
        resolveListFile(IniRead(QStringLiteral("Estensioni"), companyCode, iniFile), programFolder);
    if (!listFile.isEmpty() && QFileInfo(listFile).isFile()) {
        for (int n = 1;; ++n) {
            // Three digits are a minimum width: 7 reads key "007", 1000 reads "1000".
            const QString id = IniRead(QStringLiteral("ActiveX"), QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')),
                                       listFile);
            if (id.isEmpty()) break;
            entries.push_back({id, IniRead(id, QStringLiteral("Version"), listFile),
                               IniRead(id, QStringLiteral("Path"), listFile), listFile, false});
        }
    }
    const QString section = QStringLiteral("EXT_") + companyCode;
    const QString id = IniRead(section, QStringLiteral("Class"), iniFile);
    // This entry is added even when the list file is absent.
    if (!id.isEmpty())
        entries.push_back({id, IniRead(section, QStringLiteral("Version"), iniFile),
                           IniRead(section, QStringLiteral("Path"), iniFile), iniFile, true});
    return entries;
}

}  // namespace velmarp
