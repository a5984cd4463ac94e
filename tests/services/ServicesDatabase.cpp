/*
 * Builds the company database that the services tests run on and fills it with the rows they start
 * from. The constructor creates the schema, one fiscal year and the document types; tests then add
 * services through one insert helper and reach the rest through the shared connection and context.
 * A further connection opens the same database, so a test can play a second workstation.
 */
#include "services/ServicesDatabase.h"

#include "Catalogues.h"
#include "core/LocalDateTime.h"
#include "db/schema/DatabaseCreation.h"
#include "seeds/ShippedDocumentTypes.h"

namespace velmarp::test {

Decimal8 D(const char* text) { return *Decimal8::parse(text); }
Money M(const char* text) { return *Money::parse(text); }

// The context is built from database_.connection(), so database_ must stay declared before
// context_ in the class.
ServicesDatabase::ServicesDatabase(db::Engine engine, const QString& workstation)
    : database_(engine),
      context_{documents::DocumentContext{database_.connection(), QStringLiteral("mario"), workstation,
                                          QStringLiteral("EUR"), 1},
               workstation} {
    db::Connection& c = connection();
    c.setCatalogue(&schema::CompanyCatalogue());
    db::CreateDatabase(c, schema::CompanyCatalogue());
    c.execute(QStringLiteral("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, CodVal) "
                             "VALUES (1, 2026, ?, ?, 'EUR')"),
              {Value(QDate(2026, 1, 1)), Value(QDate(2026, 12, 31))});
    schema::AddShippedDocumentTypes(c);
}

std::unique_ptr<db::Connection> ServicesDatabase::openAnother() const {
    auto c = database_.openAnother();
    // The catalogue is set per connection, so a second one needs it as well.
    c->setCatalogue(&schema::CompanyCatalogue());
    return c;
}

long long ServicesDatabase::addService(const ServiceRow& r) {
    db::Connection& c = connection();
    // User is a reserved word in PostgreSQL, hence the dialect's quoting. The fixed note 'nota' is
    // what the services sheet test expects to read back.
    const db::Recordset added = c.query(
        QStringLiteral("INSERT INTO Servizi (Tipo, Codice, Data, CodArt, Des, UM, Qta, Prz, CodIVA, Aliquota, Sospeso, "
                       "Stato, TipoZaru, RicorrenzaTipo, RicorrenzaNumero, DtFine, IDParent, IDChild, Note, %1) "
                       "VALUES (?, ?, ?, ?, ?, 'NR', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 'nota', 'anna')")
                .arg(c.dialect().identifier(QStringLiteral("User"))) +
            c.dialect().returning({QStringLiteral("ID")}),
        {Value(r.tipo), Value(r.codice), Value(r.data), Value(r.codArt), Value(r.des),
         Value(*Decimal8::parse(r.qta.toStdString())), Value(*Decimal8::parse(r.prz.toStdString())), Value(r.codIva),
         Value(*Decimal8::parse(r.aliquota.toStdString())), Value(r.sospeso), Value(r.stato), Value(r.tipoZaru),
         Value(r.ricorrenzaTipo), Value(r.ricorrenzaNumero), Value(r.dtFine), Value(r.idChild)});
    const long long id = added.integer(QStringLiteral("ID"));
    // The row's ID is known only after the insert, so the link to itself takes a second statement.
    if (r.ricorrenzaNumero != 0)
        c.execute(QStringLiteral("UPDATE Servizi SET IDParent = ID WHERE ID = ?"), {Value(id)});
    return id;
}

long long ServicesDatabase::count(const QString& sql, const std::vector<Value>& params) {
    const db::Recordset r = connection().query(sql, params);
    return r.value(0).toInt();
}

}  // namespace velmarp::test
