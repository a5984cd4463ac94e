#pragma once
// Due-date generation: creates, or creates again, the due-date registration
// (header and instalments) of a stored document or of a registration of the
// accounting program.

#include <QStringList>

#include "records/DocumentContext.h"

namespace velmarp::collections {

// Builds the registration of document `numRegMag` (numRegCont 0), of
// accounting registration `numRegCont` (numRegMag 0), or of a registration
// for a document (both: when the document already has due dates only their
// accounting link is set). Every amount is multiplied by `nSegno` (+1, or -1
// for credit notes).
//
// The new schedule is computed first: unknown payment terms
// (ScheduleUnknownTerms) or a plan that does not add up (SchedulePlanMismatch)
// are answered with existing due dates untouched. Otherwise the old due dates
// are replaced under a new 'SCAD' number; a source that no longer exists, or
// terms that give no instalments, only remove them. Nothing is asked: the
// caller confirms the regeneration beforehand (ConfermaRigenerazioneScadenze)
// and shows the `warnings` once its work is done.
//
// Runs in the caller's transaction when one is open (as a savepoint; a
// database error is thrown on to the caller's operation), else in its own,
// where an error is shown and its number answered. 0 when done.
int CreaScadenze(const documents::DocumentContext& context, int esercizio, long long numRegCont, long long numRegMag,
                 int nSegno, QStringList* warnings = nullptr);

// The application object's entry for extensions: CreaScadenze unchanged.
inline int DocCreaScadenze(const documents::DocumentContext& context, int esercizio, long long numRegCont,
                           long long numRegMag, int nSegno, QStringList* warnings = nullptr) {
    return CreaScadenze(context, esercizio, numRegCont, numRegMag, nSegno, warnings);
}

// A new due-date registration number of the year from the counter 'SCAD',
// taken under its lock; throws when the counter cannot give one (never -1).
long long TakeRegistrationNumber(const documents::DocumentContext& context, int esercizio);

}  // namespace velmarp::collections
