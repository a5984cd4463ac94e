/*
 * Fills a demonstration company with a supplier, an 'A' party, three price-list headers and two
 * document notes, then ties the clients to them. The inserts use fixed keys and look for no
 * existing row, so they suit a company without these rows. The closing updates only change
 * `TbClient` rows that are already there; without clients they do nothing and the lists stay
 * unassigned.
 */
#include "seeds/PartySeeds.h"

#include <QDate>

#include "core/Clock.h"
#include "core/FixedDecimal.h"
#include "core/Value.h"
#include "db/Connection.h"

namespace velmarp::schema {

void SeedDemoPartiesAndLists(db::Connection& company) {
    company.execute(QStringLiteral("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc, cmfoindirizzo, cmfocap, cmfocitta, "
                                   "cmfocodprov, cmfocodnaz, cmfopiva, cmfoFlagAgente, cmfopercipiente) VALUES "
                                   "('000001', 'Studio Gialli', 'Via Manzoni, 8', '20121', 'Milano', 'MI', 'IT', "
                                   "'11223344556', ?, ?)"),
                    {Value(false), Value(true)});
    company.execute(QStringLiteral("INSERT INTO Anagrafiche (TipoAnag, CodAnag, RagSoc, Ind, CAP, Loc, Prov, CodNaz) "
                                   "VALUES ('A', '000001', 'Amministrazioni Blu S.a.s.', 'Via Verdi, 2', '00195', "
                                   "'Roma', 'RM', 'IT')"));

    const Decimal8 one = Decimal8::fromInt(1);
    // The placeholders are filled row by row: BASE takes `Cambio` 1, `flgContratto` false and the
    // pairs 10/5 and 50/10; CONV takes 1 and true; C.000001 takes 1 and false. A new row or column
    // must shift the bound values in the same order. Lists without discount steps write zeros
    // there.
    company.execute(QStringLiteral("INSERT INTO TabLis (Codice, Descrizione, CodVal, Cambio, flgContratto, Tipo, "
                                   "sc1qta, sc1pct, sc2qta, sc2pct) VALUES "
                                   "('BASE', 'Listino base', 'EUR', ?, ?, 1, ?, ?, ?, ?), "
                                   "('CONV', 'Convenzione associati', 'EUR', ?, ?, 1, 0, 0, 0, 0), "
                                   "('C.000001', 'Listino personalizzato 000001', 'EUR', ?, ?, 1, 0, 0, 0, 0)"),
                    {Value(one), Value(false), Value(Decimal8::fromInt(10)), Value(Decimal8::fromInt(5)),
                     Value(Decimal8::fromInt(50)), Value(Decimal8::fromInt(10)), Value(one), Value(true), Value(one),
                     Value(false)});

    const int year = Today().year();
    // The first bound flag belongs to PEC, whose dates are NULL; the other three values belong to
    // FERIE, dated 1 July to 24 August of the current year. `Desc` is an SQL keyword, hence the
    // quoting by the dialect.
    company.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, memo1, memo2, flg1, dt1, dt2) VALUES "
                                   "('DA', 'PEC', 'Invio per PEC', 'Copia del documento inviata per PEC.', 'FA;PA;NC;', ?, NULL, NULL), "
                                   "('DA', 'FERIE', 'Chiusura estiva', 'Lo studio resterà chiuso dal 10 al 24 agosto.', "
                                   "'FA;PA;', ?, ?, ?)")
                        .arg(company.dialect().identifier(QStringLiteral("Desc"))),
                    {Value(false), Value(true), Value(QDate(year, 7, 1)), Value(QDate(year, 8, 24))});
    company.execute(QStringLiteral("UPDATE TbClient SET DescAgg1 = 'PEC' WHERE cmclcodcli = '000002'"));
    // Without a condition this gives BASE to all clients, 000001 included; the next statement adds
    // that client's own-list flag and CONV contract without touching `cmclcolist`.
    company.execute(QStringLiteral("UPDATE TbClient SET cmclcolist = 'BASE'"));
    company.execute(QStringLiteral("UPDATE TbClient SET cmcllistinoadhoc = ?, contratto = 'CONV' WHERE cmclcodcli = '000001'"),
                    {Value(true)});
}

}  // namespace velmarp::schema
