#pragma once
// The data steps every company upgrade runs once its tables are in place:
// rows the program needs are seeded when missing, codes older versions
// stored differently are converted, known inconsistencies repaired. Each step
// is written so that running it again changes nothing.

#include <QStringList>

#include "db/Connection.h"

namespace velmarp::updater {

struct DataStepContext {
    // This upgrade added TbClient.cmcllistinoadhoc: every client gets it set.
    bool adhocPriceListAdded = false;
    // The office's list of postcodes (empty: none placed).
    QString postcodeFile;
};

// Answers the lines the upgrade's log gets from the steps.
QStringList RunDataSteps(db::Connection& company, const DataStepContext& context);

}  // namespace velmarp::updater
