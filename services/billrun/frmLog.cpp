/*
 * Lists the result of a run in a read-only grid, held by one window that later hand-overs reuse.
 * ShowRunResult finds or creates the window and calls setBuffer, which keeps a copy of the buffer,
 * rebuilds the columns from kColumns and lets FillLogGrid derive both the rows and the print
 * groups from that copy. Opening a document reads its identity back from the hidden grid columns,
 * while printing works from the groups and not from the grid.
 */
#include "billrun/frmLog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "editor/EditorKey.h"
#include "ProgramHost.h"
#include "core/Prompt.h"
#include "grid/CellTextTips.h"
#include "grid/GridHelpers.h"
#include "menus/CommandBar.h"
#include "menus/PopupMenus.h"

namespace velmarp::services {

namespace {

const QString kCaption = QStringLiteral("Esito generazione automatica documenti");
// Goes back to null when the window is destroyed, so the next hand-over creates a new one instead
// of reaching a dead object.
QPointer<frmLog> gLoaded;

constexpr int kF4 = 0x73;

// The grid's columns: key, caption, width (twips), alignment, shown, buffer column.
struct LogColumn {
    const char* key;
    const char* caption;
    int width;
    int alignment;
    // A hidden column still holds its values: openDocument reads tipodoc, esercizio, seriedoc and
    // numdoc from such columns.
    bool shown;
    int bufferColumn;
};
// The order of the entries is also the grid's data order: setBuffer numbers dbIndex by it and
// FillLogGrid fills the array by it, so both must walk this same table.
constexpr LogColumn kColumns[] = {
    {"docsource", "Documento sorgente", 5000, AlignLeft, true, RunResultSourceText},
    {"docdest", "Documento generato", 5000, AlignLeft, true, RunResultDocText},
    {"esercizio", "Esercizio", 700, AlignLeft, false, RunResultEsercizio},
    {"tipodoc", "Tipo", 600, AlignLeft, false, RunResultTipoDoc},
    {"seriedoc", "Serie", 500, AlignLeft, false, RunResultSerieDoc},
    {"numdoc", "Numero", 700, AlignRight, false, RunResultNumDoc},
};

}  // namespace

frmLog::frmLog(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    grd_ = new DataGrid;
    grd_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ShowCellTextTips(*grd_);
    auto* tip = new QLabel(QStringLiteral("E' possibile aprire il singolo documento generato premendo il tasto F4 sulla "
                                          "riga oppure facendo doppio click sulla stessa..."));
    tip->setWordWrap(true);
    print_ = new QPushButton(QStringLiteral("&Stampa/Invia"));
    auto* exit = new QPushButton(QStringLiteral("&Esci"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print_);
    buttons->addStretch(1);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grd_, 1);
    layout->addWidget(tip);
    layout->addLayout(buttons);

    connect(print_, &QPushButton::clicked, this, [this] { printGroupMenu(); });
    connect(exit, &QPushButton::clicked, this, [this] { close(); });
    connect(grd_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& at) { openDocument(at.row()); });
    connect(grd_, &DataGrid::gridKeyDown, this, [this](int& keyCode, int shift) {
        if (keyCode != kF4 || shift != 0) return;
        // The key code comes by reference, so the zero travels back to the grid and marks F4 as
        // used.
        keyCode = 0;
        openDocument(grd_->currentRowIndex());
    });
}

frmLog::~frmLog() = default;

frmLog* frmLog::Loaded() { return gLoaded; }

frmLog* frmLog::ShowRunResult(const RunResultBuffer& buffer) {
    if (!gLoaded) {
        gLoaded = new frmLog;
        host::Host().ShowDataWindow(gLoaded);
    }
    gLoaded->setBuffer(buffer);
    gLoaded->show();
    // In front of the window whose run filled it.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(gLoaded->parentWidget())) {
        // Brings the frame back when the user had minimised it; outside an MDI frame the cast
        // gives null and this is skipped.
        frame->showNormal();
        if (frame->mdiArea()) frame->mdiArea()->setActiveSubWindow(frame);
    }
    gLoaded->raise();
    QApplication::beep();
    return gLoaded;
}

