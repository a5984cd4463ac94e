/*
 * Shows a recordset in a grid, lets the user find a row by typing, and keeps the chosen row's
 * fields for the caller. The caller fills the public fields and then calls ShowList, which
 * restores the saved place, fills and sorts the grid and runs the window modally; accept() copies
 * the chosen row into result_, where GetData finds it after closing. Changes of search column go
 * through setSearchColumn, which keeps the search column, sort state, header arrow and label in
 * agreement. Changes to the search box text reach runSearch through its signal, so code that must
 * not search blocks that signal. Sizes are stored in twips and converted to pixels for the
 * widgets.
 */
#include "lists/frmList2.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "dialogs/GradientBand.h"
#include "dialogs/ModalRunner.h"
#include "dialogs/SessionServices.h"
#include "forms/FormKeys.h"
#include "grid/DataGrid.h"
#include "grid/GridFilter.h"
#include "grid/GridHelpers.h"
#include "lists/ListCaptions.h"

namespace velmarp {

// One flag for all instances; Lista sets and clears it, this class does not touch it.
bool frmList2::Busy = false;

namespace {

const QString LayoutKey = QStringLiteral("Layout");
// The name lets filterOn replace its own filter without touching filters added under other names.
const QString SearchFilter = QStringLiteral("ricerca");
// The same three numbers stand in the grid's style sheet in the constructor; change both together.
const QColor SelectionColour(147, 173, 188);
constexpr int DefaultWidth = 9600, DefaultHeight = 6800;  // twips
constexpr int BannerHeight = 915;

// The division drops the remainder, so a size saved from pixels comes back exact, while one given
// in twips may lose a fraction of a pixel.
int Px(int twips) { return twips / TwipsPerPixel; }

// " 120 " gives 120; "" and "12.5" give nothing, so a missing or damaged setting leaves the
// caller's default standing.
std::optional<int> WholeNumber(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Must agree with the column's type: as text, 10 would sort before 9, and positionOn relies on the
// order of the values.
SortCompare CompareOf(int valueType) {
    if (IsGridNumberType(valueType) || valueType == GridType::Boolean) return SortCompare::Number;
    if (valueType == GridType::Date) return SortCompare::Date;
    return SortCompare::Text;
}

// The typed text as a value of the column's type (the text itself when it does not read).
Value TypedValue(const QString& text, int valueType) {
    if (auto v = FilterValueFromText(text, valueType)) return *v;
    return Value(text);
}

}  // namespace

frmList2::frmList2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      banner_(new GradientBand(this)),
      icon_(new QLabel(banner_)),
      legend_(new QLabel(banner_)),
      grid_(new DataGrid(this)),
      searchLabel_(new QLabel(this)),
      searchBox_(new QLineEdit(this)),
      resetLink_(new QLabel(this)),
      ok_(new QPushButton(QStringLiteral("&OK"), this)),
      cancel_(new QPushButton(QStringLiteral("&Annulla"), this)) {
    icon_->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    legend_->setText(QStringLiteral("Selezionare un valore dalla lista e premere OK. Per cercare un valore cliccare "
                                    "sull'intestazione della relativa colonna e successivamente digitare le iniziali "
                                    "del valore ricercato."));
    legend_->setWordWrap(true);
    legend_->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    QFont bold = searchLabel_->font();
    bold.setBold(true);
    searchLabel_->setFont(bold);
    searchBox_->setToolTip(QStringLiteral("Per cancellare un criterio di ordinamento e ricerca premere F10 su questo "
                                          "campo e chiudere la lista"));
    resetLink_->setText(QStringLiteral("<a href=\"reset\" style=\"color: blue;\">Ripristina ordinamento predefinito</a>"));
    // Reachable by mouse only, so the link never takes the keyboard focus away from the widgets
    // whose keys are watched below.
    resetLink_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    ok_->setDefault(true);

    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setStyleSheet(QStringLiteral("QTableView { selection-background-color: rgb(147, 173, 188); }"));
    QPalette palette = grid_->palette();
    // The inactive group is set too, so the chosen row keeps its colour while another window is in
    // front.
    for (auto group : {QPalette::Active, QPalette::Inactive}) palette.setColor(group, QPalette::Highlight, SelectionColour);
    grid_->setPalette(palette);

    connect(ok_, &QPushButton::clicked, this, &frmList2::accept);
    connect(cancel_, &QPushButton::clicked, this, &frmList2::reject);
    connect(resetLink_, &QLabel::linkActivated, this, [this] { restoreDefaultOrder(); });
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { accept(); });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { headingClicked(c); });
    // Widths set while the window is being prepared are not a change of layout; active_ turns true
    // only in showEvent.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (active_) layoutChanged_ = true;
    });
    connect(searchBox_, &QLineEdit::textChanged, this, [this] { runSearch(); });

    // The keys of each of these widgets pass through handleKey first, so typing searches the list
    // wherever the focus is. The viewport is watched besides the grid itself.
    for (QWidget* w : {static_cast<QWidget*>(grid_), grid_->viewport(), static_cast<QWidget*>(searchBox_),
                       static_cast<QWidget*>(ok_), static_cast<QWidget*>(cancel_)})
        w->installEventFilter(this);
    resize(Px(DefaultWidth), Px(DefaultHeight));
}

