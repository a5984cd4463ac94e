#pragma once
// A company upgrade step: document rows whose withholding code leaves a
// share of the fee out ("% non soggetta") get their withholding c_TotRit
// computed on the subject part, as rows are written now. Older versions
// withheld the code's rate on the whole fee. Running it again changes nothing.

#include "db/Connection.h"

namespace velmarp::updater {

void RecomputeRowWithholding(db::Connection& company);

}  // namespace velmarp::updater
