/*
 * Opens an IniFile for a single operation and drops it afterwards, so a change reaches the disk
 * only through the save in IniWrite.
 */
#include "files/IniAccess.h"

#include "files/IniFile.h"

namespace velmarp {

QString IniRead(const QString& section, const QString& key, const QString& file) {
    return IniFile(file).value(section, key);
}

bool IniWrite(const QString& section, const QString& key, const QString& value, const QString& file) {
    IniFile ini(file);
    // The key is tested first: an empty key removes the section even when a value is given.
    if (key.isEmpty()) ini.removeSection(section);
    else if (value.isEmpty()) ini.removeKey(section, key);
    else if (!ini.setValue(section, key, value)) return false;
    return ini.save();
}

std::vector<std::pair<QString, QString>> IniReadSection(const QString& section, const QString& file) {
    return IniFile(file).keys(section);
}

}  // namespace velmarp
