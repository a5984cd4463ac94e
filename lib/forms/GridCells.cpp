/*
 * Keeps the list of grid kinds and finds the one that answers for a widget. Kinds are asked in the
 * order they were registered and the first to accept wins; the list holds plain pointers, so a
 * kind must be unregistered before it is destroyed.
 */
#include "forms/GridCells.h"

#include <QWidget>
#include <algorithm>
#include <vector>

namespace velmarp::forms {

namespace {
std::vector<GridCells*>& Registry() {
    static std::vector<GridCells*> registry;
    return registry;
}
}  // namespace

void RegisterGridCells(GridCells* cells) {
    if (cells && std::find(Registry().begin(), Registry().end(), cells) == Registry().end())
        Registry().push_back(cells);
}

void UnregisterGridCells(GridCells* cells) {
    auto& r = Registry();
    r.erase(std::remove(r.begin(), r.end(), cells), r.end());
}

GridCells* FindGridCells(const QWidget* widget) {
    if (!widget) return nullptr;
    for (GridCells* c : Registry())
        if (c->handles(widget)) return c;
    return nullptr;
}

GridCells* FindOwningGrid(QWidget* widget, QWidget*& grid) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (GridCells* cells = FindGridCells(w)) {
            grid = w;
            return cells;
        }
        // The window itself is still tested, but the climb never passes into the window that owns
        // it.
        if (w->isWindow()) break;
    }
    grid = nullptr;
    return nullptr;
}

}  // namespace velmarp::forms
