#pragma once
// The actions on instalments that the key "contab\scadenzeexec\" + action +
// "\" + identifiers carries out: open the instalment editor, record or clear
// a reminder, suspend or resume, cancel a payment.

#include <QString>
#include <functional>
#include <vector>

#include "records/DocumentContext.h"

namespace velmarp::collections {

inline constexpr int ActionDeclined = 247;
inline constexpr int ActionUnknown = -9;
// A list of identifiers that are not all whole numbers, or a user whose
// rights only let him look: nothing is changed.
inline constexpr int ActionRefused = 13;

// Splits "12,15" into identifiers. False (and no identifier) when any part is
// not a whole number greater than 0.
bool ParseInstalmentIds(const QString& text, std::vector<long long>& ids);

// True when the session may change instalments through the actions and the
// editor (any level but VIEW and PRINT on "contab\scadenzeexec").
bool MayChangeInstalments();

// Applies one action (compared upper case) to the listed instalments with one
// statement, stamping user and time; an unknown word changes nothing. A
// payment cancelled ("-SALDO") restores the state of the notes it belonged to
// from their collections. Runs inside the caller's transaction. Answers the
// number of rows changed.
long long ApplicaAzioneRate(const documents::DocumentContext& context, const std::vector<long long>& ids,
                            const QString& azione);

// Opens the instalment editor on one instalment; the answer is ignored.
using InstalmentEditorOpener = std::function<void(long long idRata)>;

// Confirms and carries out an action: 0 when done (or the editor was shown),
// ActionDeclined when the user said No, ActionUnknown for a word it does not
// know, ActionRefused for a bad list or missing rights (after saying so), or
// the number of the error that ended the write (shown under "Azione su scadenza").
int EseguiAzioneScadenza(const documents::DocumentContext& context, const QString& azione, const QString& ids,
                         const InstalmentEditorOpener& openEditor);

}  // namespace velmarp::collections