frmList2::~frmList2() = default;

QString frmList2::caption() const { return windowTitle(); }

// Prepares the window in a fixed order (place, title, saved search column, grid, sort, current
// value), then blocks until it closes. True only after OK. A failure while preparing gives a beep,
// and the window still opens with whatever was loaded.
bool frmList2::ShowList() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        int width = DefaultWidth, height = DefaultHeight;
        std::optional<int> left, top;
        if (auto w = WholeNumber(SessionSetting(LayoutKey, QStringLiteral("ListWidth")))) width = *w;
        if (auto h = WholeNumber(SessionSetting(LayoutKey, QStringLiteral("ListHeight")))) height = *h;
        left = WholeNumber(SessionSetting(LayoutKey, QStringLiteral("ListLeft")));
        top = WholeNumber(SessionSetting(LayoutKey, QStringLiteral("ListTop")));
        // A saved size is held to at least 100 pixels each way and then to the screen's free area,
        // in case it was saved on a larger screen.
        resize(std::max(Px(width), 100), std::max(Px(height), 100));
        if (const QScreen* screen = this->screen())
            resize(size().boundedTo(screen->availableGeometry().size()));
        // Without both coordinates no move is made, WA_Moved stays unset, and the placing is left
        // to Qt.
        if (left && top) move(Px(*left), Px(*top));

        OKSelected = false;
        result_.clear();
        // Blocked because clearing would start a search in a grid not yet filled.
        searchBox_->blockSignals(true);
        searchBox_->clear();
        searchBox_->blockSignals(false);
        searchBox_->setReadOnly(false);
        rememberedOrder_ = 0;

        // Set before any per-list setting is read: caption() is part of the settings key here, in
        // applySavedWidths and in saveSettings.
        setWindowTitle(Title.isEmpty() ? QStringLiteral("Lista di ricerca") : Title);
        if (!Title.isEmpty()) {
            const QString browse = LayoutKey + QLatin1Char('\\') + caption() + QStringLiteral("\\Browse");
            const QString savedKey = SessionSetting(browse, QStringLiteral("BrowseFieldKey"));
            // The column last searched by the user takes precedence over the one the caller asked
            // for.
            if (!savedKey.isEmpty()) BrowseField = savedKey;
            rememberedOrder_ = WholeNumber(SessionSetting(browse, QStringLiteral("BrowseFieldSort"))).value_or(0);
        }

        // Measured with the fonts and style the window shows.
        ensurePolished();
        fillGrid();
        BrowseField = BrowseField.toLower();
        const int browseColumn = BrowseField.isEmpty() ? -1 : grid_->columnPosition(BrowseField);
        // A remembered order of 2 sorts descending, 0 and 1 ascending. Sorting comes before the
        // text is set, as the search relies on the order of the rows.
        if (grid_->displayRowCount() > 0 && browseColumn >= 0) setSearchColumn(browseColumn, SearchMode::Sort, rememberedOrder_);
        else updateSearchLabel();
        // Setting the text fires runSearch, which moves to the row of the value the field holds
        // now.
        searchBox_->setText(CurrentValue.isBlank() ? QString() : CurrentValue.toText());
    } catch (const std::exception&) {
        QApplication::beep();
    }
    QApplication::restoreOverrideCursor();

    // The window stays whole on the screen.
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is one short of left plus width, hence the + 1: on an area from 0 to
        // 1919, a window 640 wide gets an x between 0 and 1280.
        if (testAttribute(Qt::WA_Moved))
            move(std::clamp(x(), area.left(), area.right() + 1 - width()),
                 std::clamp(y(), area.top(), area.bottom() + 1 - height()));
    }
    RunModal(*this);
    return OKSelected;
}

