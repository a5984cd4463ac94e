#include "engine/ReportTemplate.h"

namespace velmarp::reports {

QSizeF PageSetup::pageSizePt() const {
    const QSizeF s = size.size(QPageSize::Point);
    const bool wide = s.width() > s.height();
    const bool wantWide = orientation == QPageLayout::Landscape;
    return wide == wantWide ? s : s.transposed();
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
