#pragma once
// Draws one page of a drawn report with a painter. `pixelsPerPoint` maps the
// page's points to the device; fonts keep their size in points whatever the
// device's resolution.

#include <QPainter>

#include "engine/DrawnReport.h"

namespace velmarp::reports {

void RenderPage(QPainter& painter, const DrawnPage& page, double pixelsPerPoint);

}  // namespace velmarp::reports
