#pragma once
// Captions written for menus and buttons mark their access key with "&"
// ("Cambia &azienda..."); where they are read as plain text the mark goes.

#include <QString>

namespace velmarp {

// "Cambia &azienda..." "Cambia azienda...", "Note && appunti" "Note & appunti".
QString WithoutAccessKeys(const QString& caption);

}  // namespace velmarp
