/*
 * Sets up services billing for one demonstration company: two 'DX' procedures, the document row of
 * the first, two 'NC' codes and five services of clients 000001 and 000002. The company code is
 * checked first, and any other company is left untouched. Services are dated by month and day in
 * the current year, so the data looks recent whenever it is created. The last statement completes
 * the recurring rows and therefore has to follow the loop.
 */
#include "seeds/ServiceSeeds.h"

#include <QDate>

#include "core/Clock.h"
#include "core/FixedDecimal.h"
#include "core/LocalDateTime.h"
#include "core/Value.h"
#include "db/Connection.h"

namespace velmarp::schema {

namespace {

struct DemoService {
    const char* client;
    const char* service;
    int month;
    // Combined with the current year at run time, so the day must exist in every year; 29 February
    // would not do.
    int day;
    const char* description;
    // Kept as text, like the price, and turned into a `Decimal8` on insertion. It must be a valid
    // number, because the parse result is dereferenced directly.
    const char* quantity;
    const char* price;
    int kind;  // TipoZaru
    const char* recurrenceCode;
    // 0 marks a service that does not recur, whatever `recurrenceCode` says: those rows still
    // carry "d".
    int recurrenceNumber;
};

const DemoService kServices[] = {
    {"000001", "CONS", 1, 15, "Consulenza fiscale", "2", "80", 0, "d", 0},
    {"000001", "CONT", 1, 31, "Tenuta contabilità mensile", "1", "150", 0, "m", 1},
    {"000001", "SPESE", 2, 3, "Diritti di segreteria", "1", "25", 1, "d", 0},
    {"000002", "DICH", 1, 20, "Dichiarazione dei redditi", "1", "400", 0, "d", 0},
    {"000002", "CONS", 2, 10, "Assistenza contenzioso", "3", "120", 0, "d", 0},
};

}  // namespace

void SeedDemoServices(db::Connection& company, const QString& companyCode) {
    // Letter case is ignored, so "demo_p" is accepted too.
    if (companyCode.compare(QLatin1String("DEMO_P"), Qt::CaseInsensitive) != 0) return;
    const int year = Today().year();
    const db::Dialect& d = company.dialect();
    company.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, memo1, flg1) VALUES ('DX', '1', ?, '', ?)")
                        .arg(d.identifier(QStringLiteral("Desc"))),
                    {Value(QStringLiteral("Fatturazione servizi")), Value(true)});
    // `Tipo` 'DX' and `CodSub` '1' point to the procedure row inserted just above; the two must
    // keep the same code.
    company.execute(QStringLiteral("INSERT INTO TipiDocExt (Codice, Tipo, CodSub, str10a, str10b, str10c, Flags) "
                                   "VALUES ('@SERV@', 'DX', '1', 'PROF', 'PRO', '', 0)"));
    // Procedure 2 turns pro-forma notes into invoices; the non-conformity
    // codes of the row review.
    company.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, memo1, flg1) VALUES ('DX', '2', ?, 'PROF|', ?)")
                        .arg(d.identifier(QStringLiteral("Desc"))),
                    {Value(QStringLiteral("Fatturazione notule pro-forma")), Value(false)});
    // The first element spells out `std::pair`, which fixes the element type and lets the next one
    // be a plain braced list.
    for (const auto& [code, description] : {std::pair{"NC01", "Prestazione incompleta"}, {"NC02", "Prestazione non richiesta"}})
        company.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1) VALUES ('NC', ?, ?)").arg(d.identifier(QStringLiteral("Desc"))),
                        {Value(QString::fromLatin1(code)), Value(QString::fromLatin1(description))});
    for (const DemoService& s : kServices) {
        const bool recurring = s.recurrenceNumber != 0;
        // Expenses are outside VAT; fees at 22 %.
        const bool expense = s.kind == 1;
        // An expense gets VAT code E15 and rate 0, a fee code 22 and rate 22. Only a recurring
        // service has an end date: CONT, with "m" and 1, runs from 31 January to 31 December. `ID`
        // is not among the inserted columns, so `IDParent` starts at 0 and is copied from `ID`
        // after the loop.
        company.execute(
            QStringLiteral("INSERT INTO Servizi (Tipo, Codice, CodArt, Data, Des, UM, Qta, Prz, CodIVA, Aliquota, Sospeso, "
                           "Stato, TipoZaru, RicorrenzaTipo, RicorrenzaNumero, DtFine, IDParent, IDChild) "
                           "VALUES ('C', ?, ?, ?, ?, 'NR', ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, 0, 0)"),
            {Value(QString::fromLatin1(s.client)), Value(QString::fromLatin1(s.service)),
             Value(LocalDateTime(QDate(year, s.month, s.day))), Value(QString::fromUtf8(s.description)),
             Value(*Decimal8::parse(s.quantity)), Value(*Decimal8::parse(s.price)),
             Value(expense ? QStringLiteral("E15") : QStringLiteral("22")), Value(Decimal8::fromInt(expense ? 0 : 22)),
             Value(false), Value(s.kind), Value(QString::fromLatin1(s.recurrenceCode)),
             Value(s.recurrenceNumber), recurring ? Value(LocalDateTime(QDate(year, 12, 31))) : Value::null()});
    }
    // A recurring service's chain starts at itself.
    company.execute(QStringLiteral("UPDATE Servizi SET IDParent = ID WHERE RicorrenzaNumero <> 0"));
}

}  // namespace velmarp::schema
