/*
 * Shows cells in an inner table and edits the current one, row_ and col_, through a line edit or
 * combo box laid over it. Most moves pass through go(): it writes the editor's text into the cell,
 * asks the host to validate it, changes row_ and col_, then enterCell() announces the change and
 * placeEditor() puts the right editor in place. Keys, mouse and focus events of the inner widgets
 * arrive in eventFilter(), which hands keys to one handler for the editors and one for the table.
 * Row numbers include the heading row, so each access to the table's own rows subtracts
 * fixedRows_.
 */
#include "grid/FlexGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "grid/FlexCellValue.h"
#include "grid/GridCellKinds.h"
#include "grid/GridColumn.h"
#include "core/AppError.h"
#include "menus/CommandBar.h"
#include "text/ValueFormat.h"

namespace velmarp {

namespace {

// Alt with a letter or a digit: the accelerator of a button, never a key of the cell.
bool IsButtonAccelerator(const QKeyEvent* key) {
    // The keypad flag is masked out, so Alt with a keypad digit counts too; the comparison is
    // exact, so Alt+Shift+A does not.
    const bool letter = (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z) ||
                        (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9);
    return letter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

// A number typed into a column that has a format is shown in it once its cell is left.
void ShowFormatted(FlexGrid& grid, int row, int col) {
    const QString format = grid.colFormat(col);
    const QString text = grid.TextMatrix(row, col);
    const int type = grid.ColDataType(col);
    // The empty test has to come before the conversion: FlexCellValue reads an empty text as 0,
    // and a blank cell would be filled with a formatted zero.
    if (format.isEmpty() || !IsFlexNumberType(type) || text.trimmed().isEmpty()) return;
    try {
        grid.SetValue(row, col, FormatAsText(FlexCellValue(text, type), format));
    } catch (const AppError&) {
        // A text that is no number stays as typed: the window's own check speaks of it.
    }
}

Qt::Alignment AlignmentOfCode(int code) {
    const Qt::Alignment horizontal = code <= 2 ? Qt::AlignLeft : code <= 5 ? Qt::AlignHCenter : Qt::AlignRight;
    return horizontal | Qt::AlignVCenter;
}

// Key codes the control acts on (system numbering).
constexpr int KcEnter = 13, KcEsc = 27, KcTab = 9, KcEnd = 35, KcHome = 36, KcLeft = 37, KcUp = 38,
              KcRight = 39, KcDown = 40, KcInsert = 45, KcDelete = 46, KcF2 = 113;
constexpr int ShiftAlt = 4;

// Any number other than 0 ticks the box, so "-1" and "2" do and "0.0" does not. A text that is no
// number ticks it only when it is "true" in any case; an empty text leaves it unticked.
bool TicksCheckBox(const QString& text) {
    const QString t = text.trimmed();
    bool number = false;
    const double v = t.toDouble(&number);
    return number ? v != 0 : t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

}  // namespace

FlexGrid::FlexGrid(QWidget* parent) : QWidget(parent) {
    RegisterGridCellKinds();
    table_ = new QTableWidget(this);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionsClickable(false);
    table_->horizontalHeader()->setHighlightSections(false);
    // The table never opens an editor of its own: editing goes through editor_ and list_, and a
    // second editor would bypass commitEditor().
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setWordWrap(true);
    table_->setTabKeyNavigation(false);
    table_->installEventFilter(this);
    table_->viewport()->installEventFilter(this);

    // Both editors are children of the viewport, so the rectangle visualRect() gives for a cell
    // can be used as their geometry without conversion.
    editor_ = new QLineEdit(table_->viewport());
    editor_->setFrame(false);
    editor_->setContextMenuPolicy(Qt::NoContextMenu);
    editor_->hide();
    editor_->installEventFilter(this);

    list_ = new QComboBox(table_->viewport());
    list_->setEditable(false);
    list_->setContextMenuPolicy(Qt::NoContextMenu);
    list_->hide();
    list_->installEventFilter(this);

    // The table has already made the pressed cell current when this runs. If go() refuses the
    // move, the table's current cell is set back to row_ and col_ so the two agree.
    connect(table_, &QTableWidget::cellPressed, this, [this](int r, int c) {
        if (!go(r + fixedRows_, c)) table_->setCurrentCell(row_ - fixedRows_, col_);
    });
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { placeEditor(); });
    auto follow = [this](int) {
        if (editor_->isVisible() || list_->isVisible()) placeEditor();
    };
    connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, follow);
    connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int) {
        if (editor_->isVisible() || list_->isVisible()) placeEditor();
    });
    setRowsHeight(rowsHeight_);
    setHeadingRowHeight(headingRowHeight_);
    // Two rows counting the heading, so the table itself gets one. setCols() then creates the
    // columns_ entries, which most column accessors read with at() and which must exist before a
    // cell is entered.
    setRows(2);
    setCols(2);
}

