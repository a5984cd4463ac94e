#pragma once
// The parameters of one billing run, as the billing-run window fills them:
// the procedure, the source ranges of a documents run, the generation date
// and the ticked services or document headers.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace velmarp::services {

struct ParametriGenerazione {
    QString procedure;          // Cod of the procedure ('DX' row of Tabelle)
    QStringList sourceTypes;    // type codes of a documents run; empty = the procedure's (ParseTypeList)
    int servicesRun = 0;        // -1 when the procedure bills services, 0 when it processes documents
    long long numberFrom = 0, numberTo = 0;  // NumDoc range (both above 0, no IDs given)
    QDateTime dateFrom, dateTo;              // DataDoc range (both set, no IDs given)
    QString partyFrom, partyTo;              // Contropartita range (both given, no IDs given)
    int groupByParty = 0;       // -1: one new document per group of source documents
    QDateTime generationDate;   // date of the new documents
    std::vector<long long> ids; // the ticked Servizi.ID (services run) or MovMagTestata.ID, every entry read
    bool selectByIds = true;    // documents run: false selects by the ranges above instead of the IDs
};

}  // namespace velmarp::services
