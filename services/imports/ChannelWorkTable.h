#pragma once
// The workstation's table of the last scan of channel files
// ("zTEMP_" + workstation + "_ImportDCM"): the candidate rows the grid shows,
// the ticks and prices written back before an import, and the rows an import
// reads.

#include <vector>

#include "imports/ChannelImport.h"

namespace velmarp::services {

QString ChannelWorkTableName(const ServicesContext& context);

// Replaces the table's rows (creating it when missing) with the scan's; each
// row gets its key.
void StoreChannelRows(const ServicesContext& context, std::vector<ChannelRow>& rows);
// Writes each row's tick and price back by its key.
void SaveChannelChoices(const ServicesContext& context, const std::vector<ChannelRow>& rows);
// The table's rows in key order; none when the workstation has not scanned.
std::vector<ChannelRow> ReadChannelRows(const ServicesContext& context);

}  // namespace velmarp::services
