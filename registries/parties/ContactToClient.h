#pragma once
// An address-book contact (type X) made a client: a new client row from the
// contact's main row under a code the user confirms, the contact's extension
// rows, documents (with their recipient and due dates), bank accounts,
// services and service payments moved to it, and the contact deleted, all in
// one transaction. The new code is checked before the transaction; a contact
// without exactly one main row is refused before anything.

#include <QString>
#include <optional>

namespace velmarp::db {
class Connection;
}

namespace velmarp::registries {

// Why `code` (already in the client code's rule) cannot be the new client's code; empty when it can.
QString NewClientRefusal(db::Connection& company, const QString& code);

// The refusal of a contact that has no single main row (Nr 0); empty when it has one.
QString ContactMainRowRefusal(db::Connection& company, const QString& contact);

// The conversion itself, in one transaction; false after the error was shown
// (under "Trasformazione contatto") and everything rolled back.
bool ConvertContact(db::Connection& company, const QString& contact, const QString& newCode);

// archivi\rub2anag\<type>\<code>: only the type "C" does anything. It
// writes a client and deletes a contact: it needs the right to write the
// clients ("archivi\clienti") and to delete the contacts ("archivi\anag_x"),
// both held to its own key ("archivi\rub2anag"). Asks,
// proposes a code, checks it, converts and tells. The new client's code when
// the contact was converted.
std::optional<QString> ContattoInCliente(db::Connection& company, const QString& type, const QString& contact);

}  // namespace velmarp::registries
