#pragma once
// What the command keys of the collections carry out, on the session's open
// company: "contab\scadview" [\ party type \ code] opens the schedule view,
// "contab\scadenzeexec\" + action + "\" + identifiers acts on instalments.

#include <QString>

namespace velmarp::collections {

// False while no company is open.
bool RunScheduleViewKey(const QString& tipoAnag, const QString& codice);
// The answer of EseguiAzioneScadenza; -1 while no company is open.
int RunDueDateActionKey(const QString& action, const QString& ids);

}  // namespace velmarp::collections
