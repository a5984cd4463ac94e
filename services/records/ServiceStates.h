#pragma once
// The coded values of a service row: its state and the kind no document row has.

#include <QString>

namespace velmarp::services {

inline constexpr int ServiceNew = 0;      // "Nuovo": rendered, not billed
inline constexpr int ServiceBilled = 10;  // "Fatturato"

// Kinds (TipoZaru) are the rows' kinds of the documents (RowKindFee ...), plus:
inline constexpr int ServiceKindManualCollection = 99;  // older archives' collection rows: never billed

// "Nuovo", "Fatturato", or an empty text for any other state.
QString ServiceStateText(int stato);

}  // namespace velmarp::services
