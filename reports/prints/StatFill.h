#pragma once
// The computation of a statistic: the document rows (or, for the extended
// totals, the document headers) that the filters select, grouped as the
// statistic's code asks, copied into zTEMP_Statistiche for the workstation
// with running totals and formatted amounts, then the groups and lines of the
// services, the percentages and the margins. Every amount carries the sign of
// the document's causal (TabCauMagaz.Segno: 1 sales, -1 credit notes, 0 for
// what counts for nothing).

#include <QDate>
#include <QString>

#include "prints/StatKinds.h"

namespace velmarp::db {
class Connection;
}

namespace velmarp::reports {

struct StatFilter {
    StatMode mode = StatMode::Statistics;
    int code = 0;
    QString tipoDoc, serie;
    QDate from, to;
    QChar partyType = QLatin1Char('C');     // C, F or N
    QString codeFrom, codeTo;
    QString zoneFrom, zoneTo;
    QString typeFrom, typeTo;               // typologies
    QString agentFrom, agentTo;
    QString serviceFrom, serviceTo;
    QString group, line;
    bool excludeContribution = true;
    int referenceCost = 0;                  // 0 none, 2 standard cost, 11 discounted cost
};

// The selection text of the report: "Da codice X a codice Y; Dal d1 al d2; Serie s; ".
QString StatSelectionDescription(const StatFilter& filter);

// The contribution service (the first of kind 2, else "RIT2") and its percentage.
struct ContributionService {
    QString code;
    QString percentText;   // general number format ("4")
};
ContributionService ContributionServiceOf(db::Connection& connection);

// Replaces the workstation's rows with the statistic's; throws DbError. The
// caller runs it inside one transaction. Answers the rows written.
int FillStatistic(db::Connection& connection, const QString& idpc, const StatFilter& filter,
                  const QString& currencyFormat);

}  // namespace velmarp::reports
