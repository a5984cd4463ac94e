/*
 * Puts each question through AskYesNo under the caller's title and hands the answer straight back.
 * Nothing is loaded or dropped here: the caller must act on the answer.
 */
#include "forms/TypedWorkQuestions.h"

#include "core/Prompt.h"

namespace velmarp::forms {

bool AskLoadOverNewRecord(const QString& key, const QString& title) {
    return AskYesNo(QStringLiteral("Il codice %1 è già registrato: caricarne i dati? I dati digitati per il nuovo "
                                   "record andranno persi.")
                        .arg(key),
                    title);
}

bool AskDropRecordChanges(const QString& title) {
    return AskYesNo(QStringLiteral("Il record corrente risulta modificato. Proseguire senza salvare le modifiche?"),
                    title);
}

}  // namespace velmarp::forms
