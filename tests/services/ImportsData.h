#pragma once
// Registries and catalogue for the tests of the services imports: clients
// (one blocked), catalogue services with their VAT codes, the ENTR codes of
// the channel files, and a client's own price list.

#include "services/ServicesDatabase.h"

namespace velmarp::test {

inline const QString kRossiVat = QStringLiteral("01234567890");
inline const QString kBianchiCf = QStringLiteral("BNCLRA85M41F205X");
inline const QString kVerdiCf = QStringLiteral("RSSMRA80A01H501U");  // blocked client

// Clients 000001 ROSSI SRL (VAT number 01234567890, own price list),
// 000002 BIANCHI LAURA (fiscal code), 000003 VERDI (blocked);
// services CONS (fee, VAT 22, price 50), CED (fee, 80), SPESE (expense, 10);
// ENTR codes: SPESOMETRO and CUR15 → CONS, DF → CED, LI none.
void AddImportsData(db::Connection& c);

// From now on the database refuses every new service of the client, as a
// failure in the middle of an import.
void RefuseServicesOf(db::Connection& c, const QString& client);

}  // namespace velmarp::test
