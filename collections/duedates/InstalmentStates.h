#pragma once
// Read-only views of a due-date registration: the state of one instalment,
// the counts of a registration's instalments by state, and the warning (or
// the regeneration question) built from those counts.

#include <QString>
#include <array>

#include "records/DocumentContext.h"

namespace velmarp::collections {

// The state of instalment `idRec` as "code;description", or "00" when it needs
// no attention ("10;Rata non esistente." when no such instalment exists).
// Codes from "10;" up mean the instalment is closed.
QString GetStatoRata(const documents::DocumentContext& context, long long idRec);

// Counters 1..4 (index 0..3): settled or modified; issued bank receipts;
// bank receipts domiciled and ready for issue; printed on a presentation list.
using ConteggioStati = std::array<int, 4>;

// Counts the instalments of the registration found by its accounting
// registration `numReg` when not 0, else by the document's `numRegMag`.
// Answers the number of additions (an instalment may count twice).
int ContaStatiScadenze(const documents::DocumentContext& context, int esercizio, long long numReg, long long numRegMag,
                       ConteggioStati& counts);

// Flag of each counter in VerificaScadenzeDoc's answer.
inline constexpr int StatoSaldateModificate = 1;
inline constexpr int StatoRibaEmesse = 2;
inline constexpr int StatoRibaAppoggiate = 4;
inline constexpr int StatoRibaInDistinta = 8;

// 0 when nothing needs attention (text untouched); otherwise the sum of the
// flags of the counters above 0 and the warning text listing them.
int VerificaScadenzeDoc(const documents::DocumentContext& context, int esercizio, long long numReg, long long numRegMag,
                        QString& text);

// The question asked before a document's due dates are generated again; empty
// when the document has no instalment that counts (nothing to ask).
QString DomandaRigenerazioneScadenze(const documents::DocumentContext& context, int esercizio, long long numRegMag);

// Asks that question (Yes / No, No the default) when there is one. True when
// the due dates may be generated again; false, without asking, for an
// invoice billed through a note's instalments, which makes none of its own
// (documents::DueDatesAskedElsewhere). Asked before the caller's transaction.
bool ConfermaRigenerazioneScadenze(const documents::DocumentContext& context, int esercizio, long long numRegMag);

}  // namespace velmarp::collections
