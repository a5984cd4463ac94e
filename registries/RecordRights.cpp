#include "RecordRights.h"

#include "ProgramHost.h"
#include "core/Prompt.h"

namespace velmarp::registries {

namespace {

QString levelOf(const QString& commandKey) {
    return host::Host().KeyRights(commandKey).value(0).trimmed().toUpper();
}

}  // namespace

bool LevelMaySave(const QString& level) {
    const QString l = level.trimmed().toUpper();
    return l != QLatin1String("VIEW") && l != QLatin1String("PRINT") && l != QLatin1String("NONE");
}

bool LevelMayDelete(const QString& level) {
    const QString l = level.trimmed().toUpper();
    return l.isEmpty() || l == QLatin1String("DELETE") || l == QLatin1String("FULL");
}

bool CheckSaveRight(const QString& commandKey, const QString& title) {
    if (LevelMaySave(levelOf(commandKey))) return true;
    ShowMessage(QStringLiteral("Il profilo dell'utente non è abilitato alla modifica di questi dati."), title,
                PromptIcon::Warning);
    return false;
}

bool CheckDeleteRight(const QString& commandKey, const QString& title) {
    if (LevelMayDelete(levelOf(commandKey))) return true;
    ShowMessage(QStringLiteral("Il profilo dell'utente non è abilitato all'eliminazione di questi dati."), title,
                PromptIcon::Warning);
    return false;
}

}  // namespace velmarp::registries
