#pragma once
// What a client's recurring service charges in a month. The rows of one
// client and service in the client's own price list may differ by start date
// and periodicity: a recurring row that falls due in the month decides that a
// period is charged, the period its periodicity names (the month; the
// bimester, quarter, semester or year of the calendar holding it, for a
// periodicity of 2, 3, 6 or 12 months), and that period is charged at the
// price of the latest-dated row in force on its last day, whatever the
// periodicity of that row. A period is charged in the first of its months
// where the rows charge it, whatever services were typed meanwhile.

#include <QDate>
#include <optional>
#include <vector>

#include "core/FixedDecimal.h"

namespace velmarp::services {

// A row of a client's own price list for one service.
struct PeriodicListRow {
    long long idRec = 0;
    int ricorrenza = 0;  // months; 0: not recurring
    QDate dt1, dt2;      // start and end, either missing
    Decimal8 prezzo, qta;
};

struct ChargePeriod {
    QDate first, last;
};

// The period a row of periodicity `ricorrenza` charges when it falls due in
// the month of `reference`: the block of that many calendar months holding
// it when the year divides into such blocks, else the month itself.
ChargePeriod PeriodOfCharge(int ricorrenza, const QDate& reference);

struct PeriodicCharge {
    int ricorrenza = 0;     // of the latest-dated row due in the month: it names the period
    ChargePeriod period;
    PeriodicListRow price;  // the latest-dated row in force on the period's last day
};

// The charge of the month ending on `reference` from the rows of one client
// and service; nothing when no recurring row falls due in it.
std::optional<PeriodicCharge> ChargeOfMonth(const std::vector<PeriodicListRow>& rows, const QDate& reference);

// The charge of the month ending on `reference` when the month is the first
// of its period where the rows charge that period; nothing otherwise (an
// earlier month charged it already).
std::optional<PeriodicCharge> FirstChargeOfPeriod(const std::vector<PeriodicListRow>& rows, const QDate& reference);

}  // namespace velmarp::services