// ------------------------------------------------------------------ shape

int FlexGrid::Rows() const { return table_->rowCount() + fixedRows_; }

void FlexGrid::setRows(int rows) {
    table_->setRowCount(qMax(0, rows - fixedRows_));
    // When no data row is left, row_ stays at fixedRows_, one past lastRow(): setRows(1) with a
    // heading gives row_ 1 and lastRow() 0. commitEditor() and placeEditor() test for this state
    // before they touch a cell.
    if (row_ > lastRow()) row_ = qMax(fixedRows_, lastRow());
}

int FlexGrid::Cols() const { return table_->columnCount(); }

void FlexGrid::setCols(int cols) {
    table_->setColumnCount(cols);
    // columns_ runs parallel to the table's columns and must keep the same length. Shrinking drops
    // the metadata of the columns cut off, growing adds entries with the defaults of Column.
    columns_.resize(size_t(qMax(0, cols)));
    if (redrawEnabled_) {
        for (Column& c : columns_) {
            c.visible = true;
            c.dataType = 8;
        }
    }
    for (int c = 0; c < cols; ++c) applyColumnWidth(c);
    if (col_ >= cols) col_ = qMax(0, cols - 1);
}

void FlexGrid::setFixedRows(int rows) {
    // There is at most one heading row, so 5 becomes 1. The table's own rows are not touched:
    // going from 1 to 0 lowers Rows() by one.
    fixedRows_ = qBound(0, rows, 1);
    table_->horizontalHeader()->setVisible(fixedRows_ == 1);
    if (fixedRows_ == 1) table_->horizontalHeader()->setFixedHeight(headingRowHeight_ / TwipsPerPixel);
    if (row_ < fixedRows_) row_ = fixedRows_;
}

// ------------------------------------------------------------------ cells

QTableWidgetItem* FlexGrid::item(int row, int col, bool create) const {
    // Outside the grid there is no item, whatever create says; readers take null as an empty cell
    // and setTextMatrix() then writes nothing.
    if (col < 0 || col >= Cols() || row < 0 || row >= Rows()) return nullptr;
    if (row < fixedRows_) {
        QTableWidgetItem* h = table_->horizontalHeaderItem(col);
        if (!h && create) {
            h = new QTableWidgetItem;
            table_->setHorizontalHeaderItem(col, h);
        }
        return h;
    }
    QTableWidgetItem* it = table_->item(row - fixedRows_, col);
    if (!it && create) {
        it = new QTableWidgetItem;
        // setColAlignment() reaches only items that exist, so an item made later takes the
        // column's alignment here.
        it->setTextAlignment(AlignmentOfCode(columns_[size_t(col)].alignment));
        table_->setItem(row - fixedRows_, col, it);
    }
    return it;
}

QString FlexGrid::TextMatrix(int row, int col) const {
    const QTableWidgetItem* it = item(row, col, false);
    // The state of a tick box is its value, not its text, and a box never written has no item yet
    // and reads "0".
    if (isCheckCell(row, col)) return it && it->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    return it ? it->text() : QString();
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text) {
    QTableWidgetItem* it = item(row, col, true);
    if (!it) return;
    if (!isCheckCell(row, col)) {
        it->setText(text);
        return;
    }
    // The box is toggled by the grid itself, never by the view.
    it->setFlags(it->flags() & ~Qt::ItemIsUserCheckable);
    it->setText(QString());
    it->setCheckState(TicksCheckBox(text) ? Qt::Checked : Qt::Unchecked);
}

