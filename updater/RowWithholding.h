#pragma once
// A company upgrade step, run at every upgrade and import: a stored
// document's withholding is what its header says (c_TotRit, the figure of the
// invoice sent and of the tax withheld). Where its rows' withholding, as the
// certificates count it (summed by code, each code to the cent), disagrees
// with the header, the rows are brought to the header's figure, shared as
// their codes withhold today (else as their fees), each row to the cent.
// No header changes, nor any document whose rows agree; running it again
// changes nothing. Each document brought to its header is named in the
// upgrade's log with its date and year, so that a certificate of a closed
// year printed again can be traced to it.

#include <QStringList>

#include "db/Connection.h"

namespace velmarp::updater {

// The log's lines: one for each document whose rows were changed.
QStringList AlignRowWithholdingWithHeaders(db::Connection& company);

}  // namespace velmarp::updater
