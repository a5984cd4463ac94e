#pragma once
// One-call access to a key of an INI file (see IniFile.h); each call reads
// the file afresh, so several programs may share it.

#include <QString>
#include <utility>
#include <vector>

namespace velmarp {

// The key's value; empty text when the file, section or key is missing.
QString IniRead(const QString& section, const QString& key, const QString& file);

// An empty key deletes the whole section; else an empty value deletes the
// key; else the key is written, creating the section and the file when
// missing (not the folder). True on success (a deletion of something absent
// included); false when the file cannot be written or IniFile::setValue
// refuses the name or value.
bool IniWrite(const QString& section, const QString& key, const QString& value, const QString& file);

// The keys of the section in file order with their values; empty when the
// section is missing.
std::vector<std::pair<QString, QString>> IniReadSection(const QString& section, const QString& file);

}  // namespace velmarp
