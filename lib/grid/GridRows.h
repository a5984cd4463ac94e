#pragma once
// Where a list grid's rows come from. Display rows are numbered from 0 in the
// order shown; each has a data row (its row in the data array), -1 when none.
// Values are addressed (data row, data column).

#include <QString>
#include <vector>

#include "core/Value.h"

namespace velmarp {

class GridRows {
public:
    virtual ~GridRows() = default;
    virtual int displayCount() = 0;
    virtual int dataIndex(int displayRow) = 0;
    virtual int dataRowCount() = 0;
    virtual int dataColumnCount() const = 0;
    virtual Value value(int dataRow, int dataColumn) = 0;
    virtual bool setValue(int dataRow, int dataColumn, const Value& value) = 0;
};

}  // namespace velmarp
