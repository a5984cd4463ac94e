#pragma once
// The address-book search: the parties whose name contains a text, clients
// first, then suppliers, then the other parties, over the party tables the
// company database has.

#include <QString>
#include <vector>

namespace velmarp::db {
class Connection;
}

namespace velmarp {

struct ContactHit {
    QString TipoAnag;  // C, F, or the other party's type (A, X, O)
    QString CodAnag;
    QString RagSoc;
    QString Loc;
    QString Tel1;
    QString Tel2;
    QString cellulare;
    QString Fax;
    QString email;
    QString ind;
};

std::vector<ContactHit> SearchContacts(db::Connection& company, const QString& text);

// The command that opens a hit's registry window; empty for a type without one.
QString ContactHitCommand(const ContactHit& hit);

}  // namespace velmarp
