/*
 * Fills the demonstration registries in one pass: coded rows, a zone, post codes, an exclusion
 * period, a bank, the price-list rows of client 000001 and two destinations. Most rows are fixed
 * text, while the price list is built by reading the fee and expense services from `Articoli`. Its
 * start date comes from the current year. No insert checks for an existing row, so the function is
 * meant to run once per company.
 */
#include "seeds/RegistrySeeds.h"

#include <QDate>

#include "core/Clock.h"
#include "core/FixedDecimal.h"
#include "core/LocalDateTime.h"
#include "core/Value.h"
#include "db/Connection.h"
#include "db/Recordset.h"

namespace velmarp::schema {

namespace {

struct Coded {
    const char* cat;
    const char* cod;
    const char* desc;
    // Length of the VAT number for the 'NA' rows, for example 11 for FR; 0 in the other
    // categories.
    int lng1;
    bool flg1;
};

const Coded kCoded[] = {
    {"NA", "FR", "Francia", 11, true},         {"NA", "DE", "Germania", 9, true},
    {"NA", "ES", "Spagna", 9, true},           {"NA", "CH", "Svizzera", 9, false},
    {"XC", "PRIV", "Privati", 0, false},       {"XC", "AZ", "Aziende", 0, false},
    {"TC", "PF", "Persona fisica", 0, false},  {"TC", "SOC", "Società", 0, false},
    {"SA", "COMM", "Commercio", 0, false},     {"SA", "SERV", "Servizi", 0, false},
};

// Adds a destination of a client: the party type 'C' and the nation 'IT' are fixed in the
// statement. The default destination gets `TipoDest` 'P', any other gets NULL. The two flags at
// the end are both bool, so swapping them would compile unnoticed.
void insertDestination(db::Connection& c, const char* party, int number, const char* name, const char* street,
                       const char* postCode, const char* town, const char* province, bool separate, bool isDefault) {
    c.execute(QStringLiteral("INSERT INTO Destinazioni (TipoAnag, CodAnag, CodDest, RagSoc, Indirizzo, CAP, Loc, Prov, "
                             "Nazione, FatturazioneSeparata, TipoDest) VALUES ('C', ?, ?, ?, ?, ?, ?, ?, 'IT', ?, ?)"),
              {Value(party), Value(number), Value(QString::fromUtf8(name)), Value(QString::fromUtf8(street)),
               Value(postCode), Value(QString::fromUtf8(town)), Value(province), Value(separate),
               isDefault ? Value(QStringLiteral("P")) : Value::null()});
}

}  // namespace

void SeedDemoRegistries(db::Connection& company) {
    const QString desc = company.dialect().identifier(QStringLiteral("Desc"));
    for (const Coded& c : kCoded)
        company.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, Lng1, flg1) VALUES (?, ?, ?, ?, ?)").arg(desc),
                        {Value(c.cat), Value(c.cod), Value(QString::fromUtf8(c.desc)), Value(c.lng1), Value(c.flg1)});

    // This column name holds spaces and a percent sign, so it can only be used as a quoted
    // identifier.
    company.execute(QStringLiteral("INSERT INTO TabZone (Codice_Zona, Descrizione_Zona, %1) VALUES ('NORD', "
                                   "'Italia settentrionale', ?)")
                        .arg(company.dialect().identifier(QStringLiteral("% Provvigione 1"))),
                    {Value(Decimal8::fromInt(3))});
    company.execute(QStringLiteral("INSERT INTO TabCAP (CAP, Loc, Prov) VALUES ('00185', 'Roma', 'RM'), "
                                   "('20122', 'Milano', 'MI'), ('10123', 'Torino', 'TO')"));
    // The limits are stored as day/month text without a year: '01/08' is 1 August.
    company.execute(QStringLiteral("INSERT INTO TabPeriodiEsclusioneScadenze (Codice, Descrizione, Dal, Al) "
                                   "VALUES ('AG', 'Agosto', '01/08', '31/08')"));
    company.execute(QStringLiteral("INSERT INTO TabBanch (Codice_Banca, Descrizione_Banca, Codice_ABI, Codice_CAB, "
                                   "IBAN, Agenzia, Loc, Prv, BancaPropria, CIN, CC, ContoEffetti) VALUES ('STUDIO01', "
                                   "'Banca dello Studio', '03069', '05020', 'IT03', 'Agenzia 1', 'Roma', 'RM', ?, "
                                   "'X', '000000987654', '')"),
                    {Value(true)});

    // The own list of client 000001: its fee services, the first recurring
    // monthly from the start of the year, and its expense services.
    const int year = Today().year();
    // The sort puts the fees (`TipoZaru` 0) before the expenses (1), and by article code within
    // each. The loop relies on this order to choose the recurring row.
    db::Recordset services = company.query(
        QStringLiteral("SELECT CodArt, PrezzoStd FROM Articoli WHERE TipoZaru IN (0, 1) ORDER BY TipoZaru, CodArt"));
    for (services.moveFirst(); !services.eof(); services.moveNext()) {
        // Only the first row read recurs. With CONS and CONT as fees and SPESE as an expense, that
        // is CONS. With no fee in the catalogue it would be the first expense, and with no service
        // at all nothing is inserted.
        const bool recurring = services.position() == 0;
        // The recurring row gets `Qta` 1, `Ricorrenza` 1 and 1 January as `dt1`; the others get
        // NULL, 0 and NULL. `Prezzo` is a copy of the standard price, so a later change in
        // `Articoli` does not alter this list.
        company.execute(QStringLiteral("INSERT INTO Listini (CodLis, CodArt, Prezzo, Qta, Ricorrenza, dt1) "
                                       "VALUES ('C.000001', ?, ?, ?, ?, ?)"),
                        {services.value(0), services.value(1), recurring ? Value(Decimal8::fromInt(1)) : Value::null(),
                         Value(recurring ? 1 : 0),
                         recurring ? Value(LocalDateTime(QDate(year, 1, 1))) : Value::null()});
    }

    // Client 000001 gets a default destination without separate invoicing; client 000002 gets the
    // opposite, so both cases occur in the data.
    insertDestination(company, "000001", 1, "Rossi Mario - studio", "Via Nazionale, 80", "00184", "Roma", "RM", false,
                      true);
    insertDestination(company, "000002", 1, "Bianchi S.r.l. - filiale di Torino", "Via Roma, 101", "10121", "Torino",
                      "TO", true, false);
}

}  // namespace velmarp::schema
