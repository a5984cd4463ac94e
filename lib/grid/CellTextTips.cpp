/*
 * An event filter on the grid's viewport answers a tooltip request with the text of the cell under
 * the pointer, and takes the tooltip away over a blank cell or outside the cells. The filter
 * object is a child of the grid, so it is deleted together with it.
 */
#include "grid/CellTextTips.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>

#include "grid/DataGrid.h"

namespace velmarp {

namespace {

class CellTextTipper : public QObject {
public:
    explicit CellTextTipper(DataGrid& grid) : QObject(&grid), grid_(grid) { grid.viewport()->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex at = grid_.indexAt(help->pos());
        const QString text = at.isValid() ? grid_.cellText(at.row(), at.column()) : QString();
        if (text.trimmed().isEmpty()) {
            QToolTip::hideText();
            return true;
        }
        // Rich text is what a tooltip wraps; the cell's own line breaks stay.
        const QString tip = QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(text.toHtmlEscaped());
        // The cell's rectangle goes along so that the tip closes once the pointer leaves that
        // cell.
        QToolTip::showText(help->globalPos(), tip, grid_.viewport(), grid_.visualRect(at));
        return true;
    }

private:
    DataGrid& grid_;
};

}  // namespace

void ShowCellTextTips(DataGrid& grid) { new CellTextTipper(grid); }

}  // namespace velmarp
