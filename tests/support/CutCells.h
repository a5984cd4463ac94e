#pragma once
// What a grid shows of its values: the cells of its first rows whose text
// their column is too narrow to show whole.

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <algorithm>

namespace velmarp::test {

// "heading: text" for each cell of the first `rows` rows shown that its column cuts.
inline QStringList CutCells(const QTableView* view, int rows = 10) {
    QStringList cut;
    const QAbstractItemModel* model = view->model();
    if (!model) return cut;
    // The margins an item view leaves on both sides of a cell's text.
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view->isColumnHidden(c)) continue;
        int shown = 0;
        for (int r = 0; r < model->rowCount() && shown < rows; ++r) {
            if (view->isRowHidden(r)) continue;
            ++shown;
            const QModelIndex index = model->index(r, c);
            const QString text = model->data(index, Qt::DisplayRole).toString();
            if (text.isEmpty() || text.contains(QLatin1Char('\n'))) continue;
            const QVariant font = model->data(index, Qt::FontRole);
            const QFontMetrics metrics(font.canConvert<QFont>() ? font.value<QFont>() : view->font());
            if (metrics.horizontalAdvance(text) + margins > view->columnWidth(c))
                cut << model->headerData(c, Qt::Horizontal).toString() + QStringLiteral(": ") + text;
        }
    }
    return cut;
}

}  // namespace velmarp::test
