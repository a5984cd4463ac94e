/*
 * Saves and restores column widths through UserSettingsStore, in twips whatever the grid measures
 * in. SaveRestoreGridLayout keeps one setting per column and serves both grid kinds;
 * ApplySGridLayout keeps widths and positions of a DataGrid in a single text. Columns are matched
 * by key on restore, so the columns must exist before it runs, and entries whose key is not found
 * are passed over.
 */
#include "grid/GridLayout.h"

#include <QHeaderView>
#include <QSet>

#include "grid/DataGrid.h"
#include "grid/FlexGrid.h"
#include "grid/UserSettingsStore.h"

namespace velmarp {

namespace {


// A stored width: a whole or decimal number of twips, 0 when it does not read.
int WidthOf(const QString& text) {
    // Rounding to no decimals comes before the division, which then leaves no remainder: 1200.5
    // becomes 1201. Callers treat the 0 of an unreadable text as "leave the width alone".
    const auto d = Decimal8::parseItalian(text, Rounding::HalfUp);
    return d ? int(d->rounded(0, Rounding::HalfUp).units() / Decimal8::scale) : 0;
}

// Qt reports a width of 0 for a hidden column, so its stored width is used; otherwise saving would
// lose it.
int DataGridColumnWidth(DataGrid& grid, int position) {
    return grid.isColumnHidden(position) ? grid.columnAt(position).width : grid.columnWidth(position) * TwipsPerPixel;
}

// Sets the column's twips as well as the view's pixels, because laying the columns out again
// starts from the stored width. The division drops any part of a pixel.
void SetDataGridColumnWidth(DataGrid& grid, int position, int twips) {
    grid.columnAt(position).width = twips;
    grid.setColumnWidth(position, twips / TwipsPerPixel);
}

void SaveLayout(UserSettingsStore& settings, const QString& key, QWidget* widget) {
    std::vector<std::pair<QString, QString>> items;
    QSet<QString> seen;
    // A column without a key, or a key met before, cannot be told apart on restore.
    auto add = [&](const QString& name, int width) {
        // Keys are compared without regard to case, and the first column with a key wins.
        if (name.isEmpty() || seen.contains(name.toLower())) return;
        seen.insert(name.toLower());
        items.emplace_back(name, QString::number(width));
    };
    if (auto* flex = qobject_cast<FlexGrid*>(widget)) {
        for (int c = 0; c < flex->Cols(); ++c) add(flex->colname(c), flex->ColWidth(c));
    } else if (auto* grid = qobject_cast<DataGrid*>(widget)) {
        for (int c = grid->headingColCount(); c < grid->columnCount(); ++c)
            add(grid->columnAt(c).key, DataGridColumnWidth(*grid, c));
    } else {
        // Leaves before replaceKey, so a widget of another kind does not wipe what is stored under
        // the key.
        return;
    }
    settings.replaceKey(key, items);
}

std::vector<std::pair<QString, QString>> StoredWidths(UserSettingsStore& settings, const QString& key) {
    auto rows = settings.items(key);
    if (!rows.empty()) return rows;
    // The older form: "key:width;" entries in one setting.
    for (const QString& entry : settings.get(key + QStringLiteral("\\GridLayout"), QStringLiteral("ColumnsWidth"))
                                    .split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // An entry needs at least one character before the colon: "a:900;:700;b:1200;" gives a and
        // b and skips the middle one.
        const int colon = entry.indexOf(QLatin1Char(':'));
        if (colon > 0) rows.emplace_back(entry.left(colon), entry.mid(colon + 1));
    }
    return rows;
}

void RestoreLayout(UserSettingsStore& settings, const QString& key, QWidget* widget) {
    auto* flex = qobject_cast<FlexGrid*>(widget);
    auto* grid = qobject_cast<DataGrid*>(widget);
    if (!flex && !grid) return;
    const int columns = flex ? flex->Cols() : grid->columnCount();
    const auto rows = StoredWidths(settings, key);
    // Reads no more entries than the grid has columns, even if more are stored.
    for (int n = 0; n < int(rows.size()) && n < columns; ++n) {
        const auto& [name, value] = rows[size_t(n)];
        const int width = WidthOf(value);
        if (name.isEmpty() || width == 0) continue;
        if (flex) {
            const int c = flex->ColByName(name);
            if (c >= 0 && flex->colVisible(c)) flex->setColWidth(c, width);
        } else {
            const int c = grid->columnPosition(name);
            // A hidden column keeps its width, as setting one on it is not wanted while it is out
            // of view.
            if (c >= 0 && !grid->columnAt(c).hidden) SetDataGridColumnWidth(*grid, c, width);
        }
    }
}

}  // namespace

void SaveRestoreGridLayout(UserSettingsStore& settings, const QString& layoutKey, QWidget* grid, int mode) {
    if (mode == 0) SaveLayout(settings, layoutKey, grid);
    else RestoreLayout(settings, layoutKey, grid);
}

void ApplySGridLayout(UserSettingsStore& settings, const QString& key, QWidget* widget, int mode) {
    auto* grid = qobject_cast<DataGrid*>(widget);
    if (!grid) return;
    const QString item = QStringLiteral("SGridLayout");
    QHeaderView* header = grid->horizontalHeader();
    if (mode == 0) {
        QString text;
        // Hidden columns are written too, though the restore passes over them. A column "code" of
        // 900 twips standing third is written as "code:900:2;", positions counting from 0.
        for (int c = 0; c < grid->columnCount(); ++c)
            text += QStringLiteral("%1:%2:%3;").arg(grid->columnAt(c).key).arg(DataGridColumnWidth(*grid, c)).arg(header->visualIndex(c));
        settings.save(key, item, text);
        return;
    }
    const QStringList entries = settings.get(key, item).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int n = 0; n < entries.size() && n < grid->columnCount(); ++n) {
        const QStringList parts = entries[n].split(QLatin1Char(':'));
        if (parts.size() < 3) continue;
        const int c = grid->columnPosition(parts[0]);
        if (c < 0 || grid->columnAt(c).hidden) continue;
        // Width and position are judged apart: an unreadable width still lets the column move, and
        // an unreadable position still lets the width apply.
        if (const int width = WidthOf(parts[1]); width > 0) SetDataGridColumnWidth(*grid, c, width);
        bool ok = false;
        const int position = parts[2].toInt(&ok);
        // The present place is asked for at each entry, since every earlier move may have shifted
        // the other sections.
        if (ok && position >= 0 && position < grid->columnCount()) header->moveSection(header->visualIndex(c), position);
    }
}

}  // namespace velmarp
