/*
 * Shows the hits of a contact search in a docked grid and turns a double-click into a command key.
 * showHits keeps a copy of the hits and fills one grid row per hit in the same order, so openRow
 * can use the row number as an index into that copy. The pane opens nothing itself: it emits
 * commandRequested and hides.
 */
#include "mainwindow/SearchPane.h"

#include <QHeaderView>
#include <iterator>
#include <QTableWidget>

#include "menus/ImageList.h"

namespace velmarp {

namespace {

struct Column {
    const char* key;
    const char* caption;
    int width;  // pixels
};

// The order is that of the cells showHits writes: column 0 is the type picture and columns 1 to 8
// follow its `values` array. A column added or moved here must be changed there too.
const Column kColumns[] = {
    {"tipoanag", "", 30},        {"codanag", "Codice", 60},      {"ragsoc", "Denominazione", 200},
    {"cellulare", "Cellulare", 80}, {"tel1", "Telefono (1)", 80}, {"tel2", "Telefono (2)", 80},
    {"fax", "Fax", 80},          {"email", "E-mail", 140},      {"ind", "Indirizzo", 200},
};

// An unknown or empty type gives an empty picture key; the cell's tooltip still shows the type as
// it was read.
QString typePicture(const QString& type) {
    const QString t = type.toUpper();
    if (t == QLatin1String("C")) return QStringLiteral("cli");
    if (t == QLatin1String("F")) return QStringLiteral("for");
    if (t == QLatin1String("X")) return QStringLiteral("rub");
    if (t == QLatin1String("O")) return QStringLiteral("ope");
    if (t == QLatin1String("A")) return QStringLiteral("anag2");
    return {};
}

}  // namespace

// The image list is kept by reference and used at each showHits, so it must outlive the pane.
SearchPane::SearchPane(const ImageList& images, QWidget* parent)
    : QDockWidget(QStringLiteral("Rubrica"), parent), images_(images), grid_(new QTableWidget(this)) {
    setObjectName(QStringLiteral("picSearch"));
    setFeatures(QDockWidget::DockWidgetClosable);
    grid_->setObjectName(QStringLiteral("grds"));
    grid_->setColumnCount(int(std::size(kColumns)));
    QStringList captions;
    for (const Column& c : kColumns) captions << QString::fromUtf8(c.caption);
    grid_->setHorizontalHeaderLabels(captions);
    for (int i = 0; i < grid_->columnCount(); ++i) grid_->setColumnWidth(i, kColumns[i].width);
    // Column 1 is the code; it is filled like the others but kept out of sight.
    grid_->setColumnHidden(1, true);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    setWidget(grid_);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { openRow(row); });
}

void SearchPane::showHits(const std::vector<ContactHit>& hits) {
    // The rows stay in step with this copy as long as the grid is not sorted on its own.
    hits_ = hits;
    grid_->setUpdatesEnabled(false);
    // Rows beyond the new count are dropped with their items; in those that remain, setItem
    // deletes the old item and takes ownership of the new one.
    grid_->setRowCount(int(hits.size()));
    for (int r = 0; r < int(hits.size()); ++r) {
        const ContactHit& h = hits[size_t(r)];
        auto* type = new QTableWidgetItem(images_.icon(typePicture(h.TipoAnag)), QString());
        type->setToolTip(h.TipoAnag);
        grid_->setItem(r, 0, type);
        const QString values[] = {h.CodAnag, h.RagSoc, h.cellulare, h.Tel1, h.Tel2, h.Fax, h.email, h.ind};
        for (int c = 0; c < 8; ++c) grid_->setItem(r, c + 1, new QTableWidgetItem(values[c]));
    }
    grid_->setUpdatesEnabled(true);
    show();
}

// A row out of range, such as -1, or a hit without a command key emits nothing, but the pane is
// hidden all the same.
void SearchPane::openRow(int row) {
    if (row >= 0 && row < int(hits_.size())) {
        const QString key = ContactHitCommand(hits_[size_t(row)]);
        if (!key.isEmpty()) emit commandRequested(key);
    }
    hide();
}

}  // namespace velmarp
