#pragma once
// The services list of the register: a party's services in a period (both
// days included), without the billed ones when asked, in date order, with
// their amounts and the total.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

#include "core/FixedDecimal.h"
#include "register/RegisterParty.h"

namespace velmarp::services {

struct ServiceListFilter {
    RegisterParty party;
    QDate from, to;  // an invalid date leaves that end open
    bool excludeBilled = true;
};

struct ServiceListRow {
    long long id = 0;
    QDateTime data;
    QString codArt, des, riferimento, um, codIva, note;
    Decimal8 qta, prz;
    Money totImp;  // Qta × Prz
    int stato = 0;
    int tipoZaru = 0;
    bool sospeso = false;
    bool ricorrente = false;
};

struct ServiceList {
    std::vector<ServiceListRow> rows;
    Money total;  // sum of the rows' amounts
};

ServiceList LoadServiceList(db::Connection& connection, const ServiceListFilter& filter);

// Qta × Prz in money, rounded half up.
Money ServiceAmount(Decimal8 qta, Decimal8 prz);

}  // namespace velmarp::services