// The heading row is left out, so the caption of a CheckBox column stays plain text. The column
// range is tested before ColStyle(), which throws on an index outside columns_.
bool FlexGrid::isCheckCell(int row, int col) const {
    return row >= fixedRows_ && col >= 0 && col < Cols() && ColStyle(col) == CheckBox;
}

void FlexGrid::toggleCheck() {
    setTextMatrix(row_, col_, TextMatrix(row_, col_) == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1"));
}

Value FlexGrid::ValueMatrix(int row, int col, int dataType) const { return FlexCellValue(TextMatrix(row, col), dataType); }

bool FlexGrid::LineIsEmpty(int row) const {
    for (int c = fixedCols_; c < Cols(); ++c) {
        const QString t = TextMatrix(row, c).trimmed();
        if (isCheckCell(row, c)) {
            if (t == QLatin1String("1")) return false;
            continue;
        }
        if (t.isEmpty()) continue;
        if (!IsFlexNumberType(ColDataType(c))) return false;
        try {
            // Number types other than 6 are all read as type 5, so "0,5" in a whole-number column
            // counts as content instead of being a mismatch. "0,00" reads as 0 and leaves the line
            // empty; a text that cannot be read counts as content.
            const Value v = FlexCellValue(t, ColDataType(c) == 6 ? 6 : 5);
            if (v.toDouble() != 0.0) return false;
        } catch (const std::exception&) {
            return false;
        }
    }
    return true;
}

void FlexGrid::SetValue(int row, int col, const QString& value) {
    setTextMatrix(row, col, value);
    // The editor must follow the cell: commitEditor() copies the editor's text back on the next
    // move and would overwrite the new value with the old one.
    if (row == row_ && col == col_) {
        editor_->setText(value);
        editor_->setAlignment(AlignmentOfCode(ColAlignment(col)));
        editor_->end(false);
    }
}

// ------------------------------------------------------------------ columns

QString FlexGrid::colname(int col) const { return col >= 0 && col < Cols() ? columns_[size_t(col)].name : QString(); }
void FlexGrid::setColname(int col, const QString& name) { columns_.at(size_t(col)).name = name; }

int FlexGrid::ColByName(const QString& name) const {
    for (int c = fixedCols_; c < Cols(); ++c)
        if (columns_[size_t(c)].name.compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

int FlexGrid::ColDataType(int col) const { return columns_.at(size_t(col)).dataType; }
void FlexGrid::setColDataType(int col, int type) { columns_.at(size_t(col)).dataType = type; }
int FlexGrid::ColStyle(int col) const { return columns_.at(size_t(col)).style; }
void FlexGrid::setColStyle(int col, int style) { columns_.at(size_t(col)).style = style; }
void FlexGrid::setColListItem(int col, const QStringList& items) { columns_.at(size_t(col)).items = items; }
QStringList FlexGrid::ColListItems(int col) const { return columns_.at(size_t(col)).items; }
bool FlexGrid::ColLocked(int col) const { return columns_.at(size_t(col)).locked; }

void FlexGrid::setColLocked(int col, bool locked) {
    columns_.at(size_t(col)).locked = locked;
    col_ = col;
}

bool FlexGrid::colVisible(int col) const { return columns_.at(size_t(col)).visible; }

void FlexGrid::setColVisible(int col, bool visible) {
    columns_.at(size_t(col)).visible = visible;
    applyColumnWidth(col);
}

// The width comes back in whole pixels: 1210 twips are shown as 80 pixels and read as 1200. A
// hidden column reads 0, while its set width stays in columns_.
int FlexGrid::ColWidth(int col) const { return table_->columnWidth(col) * TwipsPerPixel; }

void FlexGrid::setColWidth(int col, int twips) {
    columns_.at(size_t(col)).width = twips;
    table_->setColumnWidth(col, twips / TwipsPerPixel);
}

void FlexGrid::applyColumnWidth(int col) {
    const Column& c = columns_.at(size_t(col));
    table_->setColumnHidden(col, !c.visible);
    if (c.visible) table_->setColumnWidth(col, c.width / TwipsPerPixel);
}

int FlexGrid::ColAlignment(int col) const { return columns_.at(size_t(col)).alignment; }

void FlexGrid::setColAlignment(int col, int code) {
    columns_.at(size_t(col)).alignment = code;
    // Only the table's own rows are aligned here; the caption is a header item and keeps its
    // alignment.
    for (int r = 0; r < table_->rowCount(); ++r)
        if (QTableWidgetItem* it = table_->item(r, col)) it->setTextAlignment(AlignmentOfCode(code));
}

QString FlexGrid::colFormat(int col) const { return columns_.at(size_t(col)).format; }
void FlexGrid::setColFormat(int col, const QString& format) { columns_.at(size_t(col)).format = format; }

void FlexGrid::setColPosition(int col, int position) {
    if (col == position || col < 0 || position < 0 || col >= Cols() || position >= Cols()) return;
    QStringList texts;
    // removeColumn() destroys the items, so the texts are saved first, caption included. position
    // is the index the column ends at: moving 0 to 2 turns A B C D into B C A D.
    for (int r = 0; r < Rows(); ++r) texts << TextMatrix(r, col);
    const Column moved = columns_[size_t(col)];
    table_->removeColumn(col);
    columns_.erase(columns_.begin() + col);
    table_->insertColumn(position);
    columns_.insert(columns_.begin() + position, moved);
    // This has to follow the insertion into columns_: setTextMatrix() looks at the column's style,
    // and only then does a saved "1" become a ticked box again.
    for (int r = 0; r < Rows(); ++r) setTextMatrix(r, position, texts[r]);
    setColAlignment(position, moved.alignment);
    applyColumnWidth(position);
}

void FlexGrid::InsertCol(int index) {
    table_->insertColumn(index);
    // Inserted at the same index as in the table, to keep the two parallel; index must lie between
    // 0 and Cols().
    columns_.insert(columns_.begin() + index, Column{});
    applyColumnWidth(index);
}

// ------------------------------------------------------------------ rows

void FlexGrid::InsertRow(int index) {
    // An index past the end appends: with a heading and four data rows, InsertRow(5) inserts at
    // table row 4. The signal carries the index as it was passed, not the clamped one.
    table_->insertRow(qBound(0, index - fixedRows_, table_->rowCount()));
    emit AfterRowInsert(index);
}

void FlexGrid::DeleteRow(int index) {
    if (index < fixedRows_ || index > lastRow()) return;
    table_->removeRow(index - fixedRows_);
    if (row_ > lastRow()) row_ = qMax(fixedRows_, lastRow());
    // The row that moved up now stands under the same number. Recording it as already entered
    // keeps the next enterCell() from announcing a move the user did not make. The deleted row is
    // neither committed nor validated.
    enteredRow_ = row_;
    enteredCol_ = col_;
    placeEditor();
    emit AfterRowDelete(index);
}

// ------------------------------------------------------------------ look

void FlexGrid::setRowsHeight(int twips) {
    rowsHeight_ = twips;
    table_->verticalHeader()->setMinimumSectionSize(twips / TwipsPerPixel);
    table_->verticalHeader()->setDefaultSectionSize(twips / TwipsPerPixel);
    // The editors were sized for the old row height; they stay hidden until the next
    // placeEditor().
    hideEditors();
    setHeadingRowHeight(headingRowHeight_);
}

void FlexGrid::setHeadingRowHeight(int twips) {
    headingRowHeight_ = twips;
    if (fixedRows_ > 0) table_->horizontalHeader()->setFixedHeight(twips / TwipsPerPixel);
}

void FlexGrid::setGridFont(const QFont& font) {
    table_->setFont(font);
    editor_->setFont(font);
    list_->setFont(font);
}

void FlexGrid::setEnabled(bool on) {
    QWidget::setEnabled(on);
    if (!on) hideEditors();
}

void FlexGrid::resizeEvent(QResizeEvent*) {
    // No layout manages the table, so it is fitted to the widget by hand, and a shown editor is
    // then moved with its cell.
    table_->setGeometry(rect());
    followCell();
}

// The cell may have moved since the editor was placed over it while hidden
// (the table scrolled to it in its first, small size).
void FlexGrid::showEvent(QShowEvent*) { followCell(); }

// ------------------------------------------------------------------ current cell

bool FlexGrid::editable(int col) const {
    // Tells where Enter, End and Right from the text box may stop. go() does not ask it, so a
    // locked cell can still become current by a click or a plain step.
    return col >= fixedCols_ && col < Cols() && !columns_[size_t(col)].locked && columns_[size_t(col)].visible;
}

bool FlexGrid::isListColumn(int col) const { return ColStyle(col) == DropDownList; }

void FlexGrid::setRow(int row) { go(row, col_); }
void FlexGrid::setCol(int col) { go(row_, col); }

// Asks the same question as leaveCell() but records nothing, does not format the cell and asks
// even while redraw is off.
bool FlexGrid::ValidateCell() {
    bool cancel = false;
    emit ValidateCell(row_, col_, cancel);
    return cancel;
}

// Returns true when the host refused, so callers must stay on the cell. While redraw is off the
// host is not asked and the cell is not formatted.
bool FlexGrid::leaveCell() {
    if (!redrawEnabled_) return false;
    bool cancel = false;
    emit ValidateCell(row_, col_, cancel);
    lastValidationCancelled_ = cancel;
    leftRow_ = row_;
    leftCol_ = col_;
    // Formatting comes after the host's consent, so the host judges the text as typed. row_ and
    // col_ still name the cell being left, so SetValue() updates the editor as well and a later
    // commit keeps the formatted text.
    if (!cancel) ShowFormatted(*this, row_, col_);
    return cancel;
}

void FlexGrid::commitEditor() {
    // Nothing is written when neither editor is visible, which is how Esc drops typed text. Locked
    // cells keep their text, and tick boxes are changed only through their check state.
    if (row_ < fixedRows_ || row_ > lastRow() || ColLocked(col_) || isCheckCell(row_, col_)) return;
    if (editor_->isVisible()) setTextMatrix(row_, col_, editor_->text());
    else if (list_->isVisible()) setTextMatrix(row_, col_, list_->currentText());
}

void FlexGrid::Update() {
    commitEditor();
    table_->setFocus();
}

bool FlexGrid::go(int row, int col, bool validate) {
    if (row < fixedRows_ || row > lastRow() || col < 0 || col >= Cols()) return false;
    if (row != row_ || col != col_) {
        // The commit comes before the validation, so a host that reads TextMatrix() in its handler
        // sees what was just typed.
        commitEditor();
        // The host refused the cell being left: the user stays on it.
        if (validate && leaveCell()) {
            placeEditor();
            return false;
        }
        row_ = row;
        col_ = col;
    }
    // Also runs when the target is the current cell: there is no commit or validation then, but
    // the old value is taken again and the editor reloaded from the cell.
    enterCell();
    // Compared once more because a refused RowColChange puts row_ and col_ back in enterCell().
    return row_ == row && col_ == col;
}

void FlexGrid::enterCell() {
    // Taken before the signal, so the host finds the new cell's value in OldCellValue() while it
    // handles RowColChange.
    oldCellValue_ = TextMatrix(row_, col_);
    // The cell last entered is compared, not the one go() came from, because row_ and col_ are
    // also set elsewhere without a signal. At the first entry enteredRow_ is -1 and nothing is
    // announced.
    if (enteredRow_ >= 0 && (enteredRow_ != row_ || enteredCol_ != col_)) {
        bool cancel = false;
        emit RowColChange(enteredRow_, enteredCol_, row_, col_, cancel);
        if (cancel) {
            row_ = enteredRow_;
            col_ = enteredCol_;
            oldCellValue_ = TextMatrix(row_, col_);
        }
    }
    enteredRow_ = row_;
    enteredCol_ = col_;
    placeEditor();
}

void FlexGrid::hideEditors() {
    editor_->hide();
    list_->hide();
    editMode_ = false;
}

void FlexGrid::placeEditor() {
    editMode_ = false;
    if (!isEnabled() || row_ < fixedRows_ || row_ > lastRow() || col_ >= Cols() || !colVisible(col_)) {
        hideEditors();
        return;
    }
    const QModelIndex index = table_->model()->index(row_ - fixedRows_, col_);
    if (table_->currentIndex() != index) {
        // The table only follows row_ and col_ here, so its own signals are held back during the
        // change.
        QSignalBlocker block(table_);
        table_->setCurrentIndex(index);
    }
    // During MoveTo() scrolling is put off; the placeEditor() call at its end does it once, for
    // the final cell.
    if (!moving_) table_->scrollTo(index);
    const QRect cell = editorRect();
    const bool locked = ColLocked(col_);
    const QString text = TextMatrix(row_, col_);
    if (isCheckCell(row_, col_)) {
        // The box is edited in place: the keys reach the grid.
        hideEditors();
        table_->setFocus();
        return;
    }
    if (isListColumn(col_)) {
        // A row can be lower than a combo box needs, 255 twips being 17 pixels, so the list may
        // reach below its cell.
        list_->setGeometry(cell.x(), cell.y(), cell.width(), qMax(cell.height(), list_->sizeHint().height()));
        list_->clear();
        list_->addItems(ColListItems(col_));
        // A combo box selects its first item when an empty one is filled; without this reset that
        // item would pass for the cell's value when nothing matches.
        list_->setCurrentIndex(-1);
        for (int i = 0; i < list_->count(); ++i)
            if (list_->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
                list_->setCurrentIndex(i);
                break;
            }
        list_->setEnabled(!locked);
        editor_->hide();
        editor_->setEnabled(false);
        list_->show();
        list_->raise();
        list_->setFocus();
    } else {
        editor_->setEnabled(true);
        editor_->setGeometry(cell);
        editor_->setText(text);
        editor_->setAlignment(AlignmentOfCode(ColAlignment(col_)));
        // Read-only instead of disabled, so a locked cell still takes the focus and its keys still
        // move through the grid.
        editor_->setReadOnly(locked);
        editor_->setBackgroundRole(locked ? QPalette::Button : QPalette::Base);
        editor_->setAutoFillBackground(true);
        // With everything selected, the first character typed replaces the old text.
        if (!locked) editor_->selectAll();
        list_->hide();
        editor_->show();
        editor_->raise();
        editor_->setFocus();
    }
}

QRect FlexGrid::editorRect() const {
    QRect cell = table_->visualRect(table_->model()->index(row_ - fixedRows_, col_));
    // Leaves the cell's left and top edge free: an 80 by 17 cell gives a 77 by 16 editor, 3 pixels
    // in and 1 down. A cell too small for the inset is used whole.
    const int dx = cell.width() > 3 ? 3 : 0, dy = cell.height() > 1 ? 1 : 0;
    return cell.adjusted(dx, dy, 0, 0);
}

void FlexGrid::followCell() {
    // isHidden() is used instead of isVisible() because an editor placed before the window is
    // shown is not visible yet, though not hidden either. Only the geometry changes, so text being
    // typed survives a resize.
    if (editor_->isHidden() && list_->isHidden()) return;
    table_->scrollTo(table_->model()->index(row_ - fixedRows_, col_));
    const QRect cell = editorRect();
    if (!list_->isHidden())
        list_->setGeometry(cell.x(), cell.y(), cell.width(), qMax(cell.height(), list_->sizeHint().height()));
    else
        editor_->setGeometry(cell);
}

void FlexGrid::Refresh() {
    table_->viewport()->update();
    enterCell();
}

void FlexGrid::Clear() {
    for (int r = fixedRows_; r < Rows(); ++r)
        for (int c = fixedCols_; c < Cols(); ++c)
            if (QTableWidgetItem* it = item(r, c, false)) it->setText(QString());
    editor_->clear();
    // The position is set without go(), so the editor is not committed into a cleared cell and no
    // validation is asked; enterCell() can still raise RowColChange. A grid without a data cell
    // keeps its position.
    if (Rows() > fixedRows_ && Cols() > fixedCols_) {
        row_ = fixedRows_;
        col_ = fixedCols_;
        enterCell();
    }
}

// Looks right of the current cell first, skipping locked and hidden columns: from column 1 with
// column 2 locked it goes to 3. Past the last one it wraps to the first editable column of the
// next row, adding a row at the end if AllowAddNew is set and staying put otherwise.
void FlexGrid::nextEditableCell() {
    for (int c = col_ + 1; c < Cols(); ++c)
        if (editable(c)) {
            go(row_, c);
            return;
        }
    // End of the row: the cell is left here, once.
    commitEditor();
    if (leaveCell()) {
        placeEditor();
        return;
    }
    if (row_ == lastRow()) {
        if (!allowAddNew_) {
            placeEditor();
            return;
        }
        InsertRow(Rows());
    }
    int c = 0;
    while (c < Cols() && !editable(c)) ++c;
    // The host has already accepted the cell above, so validation is switched off here; otherwise
    // it would be asked twice for one move.
    go(row_ + 1, c < Cols() ? c : 0, false);
}

void FlexGrid::MoveTo(int row, int col) {
    moving_ = true;
    if (row == -1 && col == -1) nextEditableCell();
    else if (row == -1) go(row_, col);
    else if (col == -1) go(row, col_);
    else go(row, col);
    moving_ = false;
    placeEditor();
}

// ------------------------------------------------------------------ keys and mouse

bool FlexGrid::handleEditorKey(QKeyEvent* event, bool fromList) {
    const int key = SystemKeyCode(event->key());
    const int shift = SystemShiftState(event->modifiers());
    const bool locked = ColLocked(col_);
    const bool arrow = key >= KcLeft && key <= KcDown;

    // The shift state must be Alt alone. The combination is consumed even when adding or deleting
    // is not allowed, so it never reaches the editor.
    if (shift == ShiftAlt && (key == KcInsert || key == KcDelete)) {
        if (key == KcInsert && allowAddNew_) {
            // The new row is inserted above and takes the current row's number, so row_ now names
            // the blank row and the editor is reloaded from it.
            InsertRow(row_);
            editor_->clear();
            placeEditor();
        } else if (key == KcDelete && allowDelete_) {
            DeleteRow(row_);
        }
        return true;
    }
    switch (key) {
    case KcEsc:
        // The cell still holds its earlier text, as typing changes only the editor; hiding the
        // editor without a commit discards what was typed. The focus goes to the table, whose next
        // typed character opens the editor again.
        hideEditors();
        table_->setFocus();
        return true;
    case KcTab: return true;
    case KcEnter: {
        editMode_ = false;
        commitEditor();
        nextEditableCell();
        // locked was read before the move, so it speaks of the column Enter was pressed in. The
        // signal carries 0 for lack of a character, and the host's answer is not looked at.
        if (!locked) {
            int none = 0;
            emit KeyPress(none);
        }
        return true;
    }
    case KcF2:
        if (!locked) {
            // In edit mode arrows, Home and End are left to the editor to move its caret. The mode
            // lasts until Enter or until an editor is placed or hidden.
            editMode_ = true;
            if (!fromList) editor_->end(false);
        }
        return true;
    default: break;
    }
    if (!editMode_ && !fromList && (key == KcHome || key == KcEnd)) {
        // Home goes to column 0 even when it is locked, while End takes the last editable column
        // right of the current one and stays put if there is none.
        if (key == KcHome) go(row_, 0);
        else
            for (int c = Cols() - 1; c > col_; --c)
                if (editable(c)) {
                    go(row_, c);
                    break;
                }
        return true;
    }
    if (arrow && !editMode_) {
        // Outside edit mode arrows change the cell even from the list, where Up and Down would
        // otherwise pick another item. Right skips to the next editable cell from the text box but
        // moves a single column from the list.
        commitEditor();
        if (key == KcLeft) go(row_, qMax(0, col_ - 1));
        else if (key == KcRight) {
            if (fromList) go(row_, qMin(Cols() - 1, col_ + 1));
            else if (col_ < Cols() - 1) nextEditableCell();
        } else if (key == KcUp && row_ - 1 >= fixedRows_) go(row_ - 1, col_);
        else if (key == KcDown && row_ + 1 <= lastRow()) go(row_ + 1, col_);
        if (!locked) {
            int none = 0;
            emit KeyDown(none, shift);
        }
        return true;
    }
    // Swallows whatever would change the text and lets other keys, such as a lone modifier, pass.
    if (locked) return !event->text().isEmpty() || key == KcDelete;
    // The host gets a copy of the key code; only a 0 written to it has an effect.
    int code = key;
    emit KeyDown(code, shift);
    if (code == 0) return true;
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint()) {
        int ascii = typed.at(0).unicode();
        emit KeyPress(ascii);
        if (ascii == 0) return true;
        // The host may swap the character: if it turns "." (46) into "," (44), the comma is
        // inserted here and the original key press stops. In a list a swapped character is
        // ignored.
        if (ascii != typed.at(0).unicode() && !fromList) {
            editor_->insert(QString(QChar(ascii)));
            return true;
        }
    }
    return false;
}

// Serves the keys while the table has the focus, that is on a tick box or after Esc. Unlike in the
// text box, Right moves to the adjacent column even if it is locked.
bool FlexGrid::handleGridKey(QKeyEvent* event) {
    const int key = SystemKeyCode(event->key());
    const int shift = SystemShiftState(event->modifiers());
    if (key == KcTab) return true;
    if (shift == ShiftAlt && (key == KcInsert || key == KcDelete)) return handleEditorKey(event, false);
    switch (key) {
    case KcLeft: go(row_, qMax(0, col_ - 1)); return true;
    case KcRight: go(row_, qMin(Cols() - 1, col_ + 1)); return true;
    case KcUp: go(qMax(fixedRows_, row_ - 1), col_); return true;
    case KcDown: go(qMin(lastRow(), row_ + 1), col_); return true;
    case KcF2: placeEditor(); return true;
    case KcEnter: nextEditableCell(); return true;
    default: break;
    }
    if (event->text().isEmpty()) return false;
    if (ColLocked(col_)) return true;
    if (isCheckCell(row_, col_)) {
        int code = key;
        emit KeyDown(code, shift);
        if (code != 0 && event->key() == Qt::Key_Space) toggleCheck();
        return true;
    }
    // The character typed has to open the editor and also land in it. placeEditor() selects the
    // old text, and the copied event passes through eventFilter() to handleEditorKey(), so the
    // host gets its key signals as for any other key.
    placeEditor();
    QWidget* target = isListColumn(col_) ? static_cast<QWidget*>(list_) : editor_;
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
    QApplication::sendEvent(target, &copy);
    return true;
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == editor_) return handleEditorKey(key, false);
        if (watched == list_) return handleEditorKey(key, true);
        if (watched == table_) return handleGridKey(key);
    }
    if (type == QEvent::ShortcutOverride && (watched == editor_ || watched == list_)) {
        // An Alt+letter is the window's button: the cell is committed as it is left, then the button acts.
        if (IsButtonAccelerator(static_cast<QKeyEvent*>(event))) return false;
        event->accept();  // keys like Home, End and Alt+Insert reach the editor, not a shortcut
        return false;
    }
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The position is relative to the widget that got the event, so a click in the editor is
        // reported from the editor's corner, not the grid's. It is sent in twips: 10 pixels become
        // 150.
        const QPoint at = mouse->position().toPoint();
        const int button = mouse->button() == Qt::LeftButton ? 1 : mouse->button() == Qt::RightButton ? 2 : 4;
        const int shift = SystemShiftState(mouse->modifiers());
        if (type == QEvent::MouseButtonPress) emit MouseDown(button, shift, at.x() * TwipsPerPixel, at.y() * TwipsPerPixel);
        else emit MouseUp(button, shift, at.x() * TwipsPerPixel, at.y() * TwipsPerPixel);
        if (watched == editor_ && mouse->button() == Qt::RightButton) return true;
        // A click on the current tick box, once the press made it current, toggles it.
        if (watched == table_->viewport() && type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) {
            const QModelIndex index = table_->indexAt(at);
            if (index.isValid() && index.row() + fixedRows_ == row_ && index.column() == col_ &&
                isCheckCell(row_, col_) && !ColLocked(col_))
                toggleCheck();
        }
    }
    if (type == QEvent::FocusOut && (watched == editor_ || watched == list_)) {
        // The new focus widget is already set at this point. Null means that no widget of the
        // application has the focus, and a widget inside the grid means a mere change of editor;
        // in neither case is the cell being left.
        QWidget* now = QApplication::focusWidget();
        if (now && !isAncestorOf(now)) {
            commitEditor();
            leaveCell();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace velmarp
