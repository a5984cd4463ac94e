#pragma once
// The postcode table (TabCAP) filled from the office's own list: no list
// ships with the program, but an office may place one in the program folder
// (layout in the README: postcode;town;province, one a line, UTF-8). Lines
// that do not fit the layout are skipped and counted; a postcode already in
// the table for that town is left as it is, so a second run adds nothing.

#include <QString>
#include <QStringList>

#include "db/Connection.h"

namespace velmarp::updater {

// The office's list in the program folder (its name in any case), or empty.
QString PostcodeFileIn(const QString& programFolder);

// Adds the postcodes of `file` missing from TabCAP, inside the caller's
// transaction; answers the lines of the upgrade's log. An empty `file`, or a
// missing one, skips the step and says so.
QStringList FillPostcodes(db::Connection& company, const QString& file);

}  // namespace velmarp::updater
