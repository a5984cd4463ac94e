#pragma once
// Windows paths found in imported data (archives, report folders, attached
// files) mapped onto this system's folders by the path-mapping setting:
// pairs "old prefix=new prefix" separated by ";", for example
// "C:\Programmi\VELMAR=/srv/velmar;\\server\dati=/mnt/dati".

#include <QString>
#include <vector>

namespace velmarp {

struct PathMapping {
    QString from;  // a Windows prefix, compared without regard to case
    QString to;
};
using PathMappings = std::vector<PathMapping>;

PathMappings ParsePathMappings(const QString& setting);
// True for "X:\..." and "\\server\...".
bool LooksLikeWindowsPath(const QString& text);
// A Windows path with the longest matching prefix replaced and "\" turned
// into "/"; anything else comes back unchanged.
QString MapWindowsPath(const QString& text, const PathMappings& mappings);

}  // namespace velmarp
