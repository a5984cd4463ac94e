/*
 * Builds the notice of the menu entries an update added and shows it to administrators.
 * TellNewFeatures gets the text from NewFeaturesText, shows it and then empties the table, so that
 * the same entries are not announced again.
 */
#include "users/NewFeatureNotice.h"

#include <QStringList>

#include "core/Prompt.h"
#include "db/Connection.h"
#include "db/RowView.h"
#include "db/schema/SchemaTools.h"
#include "errors/ErrorReporter.h"
#include "session/AppSession.h"
#include "text/AccessKeys.h"

namespace velmarp {

QString NewFeaturesText(db::Connection& base) {
    // A base database without the table counts as one with nothing to tell, where the query below
    // would fail.
    if (!db::TableExists(base, QStringLiteral("NewFeatures"))) return {};
    QStringList entries;
    base.forEachRow(QStringLiteral("SELECT f.Descrizione, n.Chiave FROM NewFeatures n JOIN Features f ON f.Chiave = "
                                   "n.Chiave ORDER BY f.ID, n.Chiave"),
                    {}, [&](const db::RowView& r) {
                        const QString caption = WithoutAccessKeys(r.value(0).toText());
                        entries << QStringLiteral("- %1 (%2)").arg(caption, r.value(1).toText());
                        return true;
                    });
    if (entries.isEmpty()) return {};
    return QStringLiteral("L'aggiornamento del programma ha aggiunto le seguenti voci di menu:\n") +
           entries.join(QLatin1Char('\n')) +
           QStringLiteral("\n\nLe nuove voci sono chiuse a tutti i profili tranne \"Administrators\" finché non "
                          "vengono abilitate in \"Utenti e profili\".");
}

void TellNewFeatures(db::Connection& base, const QString& profile) {
    if (profile.compare(kAdministratorsProfile, Qt::CaseInsensitive) != 0) return;
    try {
        const QString text = NewFeaturesText(base);
        if (text.isEmpty()) return;
        ShowMessage(text, kNewFeaturesTitle, PromptIcon::Information);
        // Cleared only after the message was shown, so a failure before this point keeps the list
        // for a later call.
        base.execute(QStringLiteral("DELETE FROM NewFeatures"));
    } catch (const std::exception& e) {
        // The error is reported here and goes no further, so a failed notice does not interrupt
        // the caller.
        MngError(e, kNewFeaturesTitle);
    }
}

}  // namespace velmarp
