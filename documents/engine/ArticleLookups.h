#pragma once
// The engine's readings of the article catalogue and of the withholding
// codes on the company database.

#include "engine/EditorEngine.h"
#include "records/DocumentContext.h"

namespace velmarp::documents {

// qtaimbacq of the article whose CodImbAcq is the unit (purchase), else
// qtaimbven of the one whose CodImbVen is.
PackageUnitsLookup ArticlePackageUnits(const DocumentContext& context);
ContributionLookup ArticleContributionPercent(const DocumentContext& context);
// The "% non soggetta" of a withholding code ('RI' row of Tabelle, dbl3).
WithholdingShareLookup WithholdingNotSubjectShare(const DocumentContext& context);

}  // namespace velmarp::documents
