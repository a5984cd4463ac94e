#pragma once
// Which extension components a company uses: the list file named in the INI
// file (section "Estensioni", key = company code; entries "001", "002" ... of
// its section "ActiveX", each identifier's section giving "Version" and
// "Path"), then one more component in the INI file's own section "EXT_" +
// company code ("Class", "Version", "Path").

#include <QString>
#include <vector>

namespace velmarp {

struct ExtensionListEntry {
    QString ProgID;
    QString Version;     // compared as text, never parsed
    QString Path;        // as listed
    QString SourceFile;  // the list file, or the INI file for its own entry
    bool fromIni = false;
};

// The entries in load order; the list ends at the first missing number.
std::vector<ExtensionListEntry> ReadExtensionList(const QString& iniFile, const QString& companyCode,
                                                  const QString& programFolder);

}  // namespace velmarp
