#pragma once
// The platform's per-user settings store of the session (application name
// VELMARP): login defaults, printer, installation path and version, extension
// registrations. Sections "Login", "Settings" and "AddIns".

#include <QSettings>
#include <QString>
#include <memory>

namespace velmarp {

std::unique_ptr<QSettings> OpenUserSettingsStore(const QString& appName = QStringLiteral("VELMARP"));

}  // namespace velmarp
