/*
 * Checks the index before removing a row, as Grid2D itself only asserts it.
 */
#include "text/Grid2D.h"

namespace velmarp {

int RemoveArrayColumn(ValueGrid& grid, int index) {
    constexpr int kSubscriptOutOfRange = 9;
    if (index < 0 || index >= grid.rows()) return kSubscriptOutOfRange;
    grid.removeRow(index);
    return 0;
}

}  // namespace velmarp