// The order matters: binding comes before columns are looked up by name, and headings and formats
// are in place before applySavedWidths measures them.
void frmList2::fillGrid() {
    InitSGrid(*grid_);
    if (RecordSource.isOpen()) BindGrid(*grid_, RecordSource);
    // A name the list does not hold gives a negative position and is passed over; the captions
    // below follow the same rule.
    for (const auto& [field, format] : ColumnFormats)
        if (const int c = grid_->columnPosition(field); c >= 0) grid_->columnAt(c).format = format;
    // Every column first gets a heading made from its name, which the caller's captions then
    // replace where they exist.
    for (int c = 0; c < grid_->columnCount(); ++c) grid_->columnAt(c).caption = NameInWords(grid_->columnAt(c).dbField);
    for (const auto& [field, caption] : ColumnCaptions)
        if (const int c = grid_->columnPosition(field); c >= 0) grid_->columnAt(c).caption = caption;
    applySavedWidths();
    // With the first row current from the start, OK pressed at once returns that row.
    if (grid_->displayRowCount() > 0) grid_->setCurrentCell(0, 0);
}

// Splits the columns in two: those with a saved width above zero keep it, the other visible ones
// go to fitColumns.
void frmList2::applySavedWidths() {
    const QString key = LayoutKey + QLatin1Char('\\') + caption();
    std::vector<bool> saved(size_t(grid_->columnCount()), false);
    for (int c = 0; c < grid_->columnCount(); ++c) {
        GridColumn& column = grid_->columnAt(c);
        if (auto width = WholeNumber(SessionSetting(key, column.dbField)); width && *width > 0) {
            column.width = *width;
            saved[size_t(c)] = true;
        }
    }
    // Puts the saved widths into the view, where fitColumns reads them back as the room already
    // taken.
    grid_->applyColumnLayout();
    std::vector<int> fitted;
    for (int c = 0; c < grid_->columnCount(); ++c)
        if (!saved[size_t(c)] && !grid_->isColumnHidden(c)) fitted.push_back(c);
    fitColumns(fitted);
}

// The width the window takes beyond the grid's columns: margins, frame and, when the rows do not all fit, the scroll bar.
int frmList2::gridChrome() const {
    // An estimate from the default row height. It compares against the grid's present height, so
    // layOut must have run before.
    const int rowsHeight = grid_->displayRowCount() * grid_->verticalHeader()->defaultSectionSize() +
                           grid_->horizontalHeader()->height() + 2 * grid_->frameWidth();
    const int scrollBar =
        rowsHeight > grid_->height() ? grid_->QTableView::style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_) : 0;
    // The 60 twips are the side margins layOut leaves around the grid; keep the two in step.
    return Px(60) + 2 * grid_->frameWidth() + scrollBar;
}

