#include "users/SessionRights.h"

#include "app/cApplication.h"

namespace velmarp {

namespace {

constexpr int kNoRow = -9;  // usrGetRights: the profile has no row for the key

}  // namespace

QStringList SessionKeyRights(cApplication& app, const QString& key) {
    const QString profile = app.session().UserProfile;
    QString level, locked, hidden;
    if (app.usrGetRights(profile, key, level, locked, hidden) != kNoRow) return {level.toUpper(), locked, hidden};
    const bool administrators = profile.compare(kAdministratorsProfile, Qt::CaseInsensitive) == 0;
    const bool closed = !administrators && app.GetFeatureStatus(key);
    return {closed ? QStringLiteral("NONE") : QString(), QString(), QString()};
}

}  // namespace velmarp
