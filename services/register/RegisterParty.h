#pragma once
// The party of the services register: a client ("C", TbClient) or a supplier
// ("F", TbFornitori). Everything the register shows of it (name, own price
// list, VAT code, e-mail, notes, address) is read from the table of its own
// type, so a supplier that shares a client's code never shows the client.

#include <QDate>
#include <QString>
#include <optional>

#include "core/FixedDecimal.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::services {

struct RegisterParty {
    QString type = QStringLiteral("C");  // "C" or "F"
    QString code;
    bool isSupplier() const { return type == QLatin1String("F"); }
};

struct PartyDetails {
    QString name;
    bool ownPriceList = false;
    QString vatCode;        // the party's own VAT code
    Decimal8 vatRate;       // its rate
    QString email;
    QString notes;          // NoteDoc of a client; suppliers keep none
    QString billingType;    // description of a client's invoicing type (TipoFatt, "TFAT")
    QString address;        // street, CR LF, postcode, a blank, town and " (" province ")"
};

// The party's details; nothing when the party does not exist.
std::optional<PartyDetails> LoadPartyDetails(db::Connection& connection, const RegisterParty& party);

// The codes of every party of the type, in code order (the navigation list).
QStringList PartyCodes(db::Connection& connection, const QString& type);

// The oldest and newest date of the party's services not yet billed; invalid when none.
struct OpenServicesSpan {
    QDate oldest, newest;
};
OpenServicesSpan OpenServicesOf(db::Connection& connection, const RegisterParty& party);

}  // namespace velmarp::services
