/*
 * Adds an agent, a second zone and two saved statistics to one particular demonstration company,
 * and does nothing for others. It opens no transaction and inserts without looking for existing
 * rows, so it expects to run once, after the clients it updates have been created.
 */
#include "seeds/StatisticsSeeds.h"

#include <QDate>

#include "core/Clock.h"
#include "core/Value.h"
#include "db/Connection.h"

namespace velmarp::schema {

void SeedDemoStatistics(db::Connection& company, const QString& companyCode) {
    if (companyCode.compare(QLatin1String("DEMO_P"), Qt::CaseInsensitive) != 0) return;
    const db::Dialect& d = company.dialect();
    company.execute(QStringLiteral("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc, cmfocitta, cmfocodprov, cmfocodnaz, "
                                   "cmfoFlagAgente, cmfopercipiente) VALUES ('AG0001', 'Rossi Mario (agente)', 'Roma', "
                                   "'RM', 'IT', ?, ?)"),
                    {Value(true), Value(false)});
    // The column name holds spaces and a percent sign, so the dialect has to quote it.
    company.execute(QStringLiteral("INSERT INTO TabZone (Codice_Zona, Descrizione_Zona, %1) VALUES ('SUD', "
                                   "'Italia meridionale', ?)")
                        .arg(d.identifier(QStringLiteral("% Provvigione 1"))),
                    {Value(Decimal8::fromInt(5))});
    // An update of a client that is not there changes no row, so the common demonstration data
    // must come first. Zone NORD is not created here either.
    company.execute(QStringLiteral("UPDATE TbClient SET CodZona = 'NORD', cmclcoagent = 'AG0001' WHERE cmclcodcli = '000001'"));
    company.execute(QStringLiteral("UPDATE TbClient SET CodZona = 'SUD' WHERE cmclcodcli = '000002'"));
    // The eight lines a saved statistic keeps: dates; party type and codes;
    // services; period split; agents; "0"; zones; the kind's position.
    const int year = Today().year();
    // One arg call fills both places: for 2025 the line reads 01/01/2025, a tab, 31/12/2025.
    const QString period = QStringLiteral("01/01/%1\t31/12/%1\r\n").arg(year);
    const QString statistics = period + QStringLiteral("C\t\t\r\n\t\r\nNessuna\r\n\t\r\n0\r\n\t\r\n0\r\n");
    // Differs from the text above only in its fifth line, where the agent range runs from AG0001
    // to AG0001.
    const QString commissions = period + QStringLiteral("C\t\t\r\n\t\r\nNessuna\r\nAG0001\tAG0001\r\n0\r\n\t\r\n0\r\n");
    company.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, memo1) VALUES ('SXMG', '1', "
                                   "'Fatturato per cliente dell''anno', ?), ('SXPR', '1', 'Provvigioni dell''agente "
                                   "Rossi', ?)")
                        .arg(d.identifier(QStringLiteral("Desc"))),
                    {Value(statistics), Value(commissions)});
}

}  // namespace velmarp::schema
