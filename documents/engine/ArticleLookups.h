#pragma once
// The engine's readings of the article catalogue on the company database.

#include "engine/EditorEngine.h"
#include "records/DocumentContext.h"

namespace velmarp::documents {

// qtaimbacq of the article whose CodImbAcq is the unit (purchase), else
// qtaimbven of the one whose CodImbVen is.
PackageUnitsLookup ArticlePackageUnits(const DocumentContext& context);
ContributionLookup ArticleContributionPercent(const DocumentContext& context);

}  // namespace velmarp::documents
