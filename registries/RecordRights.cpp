#include "RecordRights.h"

#include "KeyRights.h"
#include "core/Prompt.h"

namespace velmarp::registries {

bool CheckSaveRight(const QString& commandKey, const QString& title, const QString& reachedBy) {
    if (host::MayWrite(commandKey, reachedBy)) return true;
    ShowMessage(QStringLiteral("Il profilo dell'utente non è abilitato alla modifica di questi dati."), title,
                PromptIcon::Warning);
    return false;
}

bool CheckDeleteRight(const QString& commandKey, const QString& title, const QString& reachedBy) {
    if (host::MayDelete(commandKey, reachedBy)) return true;
    ShowMessage(QStringLiteral("Il profilo dell'utente non è abilitato all'eliminazione di questi dati."), title,
                PromptIcon::Warning);
    return false;
}

}  // namespace velmarp::registries
