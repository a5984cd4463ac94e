/*
 * Collects the strings of one page's text items in drawing order; a page number out of range gives
 * an empty list.
 */
#include "engine/DrawnReport.h"

#include <QStringList>

namespace velmarp::reports {

QStringList DrawnReport::texts(int page) const {
    QStringList out;
    if (page < 0 || page >= int(pages.size())) return out;
    for (const auto& it : pages[size_t(page)].items)
        if (it.kind == DrawKind::Text) out << it.text;
    return out;
}

}  // namespace velmarp::reports