// The columns the user never sized fit their heading and values. A window
// about to open widens to show every column whole, as far as the screen
// allows; then the columns share out the room left, or give up room, the
// widest first, when there is not enough.
void frmList2::fitColumns(const std::vector<int>& fitted) {
    if (fitted.empty()) return;
    // Qt holds back the resize event of a hidden window until it shows, so the grid's size is
    // brought up to date by hand, here and after the resize below.
    layOut();
    // others is the room taken by columns with a saved width, wanted the room the fitted ones
    // would like; both are in pixels.
    int others = 0, wanted = 0;
    for (int c = 0; c < grid_->columnCount(); ++c)
        if (!grid_->isColumnHidden(c) && std::find(fitted.begin(), fitted.end(), c) == fitted.end())
            others += grid_->columnWidth(c);
    // A heading keeps room for the sort arrow it shows once its column is sorted.
    QHeaderView* header = grid_->horizontalHeader();
    const bool arrowShown = header->isSortIndicatorShown();
    header->setSortIndicatorShown(true);
    for (int c : fitted) {
        grid_->resizeColumnToContents(c);
        wanted += grid_->columnWidth(c);
    }
    header->setSortIndicatorShown(arrowShown);
    // Once the window is open its size belongs to the user, and a refill only shares out the
    // columns again.
    if (!active_) {
        const QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
        const int frame = frameGeometry().width() - width();
        const int most = screen ? screen->availableGeometry().width() - frame : width();
        const int needed = others + wanted + gridChrome();
        if (needed > width()) {
            // It only ever widens: at 640 wide with 900 needed and 800 possible it becomes 800,
            // and it is never made narrower than it is.
            resize(std::max(std::min(needed, most), width()), height());
            layOut();
        }
    }
    // Each fitted column counts for at least 20 pixels, even when the saved widths already fill
    // the window; the grid then scrolls sideways.
    const int room = std::max(width() - gridChrome() - others, int(fitted.size()) * 20);
    if (wanted < room) {
        // The room left goes to the columns by their widths.
        int given = 0;
        for (size_t i = 0; i < fitted.size(); ++i) {
            const int c = fitted[i];
            // The last column takes the remainder, so rounding leaves no gap. With a room of 500
            // and widths 100 and 200, 200 are left over: the first gets 200 * 100 / 300 = 66, the
            // last 134. The product is taken in 64 bits so that it cannot overflow.
            const int extra = i + 1 == fitted.size() ? room - wanted - given
                                                     : int(qint64(room - wanted) * grid_->columnWidth(c) / wanted);
            given += extra;
            grid_->setColumnWidth(c, grid_->columnWidth(c) + extra);
        }
        keepWidths(fitted);
        return;
    }
    // Too wide: the widest columns are cut to one width, the narrow ones stay whole.
    std::vector<int> widths;
    for (int c : fitted) widths.push_back(grid_->columnWidth(c));
    std::sort(widths.begin(), widths.end());
    // Going up the sorted widths, before is the room used by columns kept whole and left the
    // number still to place. Widths 50, 200 and 300 in a room of 350: 50 * 3 fits, so 50 stays
    // whole; 50 + 200 * 2 does not, so the cap is (350 - 50) / 2 = 150. The last step at the
    // latest meets the test, since the widths together are no less than the room.
    int cap = widths.back(), before = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        const int left = int(widths.size() - i);
        if (before + widths[i] * left >= room) {
            cap = (room - before) / left;
            break;
        }
        before += widths[i];
    }
    for (int c : fitted) grid_->setColumnWidth(c, std::min(grid_->columnWidth(c), cap));
    keepWidths(fitted);
}

// The widths given stay when the grid lays its columns out again (a sort, a filter).
void frmList2::keepWidths(const std::vector<int>& columns) {
    // Takes visible columns only, as both callers pass; a hidden one measures 0 and would lose its
    // width.
    for (int c : columns) grid_->columnAt(c).width = grid_->columnWidth(c) * TwipsPerPixel;
}

// Looks a value up by field name, ignoring case, or by a number counted from 1. Numbers follow the
// order of the grid's columns, not that of FieldsName: with columns A, B and FieldsName "B,A", 1
// is A. An unknown name, a number out of range or another kind of index gives an empty value.
Value frmList2::GetData(const Value& index) const {
    if (index.kind() == Value::Kind::Text) {
        for (const auto& [name, value] : result_)
            if (name.compare(index.toText(), Qt::CaseInsensitive) == 0) return value;
        return {};
    }
    if (index.isNumber()) {
        const int64_t at = index.toInt();
        if (at >= 1 && at <= int64_t(result_.size())) return result_[size_t(at - 1)].second;
    }
    return {};
}

