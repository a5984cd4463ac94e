#pragma once
// Who may change where the base database is ("Percorsi" / "Archivio_BASE"
// of the INI). Where no profile can be read (the base database is not open:
// at start-up, or when it cannot be reached) the workstation chooses its
// archive; once a profile is logged in, it needs the right to write
// "tools\config_archivi" ("visualizza" shows the location only).

#include <QString>

namespace velmarp {

class cApplication;

inline const QString kArchivesKey = QStringLiteral("tools\\config_archivi");
inline const QString kArchivesTitle = QStringLiteral("Configurazione aziende e archivi");

bool MayChangeBaseLocation(cApplication* app);

}  // namespace velmarp
