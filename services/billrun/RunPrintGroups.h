#pragma once
// The documents a generation run made, grouped for printing: one group per
// type and series in the order they first appear, with the lowest and the
// highest number met; rows naming no document are passed over.

#include <QString>
#include <vector>

#include "billing/RunResultBuffer.h"

namespace velmarp::services {

// Columns of a result row naming the document the run made.
inline constexpr int RunResultSourceText = 5;
inline constexpr int RunResultEsercizio = 6;
inline constexpr int RunResultTipoDoc = 7;
inline constexpr int RunResultSerieDoc = 8;
inline constexpr int RunResultNumDoc = 9;
inline constexpr int RunResultDocText = 11;

struct RunPrintGroup {
    QString type;
    QString series;
    long long from = 0;
    long long to = 0;
};

std::vector<RunPrintGroup> RunPrintGroups(const RunResultBuffer& buffer);

}  // namespace velmarp::services