// Sort orders the rows itself; Pick only records an order the caller has already applied; Reset,
// or a position outside the grid, clears the search and sort state but leaves the rows where they
// are.
void frmList2::setSearchColumn(int position, SearchMode mode, int order) {
    if (mode == SearchMode::Reset || position < 0 || position >= grid_->columnCount()) {
        // Kept silent because the old search column is still set; the runSearch at the end sees
        // the empty text and lifts the filter.
        searchBox_->blockSignals(true);
        searchBox_->clear();
        searchBox_->blockSignals(false);
        BrowseField.clear();
        searchColumn_ = sortedColumn_ = -1;
        sortOrder_ = 0;
        for (int c = 0; c < grid_->columnCount(); ++c) grid_->columnAt(c).sortMark = 0;
        grid_->horizontalHeader()->setSortIndicatorShown(false);
    } else {
        GridColumn& column = grid_->columnAt(position);
        if (mode == SearchMode::Sort) {
            int direction = order == 2 ? 2 : 1;
            // Sorting the column already sorted turns its order round and ignores the order passed
            // in; another column starts with an empty search text.
            if (position == sortedColumn_) direction = sortOrder_ == 1 ? 2 : 1;
            else searchBox_->setText(QString());
            grid_->sortByColumn(column.key, SortDirection(direction), CompareOf(column.valueType));
            sortedColumn_ = position;
            sortOrder_ = direction;
        } else {
            // A second click on the same heading keeps the typed text, which the final runSearch
            // looks up again in the new order.
            if (position != searchColumn_) searchBox_->setText(QString());
            sortedColumn_ = position;
            sortOrder_ = order != 0 ? order : column.sortMark;
        }
        searchColumn_ = position;
        // saveSettings stores this key, so the choice of column outlasts the window.
        BrowseField = column.key;
        grid_->horizontalHeader()->setSortIndicatorShown(sortOrder_ != 0);
        grid_->horizontalHeader()->setSortIndicator(position, sortOrder_ == 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    updateSearchLabel();
    // Back to the top row first; runSearch then moves on if there is text to look for.
    if (grid_->displayRowCount() > 0) grid_->setCurrentCell(0, std::max(searchColumn_, 0));
    runSearch();
}

// The first click on a heading sorts ascending, the next descending, the next ascending again. The
// sort is done here, so setSearchColumn is called with Pick; with Sort it would turn the order
// round once more.
void frmList2::headingClicked(int position) {
    if (position < 0 || position >= grid_->columnCount()) return;
    const GridColumn& column = grid_->columnAt(position);
    const int direction = position == sortedColumn_ && sortOrder_ == 1 ? 2 : 1;
    grid_->sortByColumn(column.key, SortDirection(direction), CompareOf(column.valueType));
    setSearchColumn(position, SearchMode::Pick, direction);
    rememberedOrder_ = direction;
}

// Reset alone does not move the rows back, so the grid is filled again from the first record.
// BrowseField is now empty and is saved so on closing, which lets the caller's own column apply
// the next time.
void frmList2::restoreDefaultOrder() {
    setSearchColumn(-1, SearchMode::Reset);
    rememberedOrder_ = 0;
    if (RecordSource.isOpen()) RecordSource.moveFirst();
    fillGrid();
}

void frmList2::updateSearchLabel() {
    searchLabel_->setText(BrowseField.isEmpty() ? QStringLiteral("Ricerca per {selezionare una colonna}")
                                                : QStringLiteral("Ricerca per [") + BrowseField + QLatin1Char(']'));
    // The search box starts where the label ends, so the label takes its new width before layOut
    // runs.
    searchLabel_->adjustSize();
    layOut();
}

// Text with a leading "%" filters and other text moves the current row: "%ros" keeps the rows that
// contain "ros", "ros" goes to the first value at or after it.
void frmList2::runSearch() {
    const QString text = searchBox_->text();
    if (grid_->displayRowCount() == 0 || searchColumn_ < 0 || text.isEmpty()) {
        // Filters are reapplied only if there are some, since filterOn also moves the current row
        // to the top.
        if (text.isEmpty() && grid_->filters().size() > 0) filterOn(QString());
        return;
    }
    if (text.startsWith(QLatin1Char('%'))) filterOn(text.mid(1));
    else positionOn(text);
}

// Goes to the smallest value not below the typed one. A descending list is walked from the bottom
// to get the same answer: typing 15 finds 20 both in 10, 20, 30 and in 30, 20, 10. If no value
// qualifies, the current row stays.
void frmList2::positionOn(const QString& text) {
    const GridColumn& column = grid_->columnAt(searchColumn_);
    GridFilter atOrAfter;
    atOrAfter.op = FilterOp::GreaterEqual;
    atOrAfter.first = TypedValue(text, column.valueType);
    const int rows = grid_->displayRowCount();
    const bool descending = searchColumn_ == sortedColumn_ && sortOrder_ == 2;
    for (int i = 0; i < rows; ++i) {
        const int row = descending ? rows - 1 - i : i;
        // Rows hidden by a filter are still counted as display rows and have to be skipped.
        if (grid_->isRowHidden(row)) continue;
        if (FilterAccepts(atOrAfter, GridValue(*grid_, row, searchColumn_), column.valueType)) {
            grid_->setCurrentCell(row, searchColumn_);
            grid_->scrollTo(grid_->model()->index(row, searchColumn_));
            return;
        }
    }
}

// Replaces the previous search filter; with an empty text it only removes it. Numbers must be
// equal, other types need only contain the text, so "%12" finds 12 but not 112 in a number column.
void frmList2::filterOn(const QString& text) {
    grid_->removeFilter(SearchFilter);
    if (!text.isEmpty() && searchColumn_ >= 0) {
        const GridColumn& column = grid_->columnAt(searchColumn_);
        GridFilter f;
        f.name = SearchFilter;
        f.columnKey = column.key;
        const bool numeric = IsGridNumberType(column.valueType);
        f.op = numeric ? FilterOp::Equal : FilterOp::Contains;
        f.first = numeric ? TypedValue(text, column.valueType) : Value(text);
        grid_->addFilter(f);
    }
    grid_->applyFilters();
    // The current row may just have been hidden, and accept() reads the current row, so the first
    // visible one takes its place.
    for (int r = 0; r < grid_->displayRowCount(); ++r)
        if (!grid_->isRowHidden(r)) {
            grid_->setCurrentCell(r, std::max(searchColumn_, 0));
            break;
        }
}

// Copies the wanted values while the grid still stands on the row, so GetData does not depend on
// the grid later. Without a current row the names are kept with empty values.
void frmList2::accept() {
    OKSelected = true;
    result_.clear();
    // Commas at both ends make a name match whole: in ",codice,descr," the column "cod" is not
    // found.
    const QString wanted = QLatin1Char(',') + FieldsName.toLower().remove(QLatin1Char(' ')) + QLatin1Char(',');
    const int row = grid_->currentRowIndex();
    for (int c = 0; c < grid_->columnCount(); ++c) {
        const GridColumn& column = grid_->columnAt(c);
        if (!wanted.contains(QLatin1Char(',') + column.dbField.toLower() + QLatin1Char(','))) continue;
        result_.emplace_back(column.dbField, row >= 0 ? GridValue(*grid_, row, c) : Value());
    }
    QDialog::accept();
}

// OK and cancel both end here, so the settings are saved either way, before the window closes.
void frmList2::done(int result) {
    saveSettings();
    QDialog::done(result);
}

// Widths, place and size are written only if a column or the window was resized while open; the
// search column and its order are written at each closing.
void frmList2::saveSettings() {
    const QString key = LayoutKey + QLatin1Char('\\') + caption();
    if (layoutChanged_) {
        for (int c = 0; c < grid_->columnCount(); ++c) {
            const GridColumn& column = grid_->columnAt(c);
            // A hidden column measures 0 in the view, so its stored width is written instead.
            // Fitted columns are saved along with the rest and come back next time as saved
            // widths, no longer fitted.
            const int width = grid_->isColumnHidden(c) ? column.width : grid_->columnWidth(c) * TwipsPerPixel;
            SaveSessionSetting(key, column.dbField, QString::number(width));
        }
        SaveSessionSetting(LayoutKey, QStringLiteral("ListLeft"), QString::number(x() * TwipsPerPixel));
        SaveSessionSetting(LayoutKey, QStringLiteral("ListTop"), QString::number(y() * TwipsPerPixel));
        SaveSessionSetting(LayoutKey, QStringLiteral("ListWidth"), QString::number(width() * TwipsPerPixel));
        SaveSessionSetting(LayoutKey, QStringLiteral("ListHeight"), QString::number(height() * TwipsPerPixel));
        layoutChanged_ = false;
    }
    SaveSessionSetting(key + QStringLiteral("\\Browse"), QStringLiteral("BrowseFieldKey"), BrowseField);
    // ShowList reads both back, but only for a list that was given a title.
    SaveSessionSetting(key + QStringLiteral("\\Browse"), QStringLiteral("BrowseFieldSort"), QString::number(rememberedOrder_));
}

// Returning true stops the event, so a key used here does not also reach the widget that has the
// focus.
bool frmList2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) return true;
    return QDialog::eventFilter(watched, event);
}

