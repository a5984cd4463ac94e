#include "engine/ReportTemplate.h"

namespace velmarp::reports {

QSizeF PageSetup::pageSizePt() const {
    // From millimetres: the size in whole points that Qt also offers is rounded.
    const QSizeF s = size.size(QPageSize::Millimeter) * kPointsPerMm;
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

const DataTable* ReportTemplate::table(const QString& refName) const {
    for (const auto& t : tables)
        if (t.refName().compare(refName, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

Formula* ReportTemplate::formula(const QString& exactName) {
    for (auto& f : formulas)
        if (f.name == exactName) return &f;
    return nullptr;
}

}  // namespace velmarp::reports