void frmLog::setBuffer(const RunResultBuffer& buffer) {
    buffer_ = buffer;
    // Filters and rows of the previous result are dropped before the columns they belong to are
    // rebuilt.
    grd_->clearFilters();
    grd_->setDataArray(ValueGrid());
    grd_->clearColumns();
    int dbIndex = 0;
    for (const LogColumn& c : kColumns) {
        AddGridColumn(*grd_, QString::fromLatin1(c.key), QString::fromUtf8(c.caption), c.width, c.alignment, QString(),
                      true, c.shown);
        // Ties the column just added to its index in the data array: docsource gets 0, numdoc gets
        // 5.
        grd_->columnAt(grd_->columnCount() - 1).dbIndex = dbIndex++;
    }
    grd_->applyColumnLayout();
    FillLogGrid();
}

void frmLog::FillLogGrid() {
    groups_ = RunPrintGroups(buffer_);
    // Row 0 of the buffer is not shown: with 4 buffer rows the grid gets 3, taken from rows 1 to
    // 3. The empty test keeps the count from becoming -1.
    const int rows = buffer_.empty() ? 0 : int(buffer_.size()) - 1;
    ValueGrid data(int(std::size(kColumns)), rows);
    for (int r = 0; r < rows; ++r) {
        const std::vector<Value>& source = buffer_[size_t(r) + 1];
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            const int from = kColumns[c].bufferColumn;
            // A buffer row shorter than the column asked for leaves the cell at its default value.
            if (from < int(source.size())) data.at(c, r) = source[size_t(from)];
        }
    }
    grd_->setDataArray(std::move(data));
    grd_->refreshAll();
    // The documents are read whole: a column grows to its longest text, and the grid to its columns.
    WidenColumnsToValues(*grd_);
    // Must follow the widening, because the header's length is the sum of the final column widths;
    // row header, both frame edges and a scroll bar are added.
    grd_->setMinimumWidth(grd_->horizontalHeader()->length() + grd_->verticalHeader()->width() + 2 * grd_->frameWidth() +
                          grd_->QTableView::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void frmLog::openDocument(int row) {
    // The row is negative when F4 is pressed with no current row.
    if (grd_->dataRowCount() == 0 || row < 0) return;
    auto value = [&](const char* key) { return GridValue(*grd_, row, QString::fromLatin1(key)); };
    if (value("tipodoc").toText().isEmpty()) return;  // a party left out: no document to open
    // Through the editor's key: the menu's rights on the type apply, and
    // every opening of a document makes a new editor.
    host::Host().RunCommand(documents::EditorKey(value("tipodoc").toText(), value("esercizio").toInt(),
                                                 value("seriedoc").toText(), value("numdoc").toInt()));
}

void frmLog::printGroupMenu() {
    QStringList keys, captions;
    for (size_t k = 0; k < groups_.size(); ++k) {
        // Keys start at 1 because an empty or non-numeric answer converts to 0, which then means
        // that nothing was chosen. Two groups give the keys "1;2", and answer 2 prints groups_[1].
        keys << QString::number(k + 1);
        captions << QStringLiteral("Stampa documenti ") + groups_[k].type +
                        (groups_[k].series.isEmpty() ? QString() : QStringLiteral("/") + groups_[k].series);
    }
    const int chosen = ShowPopupMenu(keys.join(QLatin1Char(';')), captions.join(QLatin1Char(';'))).toInt();
    if (chosen <= 0 || chosen > int(groups_.size())) return;
    printGroup(groups_[size_t(chosen) - 1]);
}

void frmLog::printGroup(const RunPrintGroup& group) {
    // The host answers false when it could not preset the print window, and the user is told so.
    if (!host::Host().PresetDocumentPrint(group.type, group.series, group.from, group.to))
        ShowMessage(QStringLiteral("Funzione non ancora disponibile in questa versione del programma."));
}

}  // namespace velmarp::services