// Serves keys that arrive at the dialog itself rather than through a watched widget.
void frmList2::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event)) QDialog::keyPressEvent(event);
}

// Returns true when the key was used. Enter takes the row whichever watched widget has the focus.
bool frmList2::handleKey(QKeyEvent* event) {
    const int code = forms::KeyCode(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (event->key() == Qt::Key_Backspace) {
        // chopped() needs a count no larger than the text, so an empty box chops 0.
        searchBox_->setText(searchBox_->text().chopped(std::min<qsizetype>(1, searchBox_->text().size())));
        return true;
    }
    // A code of 0 is ruled out so that a key without a code cannot pass for the list key.
    if (code != 0 && code == forms::ListKey()) {
        if (grid_->columnCount() > 0) {
            // Steps to the next column and from the last back to the first; with no search column
            // yet, -1 + 1 starts at 0. In a list of one column the next is the same one, so its
            // order turns round.
            const int next = searchColumn_ + 1 >= grid_->columnCount() ? 0 : searchColumn_ + 1;
            setSearchColumn(next, SearchMode::Sort);
            rememberedOrder_ = sortOrder_;
        }
        return true;
    }
    // Forgets the saved search column. Unlike restoreDefaultOrder it does not refill the grid, so
    // the rows keep their present order until the list is opened again.
    if (code == forms::KeyF10) {
        BrowseField.clear();
        SaveSessionSetting(LayoutKey + QLatin1Char('\\') + caption() + QStringLiteral("\\Browse"),
                           QStringLiteral("BrowseFieldKey"), QString());
        setSearchColumn(-1, SearchMode::Reset);
        return true;
    }
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Only printable ASCII is added here, at the end of the text wherever the cursor is; other
    // characters go on to the focused widget. Ctrl and Alt are left out so that the buttons'
    // access keys still work.
    if (plain && text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() <= 126) {
        searchBox_->setText(searchBox_->text() + text);
        return true;
    }
    return false;
}

// From here on, resizing counts as a change of layout to be saved.
void frmList2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    active_ = true;
}

