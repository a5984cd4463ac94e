/*
 * Keeps a hint display in step with a grid's current column. ShowColumnHints copies the hints of
 * that grid out of the field table into a hash and hands them to an event filter object, which
 * looks one up on focus and when the current cell changes. The grid is the parent of that object
 * and deletes it with itself.
 */
#include "windows/GridColumnHints.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QItemSelectionModel>

#include "forms/ControlAddress.h"
#include "grid/DataGrid.h"

namespace velmarp::registries {

namespace {

class ColumnHints : public QObject {
public:
    ColumnHints(DataGrid& grid, QHash<QString, QString> hints, std::function<void(const QString&)> show)
        : QObject(&grid), grid_(grid), hints_(std::move(hints)), show_(std::move(show)) {
        grid.installEventFilter(this);
        connect(grid.selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
            if (active()) showCurrent();
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) showCurrent();
        // False leaves the focus event to the grid as well.
        return false;
    }

private:
    // The grid or its cell editor has the focus.
    bool active() const {
        const QWidget* focus = QApplication::focusWidget();
        return focus && (focus == &grid_ || grid_.isAncestorOf(focus));
    }
    void showCurrent() {
        const int col = grid_.currentColumnIndex();
        show_(col < 0 ? QString() : hints_.value(forms::ControlKey(&grid_, col)));
    }

    DataGrid& grid_;
    QHash<QString, QString> hints_;  // lower-case cell key -> hint
    std::function<void(const QString&)> show_;
};

}  // namespace

void ShowColumnHints(DataGrid& grid, const forms::FieldTable& fields, std::function<void(const QString&)> show) {
    // For a grid with the key grdlis the prefix is "grdlis:", so "grdlis:prezzo" is taken and
    // "txt(0)" is passed over.
    const QString prefix = forms::ControlKey(&grid) + QLatin1Char(':');
    QHash<QString, QString> hints;
    for (const forms::FieldSpec& field : fields)
        if (field.key.startsWith(prefix, Qt::CaseInsensitive) && !field.hint.isEmpty())
            hints.insert(field.key.toLower(), field.hint);
    new ColumnHints(grid, std::move(hints), std::move(show));
}

}  // namespace velmarp::registries
