#pragma once
// A company database just made from an old archive, brought to this version
// as the run brings an installed company: quick and without a backup (the
// archive it came from is untouched). The version it was last upgraded to is
// read from its own 'UPD' rows; without any, it is upgraded as an archive of
// the oldest versions (its due dates rebuilt, after the question when it
// holds some), and its log says so first.

#include <QString>

#include "CompanyUpgrade.h"

namespace velmarp::updater {

// `title` heads the question asked before due dates the database already
// holds are replaced; the office's list of postcodes in `programFolder`, when
// placed there, fills the postcode table.
CompanyUpgradeResult UpgradeImportedCompany(const db::ConnectionSettings& database, const QString& title,
                                            const QString& programFolder = QString());

}  // namespace velmarp::updater
