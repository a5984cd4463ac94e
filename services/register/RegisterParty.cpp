/*
 * Reads a party's master data and the span of its open services. The party's type picks one of two
 * constant sets of table and column names, and the same query text is then built for either, with
 * extra columns and a join for clients. Identifiers are spliced into the SQL, while the party's
 * code and type travel as parameters. PartyCodes shares the same choice of table; OpenServicesOf
 * reads Servizi instead.
 */
#include "register/RegisterParty.h"

#include "db/Connection.h"
#include "db/TypedValue.h"

namespace velmarp::services {

namespace {

// The columns of the party's own table, by type.
struct PartyTable {
    // These names become part of the SQL text as they stand, so they must remain fixed identifiers
    // and not come from input.
    const char* table;
    const char* code;
    const char* name;
    const char* ownList;
    const char* vat;
    const char* email;
    const char* street;
    const char* cap;
    const char* town;
    const char* province;
};

// Filled by position: the order must follow the fields of PartyTable, or a query would read the
// wrong column without failing.
const PartyTable kClients{"TbClient",   "cmclcodcli",  "cmclragsoc", "cmcllistinoadhoc", "cmclcoivdf",
                          "cmclemail",  "cmclindirizzo", "cmclcap",  "cmclcitta",        "cmclcodprov"};
const PartyTable kSuppliers{"TbFornitori", "cmfocodfor",    "cmforagsoc", "cmfolistinoadhoc", "cmfocoivdf",
                            "cmfoemail",   "cmfoindirizzo", "cmfocap",    "cmfocitta",        "cmfocodprov"};

// A type other than "F" falls back to the clients.
const PartyTable& tableOf(const QString& type) { return type == QLatin1String("F") ? kSuppliers : kClients; }

}  // namespace

std::optional<PartyDetails> LoadPartyDetails(db::Connection& c, const RegisterParty& party) {
    const PartyTable& t = tableOf(party.type);
    const bool client = !party.isSupplier();
    // The many-argument arg() replaces all markers in one pass, so inserted text is not searched
    // for markers again. %10 and %11 stay empty for a supplier. Both joins are LEFT, so an unknown
    // VAT code or invoicing type does not hide the party.
    const QString sql =
        QStringLiteral("SELECT p.%2 AS RagSoc, p.%3 AS Listino, p.%4 AS CodIva, p.%5 AS EMail, p.%6 AS Ind, p.%7 AS Cap, "
                       "p.%8 AS Citta, p.%9 AS Prov, i.Aliquota%10 FROM %1 p LEFT JOIN TabIVA i ON i.Codice_IVA = p.%4 "
                       "%11 WHERE p.%12 = ?")
            .arg(QLatin1String(t.table), QLatin1String(t.name), QLatin1String(t.ownList), QLatin1String(t.vat),
                 QLatin1String(t.email), QLatin1String(t.street), QLatin1String(t.cap), QLatin1String(t.town),
                 QLatin1String(t.province),
                 client ? QStringLiteral(", p.NoteDoc, f.%1 AS TipoFatt").arg(c.dialect().identifier("Desc"))
                        : QString(),
                 client ? QStringLiteral("LEFT JOIN Tabelle f ON f.Cat = 'TFAT' AND f.Cod = p.TipoFatt") : QString(),
                 QLatin1String(t.code));
    const db::Recordset r = c.query(sql, {Value(party.code)});
    if (r.isEmpty()) return std::nullopt;
    PartyDetails d;
    d.name = r.text(QStringLiteral("RagSoc"));
    d.ownPriceList = r.boolean(QStringLiteral("Listino"));
    d.vatCode = r.text(QStringLiteral("CodIva")).trimmed();
    d.vatRate = r.decimal(QStringLiteral("Aliquota"));
    d.email = r.text(QStringLiteral("EMail")).trimmed();
    // These two columns are in the query for clients only. TipoFatt is here the alias of the
    // description from Tabelle, not the code kept with the client.
    if (client) {
        d.notes = r.text(QStringLiteral("NoteDoc"));
        d.billingType = r.text(QStringLiteral("TipoFatt"));
    }
    // For example "Via Roma 1", CR LF, "20100 Milano (MI)". The separators and parentheses are
    // added even when a part is empty.
    d.address = r.text(QStringLiteral("Ind")) + QStringLiteral("\r\n") + r.text(QStringLiteral("Cap")) +
                QLatin1Char(' ') + r.text(QStringLiteral("Citta")) + QStringLiteral(" (") +
                r.text(QStringLiteral("Prov")) + QLatin1Char(')');
    return d;
}

QStringList PartyCodes(db::Connection& c, const QString& type) {
    const PartyTable& t = tableOf(type);
    QStringList codes;
    c.forEachRow(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(QLatin1String(t.code), QLatin1String(t.table)),
                 {}, [&](const db::RowView& r) {
                     codes << db::TextOf(r.value(0));
                     return true;
                 });
    return codes;
}

OpenServicesSpan OpenServicesOf(db::Connection& c, const RegisterParty& party) {
    // Takes the first row of the list sorted one way or the other. Undated services are left out
    // because they could otherwise sort to an end and hide a real date.
    const auto end = [&](bool newest) {
        const QString sql = QStringLiteral("SELECT Data FROM Servizi WHERE Tipo = ? AND Codice = ? AND Stato < 10 "
                                           "AND Data IS NOT NULL ORDER BY Data %1, ID %1")
                                .arg(newest ? QStringLiteral("DESC") : QStringLiteral("ASC"));
        const db::Recordset r = c.query(c.dialect().limit(sql, 1), {Value(party.type), Value(party.code)});
        return r.isEmpty() ? QDate() : r.dateTime(QStringLiteral("Data")).date();
    };
    // Open services of 3, 9 and 20 March give the 3rd and the 20th; a single one gives the same
    // day twice.
    return {end(false), end(true)};
}

}  // namespace velmarp::services
