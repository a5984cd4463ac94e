/*
 * Guards writes and deletes: the program host decides by command key, and a refusal is shown as a
 * warning before false is returned. Callers must therefore check before writing and need show no
 * message of their own.
 */
#include "RecordRights.h"

#include "KeyRights.h"
#include "core/Prompt.h"

namespace velmarp::registries {

bool CheckSaveRight(const QString& commandKey, const QString& title, const QString& reachedBy) {
    if (host::MayWrite(commandKey, reachedBy)) return true;
    ShowMessage(kSaveRefused + QLatin1Char('\n') +
                    host::OperationRefusedCommand(commandKey, QStringLiteral("edit"), reachedBy),
                title, PromptIcon::Warning);
    return false;
}

bool CheckDeleteRight(const QString& commandKey, const QString& title, const QString& reachedBy) {
    if (host::MayDelete(commandKey, reachedBy)) return true;
    ShowMessage(kDeleteRefused + QLatin1Char('\n') +
                    host::OperationRefusedCommand(commandKey, QStringLiteral("delete"), reachedBy),
                title, PromptIcon::Warning);
    return false;
}

bool CheckSaveRights(const QStringList& commandKeys, const QString& title) {
    // Stops at the first refusal, so the user sees one warning at most; an empty list passes.
    for (const QString& key : commandKeys)
        if (!CheckSaveRight(key, title)) return false;
    return true;
}

}  // namespace velmarp::registries
