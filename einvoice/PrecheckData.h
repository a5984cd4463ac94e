#pragma once
// The pre-check of an e-invoice export on a stored document: the company
// record, the document with its type and client, and every VAT code it uses
// are read from the company database.

#include <QString>
#include <cstdint>
#include <optional>

#include "Doc2XMLCheck.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp {

// The company record of the saved query _sp_Azienda (all empty without a row).
PrecheckAzienda ReadPrecheckAzienda(db::Connection& company);

// The document whose header ID is `id`, with its type's category and its
// client; nothing when there is no such document with a type.
std::optional<PrecheckDocumento> ReadPrecheckDocumento(db::Connection& company, int64_t id);

// The same for the document (esercizio, numero).
std::optional<PrecheckDocumento> ReadPrecheckDocumento(db::Connection& company, int esercizio, int64_t numero);

// "1;" or "0;" and the messages, as Doc2XMLCheck gives them.
QString Doc2XMLCheck(db::Connection& company, int64_t id);

}  // namespace velmarp
