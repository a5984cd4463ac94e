#include "imports/PeriodicCharge.h"

#include <algorithm>

#include "imports/PeriodicServices.h"
#include "text/DateUtils.h"

namespace velmarp::services {

namespace {

// Whether `a` is dated after `b`: a later start, an undated row before every
// dated one; rows of one start follow their order in the list.
bool datedAfter(const PeriodicListRow& a, const PeriodicListRow& b) {
    if (a.dt1.isValid() != b.dt1.isValid()) return a.dt1.isValid();
    if (a.dt1 != b.dt1) return a.dt1 > b.dt1;
    return a.idRec < b.idRec;
}

bool inForceOn(const PeriodicListRow& row, const QDate& day) {
    return (!row.dt1.isValid() || row.dt1 <= day) && (!row.dt2.isValid() || day <= row.dt2);
}

// The latest-dated of the rows that pass `keep`; nullptr when none does.
template <typename Keep>
const PeriodicListRow* latestDated(const std::vector<PeriodicListRow>& rows, Keep keep) {
    const PeriodicListRow* latest = nullptr;
    for (const PeriodicListRow& row : rows)
        if (keep(row) && (!latest || datedAfter(row, *latest))) latest = &row;
    return latest;
}

}  // namespace

ChargePeriod PeriodOfCharge(int ricorrenza, const QDate& reference) {
    const int months = ricorrenza > 0 && 12 % ricorrenza == 0 ? ricorrenza : 1;
    const int firstMonth = (reference.month() - 1) / months * months + 1;
    const QDate first(reference.year(), firstMonth, 1);
    return {first, LastDayOfMonth(first.addMonths(months - 1))};
}

std::optional<PeriodicCharge> ChargeOfMonth(const std::vector<PeriodicListRow>& rows, const QDate& reference) {
    const PeriodicListRow* due = latestDated(rows, [&](const PeriodicListRow& row) {
        return IsDueInMonth(row.ricorrenza, row.dt1, row.dt2, reference);
    });
    if (!due) return std::nullopt;
    PeriodicCharge charge;
    charge.ricorrenza = due->ricorrenza;
    charge.period = PeriodOfCharge(due->ricorrenza, reference);
    const PeriodicListRow* price =
        latestDated(rows, [&](const PeriodicListRow& row) { return inForceOn(row, charge.period.last); });
    // A due row that ends within a longer period still charges its own price.
    charge.price = price ? *price : *due;
    return charge;
}

std::optional<PeriodicCharge> FirstChargeOfPeriod(const std::vector<PeriodicListRow>& rows, const QDate& reference) {
    std::optional<PeriodicCharge> charge = ChargeOfMonth(rows, reference);
    if (!charge) return charge;
    const QDate month(reference.year(), reference.month(), 1);
    for (QDate earlier = charge->period.first; earlier < month; earlier = earlier.addMonths(1)) {
        const std::optional<PeriodicCharge> before = ChargeOfMonth(rows, LastDayOfMonth(earlier));
        if (before && before->period.first == charge->period.first && before->period.last == charge->period.last)
            return std::nullopt;
    }
    return charge;
}

}  // namespace velmarp::services
