#pragma once
// The states of a party (Stato of TbClient, TbFornitori, Anagrafiche) as the
// entries of the state lists: "0: Attivo", "-1: Bloccato", "-2: Annullato",
// "-3: Non solvente". Null reads as 0; a stored value outside the four shows
// as "n: ?" and is saved back unchanged.

#include <QString>
#include <QStringList>
#include <optional>

#include "core/Value.h"

namespace velmarp::registries {

QStringList PartyStateEntries();
// The entry that shows a stored state.
QString PartyStateEntry(const Value& stored);
// The state an entry stands for (the number before ":"); nothing for an empty entry.
std::optional<int> PartyStateOf(const QString& entry);

}  // namespace velmarp::registries
