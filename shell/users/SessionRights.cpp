/*
 * Reads rights as a list of level, locked and hidden, with a default where the profile has no row.
 * The session look-up and the level look-up both go through ProfileKeyRights, so they share that
 * default.
 */
#include "users/SessionRights.h"

#include "app/cApplication.h"

namespace velmarp {

QStringList ProfileKeyRights(cApplication& app, const QString& profile, const QString& key) {
    if (const std::optional<QStringList> row = app.RightsRow(profile, key))
        return {row->value(0).toUpper(), row->value(1), row->value(2)};
    const bool administrators = profile.compare(kAdministratorsProfile, Qt::CaseInsensitive) == 0;
    // Without a row, a listed key gives NONE to an ordinary profile but an empty level, read as
    // allowed, to administrators; an unlisted key gives the empty level to both.
    const bool closed = !administrators && app.CatalogueListsKey(key);
    return {closed ? QStringLiteral("NONE") : QString(), QString(), QString()};
}

QStringList SessionKeyRights(cApplication& app, const QString& key) {
    return ProfileKeyRights(app, app.session().UserProfile, key);
}

QStringList ProfileKeyLevel(cApplication& app, const QString& profile, const QString& key) {
    const QStringList own = ProfileKeyRights(app, profile, key);
    // The level may come from another form of the key, while the two flags are taken from the key
    // as given.
    const QString level =
        app.LevelByRule(key, [&app, &profile](const QString& form) { return ProfileKeyRights(app, profile, form); });
    return {level.toUpper(), own.value(1), own.value(2)};
}

}  // namespace velmarp