void frmList2::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (active_) layoutChanged_ = true;
    layOut();
}

// Places everything by hand: the button row and search row from the bottom up, the banner from the
// top, and the grid in what remains between.
void frmList2::layOut() {
    const int w = width(), h = height();
    // Below this size the pieces would overlap, so they stay where they were.
    if (w < Px(2700) || h < Px(2400)) return;
    const int bottomRow = h - Px(120) - ok_->sizeHint().height();
    const int searchRow = bottomRow - Px(120) - searchBox_->sizeHint().height();
    // The band grows to show the whole instructions.
    const int legendWidth = w - Px(840) - Px(120);
    // Wrapped text grows taller as the window narrows, so its height is asked for the width it
    // will get and the banner follows.
    const int legendHeight = std::max(Px(BannerHeight) - Px(180), legend_->heightForWidth(legendWidth));
    const int bannerHeight = std::max(Px(BannerHeight), Px(120) + legendHeight + Px(60));
    banner_->setGeometry(0, 0, w, bannerHeight);
    icon_->setGeometry(Px(120), Px(180), 32, 32);
    legend_->setGeometry(Px(840), Px(120), legendWidth, legendHeight);
    const int gridTop = bannerHeight - Px(15);
    // The grid starts 15 twips up into the banner and keeps at least 20 pixels of height, however
    // tall the banner grows.
    grid_->setGeometry(Px(30), gridTop, w - Px(60), std::max(searchRow - Px(60) - gridTop, 20));
    searchLabel_->move(Px(120), searchRow + (searchBox_->sizeHint().height() - searchLabel_->height()) / 2);
    const int boxLeft = searchLabel_->x() + searchLabel_->width() + Px(120);
    searchBox_->setGeometry(boxLeft, searchRow, std::max(w - Px(30) - boxLeft, 20), searchBox_->sizeHint().height());
    resetLink_->adjustSize();
    resetLink_->move(Px(120), bottomRow + (ok_->sizeHint().height() - resetLink_->height()) / 2);
    // The buttons are set from the right edge, so OK takes its place from Annulla, which must be
    // placed first.
    cancel_->setGeometry(w - Px(120) - Px(1215), bottomRow, Px(1215), ok_->sizeHint().height());
    ok_->setGeometry(cancel_->x() - Px(90) - Px(1215), bottomRow, Px(1215), ok_->sizeHint().height());
}

}  // namespace velmarp
