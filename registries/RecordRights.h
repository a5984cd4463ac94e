#pragma once
// The rights of the session's profile checked where a registry window writes,
// by the program host's one rule (KeyRights.h), with the registries' own words.

#include <QString>
#include <QStringList>

namespace velmarp::registries {

// The refusals of a save and of a delete.
inline const QString kSaveRefused = QStringLiteral("Il profilo dell'utente non è abilitato alla modifica di questi dati.");
inline const QString kDeleteRefused =
    QStringLiteral("Il profilo dell'utente non è abilitato all'eliminazione di questi dati.");

// The level of the command key for the session (through the program host),
// held as well to the sub-key the operation was reached by (when given);
// false, after telling the user under `title`, when it does not allow the
// operation: the refusal, the command the profile lacks and the level needed.
bool CheckSaveRight(const QString& commandKey, const QString& title, const QString& reachedBy = QString());
bool CheckDeleteRight(const QString& commandKey, const QString& title, const QString& reachedBy = QString());
// The save right on each key, in order; false, after telling the user once, at the first that refuses it.
bool CheckSaveRights(const QStringList& commandKeys, const QString& title);

}  // namespace velmarp::registries
