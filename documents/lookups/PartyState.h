#pragma once
// The state of a party of any type, as the document editor and the runs
// check it before a party is used.

#include <QString>

#include "records/DocumentContext.h"

namespace velmarp::documents {

// Party states (Stato of TbClient, TbFornitori and Anagrafiche).
enum PartyState : int { PartyActive = 0, PartyBlocked = -1, PartyCancelled = -2, PartyInsolvent = -3 };

// RecuperoStatoAnagrafica: the state of the party ('C' clients, 'F'
// suppliers, any other letter the other parties of that type); 0 for an
// empty code or a party that does not exist. For −1, −2 and −3 `text`
// becomes "bloccato", "annullato" or "non solvente"; otherwise it is left as
// it was. Read failures are shown under "Recupero stato codice anagrafico"
// and answer 0.
int RecuperoStatoAnagrafica(const DocumentContext& context, const QString& tipoAnag, const QString& codice,
                            QString& text);

}  // namespace velmarp::documents
