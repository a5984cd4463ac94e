/*
 * Keeps one process-wide set of services that the session replaces as a whole; installing a
 * default-constructed set removes them all. The shorthands test their callback before each call,
 * because calling an empty std::function throws.
 */
#include "dialogs/SessionServices.h"

namespace velmarp {

namespace {
SessionServices& Installed() {
    static SessionServices services;
    return services;
}
}  // namespace

// The reference is to the live set, so it shows later installs too.
const SessionServices& CurrentSession() { return Installed(); }

void SetSessionServices(SessionServices services) { Installed() = std::move(services); }

QString SessionSetting(const QString& key, const QString& item) {
    return Installed().getSetting ? Installed().getSetting(key, item) : QString();
}

void SaveSessionSetting(const QString& key, const QString& item, const QString& value) {
    if (Installed().saveSetting) Installed().saveSetting(key, item, value);
}

void ShowStatusText(const QString& text) {
    if (Installed().statusText) Installed().statusText(text);
}

void ShowHint(const QString& text) {
    if (Installed().hint) Installed().hint(text);
}

}  // namespace velmarp
