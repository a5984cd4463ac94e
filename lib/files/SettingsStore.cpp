/*
 * Builds an INI-format, per-user QSettings with appName as both organization and application.
 */
#include "files/SettingsStore.h"

namespace velmarp {

std::unique_ptr<QSettings> OpenUserSettingsStore(const QString& appName) {
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, appName, appName);
}

}  // namespace velmarp
