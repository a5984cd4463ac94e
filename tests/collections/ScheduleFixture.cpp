/*
 * Seeds the company database with the parties the schedule tests refer to, puts the fixture's own
 * clock and host in place for its lifetime, and writes instalments by direct SQL, without going
 * through the schedule calculation.
 */
#include "collections/ScheduleFixture.h"

#include "Catalogues.h"
#include "db/Connection.h"
#include "db/schema/DatabaseCreation.h"

namespace velmarp::test {

ScheduleDatabase::ScheduleDatabase(db::Engine engine) : CollectionsDatabase(engine) {
    db::Connection& c = connection();
    db::CreateSessionWorkTables(c, schema::CompanyCatalogue());
    c.execute(QStringLiteral("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclemail) VALUES "
                             "('000001', 'Rossi Mario', 'rossi@example.test'), ('000002', 'Bianchi S.r.l.', NULL)"));
    c.execute(QStringLiteral("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc) VALUES ('F001', 'Fornitore Uno')"));
    // Both are members, built before this body runs, so their addresses are already valid here.
    SetClock(&clock);
    host::SetProgramHost(&host);
}

ScheduleDatabase::~ScheduleDatabase() {
    // A destructor's body runs before the members are destroyed, so both pointers are cleared
    // while their objects still exist and none is left dangling for the next test.
    host::SetProgramHost(nullptr);
    SetClock(nullptr);
}

long long ScheduleDatabase::add(const InstalmentRow& r) {
    db::Connection& c = connection();
    // The header takes its party from the first instalment added under a number; later ones leave
    // it as it is. Number 3 is dated 4 January 2026, three days after the 1st.
    if (c.query(QStringLiteral("SELECT Numero FROM Scadenze WHERE Esercizio = 1 AND Numero = ?"), {Value(r.numero)})
            .isEmpty())
        c.execute(QStringLiteral("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag, Tipo, CodAnag, CodPag, NumDoc, "
                                 "DataDoc, Documento) VALUES (1, ?, ?, ?, ?, 'RD30', ?, ?, ?)"),
                  {Value(r.numero), Value(r.numero), Value(r.partyType), Value(r.party), Value(r.numero),
                   Value(QDate(2026, 1, 1).addDays(int(r.numero))),
                   Value(QStringLiteral("Fattura n. %1").arg(r.numero))});
    c.execute(QStringLiteral("INSERT INTO ScadRighe (Esercizio, Numero, NRata, Tipo, DataScad, Importo, c_Importo, "
                             "Pagato, c_Pagato, CodVal, Cambio, flg1, flg3, RifNumReg, Sollecito, Flg2) "
                             "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, 'EUR', ?, ?, ?, ?, NULL, ?)"),
              {Value(r.numero), Value(r.nRata), Value(r.type), Value(r.due), Value(M(r.amount)), Value(M(r.amount)),
               Value(M(r.paid)), Value(M(r.paid)), Value(D("1")), Value(r.settled), Value(r.suspended),
               Value(r.rifNumReg), Value(false)});
    // The highest IDRec is the new row's only while ids grow with each insert and nothing else
    // writes in between.
    return c.query(QStringLiteral("SELECT MAX(IDRec) AS Id FROM ScadRighe")).integer("Id");
}

}  // namespace velmarp::test
