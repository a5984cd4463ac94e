#pragma once
// The states of a document and of its rows, and the operations that change,
// lock and unlock them with an audit row.

#include <QString>
#include <functional>
#include <optional>

#include "records/AuditLog.h"
#include "records/DocumentContext.h"

namespace velmarp::documents {

// Header states (MovMagTestata.Stato); a document is editable below DocStateReadOnly.
inline constexpr int DocStateNew = 0;
inline constexpr int DocStatePrinted = 2;
inline constexpr int DocStateReadOnly = 5;
inline constexpr int DocStatePartial = 7;
inline constexpr int DocStateProcessed = 8;
inline constexpr int DocStateCompleted = 10;
// Row states (MovimentiMagazzino.Stato).
inline constexpr int RowStateOpen = 0;
inline constexpr int RowStatePartial = 7;
inline constexpr int RowStateDone = 10;
inline constexpr int RowStateCancelled = 99;

// The text of a header state: "Nuovo", "Stampato", "Parz. Evaso", "Evaso",
// "Completato"; any other code an empty text.
QString DescrizioneStatoDocumento(int state);

inline bool IsDocumentEditable(int state) { return state < DocStateReadOnly; }

// Sets the header state and, with `righe`, every row's state (clearing the
// rows' processing data), in one transaction, then writes the audit row; a
// document that is not stored writes nothing and fails ("Documento non esistente!").
// 0 on success, else the number of the error that ended it (already shown;
// a failure inside the transaction rolled it back first; a failure of the
// audit row after the commit leaves the change in place). Inside a caller's
// transaction the error is thrown on to the caller's operation instead.
int ModificaStatoDocumento(const DocumentContext& context, int esercizio, long long numero, int nuovoStato,
                           bool righe, const QString& motivo);

// The failure of a change of state asked for a document that is not stored
// ("Documento non esistente!").
[[noreturn]] void ThrowDocumentMissing();

// The audit row of a change of state made for `motivo` (with `righe`, the
// rows' states changed too), as ModificaStatoDocumento writes it.
void WriteStateChangeAudit(const DocumentContext& context, int esercizio, long long numero, bool righe,
                           const QString& motivo, db::Sending sending);

// Asks the reason for a change of state: the answer typed, or nullopt when cancelled.
using ReasonAsker = std::function<std::optional<QString>(const QString& prompt, const QString& title,
                                                         const QString& proposed)>;

// The keys of locking and unlocking a document with its rows, held with the
// administration of documents ("vendite\docmgr") wherever they are reached.
inline const QString kLockWithRowsKey = QStringLiteral("vendite\\bloccadettaglio");
inline const QString kUnlockWithRowsKey = QStringLiteral("vendite\\sbloccadettaglio");

// Refused below "edit" on the administration of documents or on the key of
// the lock or unlock, and for a document not stored ("Documento non
// esistente!"). Asks for confirmation and a reason, then locks
// (state 10) or unlocks (0) the document with its rows. True when the state
// was changed.
bool BloccoSbloccoDocumento(const DocumentContext& context, bool blocca, int esercizio, long long numero,
                            const ReasonAsker& askReason);

}  // namespace velmarp::documents
