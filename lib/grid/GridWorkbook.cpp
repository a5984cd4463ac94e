/*
 * Writes the shown part of a grid into a spreadsheet file and has it opened. The sheet is filled
 * from the top down through an object that owns the library's workbook, while column widths are
 * gathered on the way and set at the end. The export around it first reserves an empty file under
 * a new name, then writes the workbook over it. After an error the reporter decides between
 * another attempt on the same file and giving up, which removes it. The opener is one function
 * shared by all exports of the process.
 */
#include "grid/GridWorkbook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <xlsxwriter.h>

#include "core/Clock.h"
#include "core/Prompt.h"
#include "dialogs/SessionServices.h"
#include "errors/ErrorReporter.h"
#include "files/FileError.h"
#include "files/FileNameCleaning.h"
#include "files/Shell.h"
#include "grid/DataGrid.h"
#include "grid/GridFilterText.h"
#include "grid/GridHelpers.h"

namespace velmarp {

namespace {

constexpr int MaxCellText = 32767;  // the longest text a cell holds
constexpr double MaxColumnWidth = 80;

// Created on first use. While it is empty, the export falls back to ShellOpen.
WorkbookOpener& Opener() {
    static WorkbookOpener opener;
    return opener;
}

// Owns the library's workbook until it is closed. Writers must call close(), which reports a
// failed save; the destructor closes only a workbook left open by an exception and drops the
// result, since it must not throw.
class Workbook {
public:
    explicit Workbook(const QString& path, const QString& fontName)
        : path_(path), font_(fontName.toUtf8()), book_(workbook_new(QFile::encodeName(path).constData())) {
        if (!book_) throw FileError(ErrPathFileAccess, path);
        sheet_ = workbook_add_worksheet(book_, nullptr);
    }
    ~Workbook() {
        if (book_) workbook_close(book_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // A new format on each call, so changing one leaves the others alone. Formats belong to the
    // workbook and are gone once it is closed.
    lxw_format* format() {
        lxw_format* f = workbook_add_format(book_);
        if (!font_.isEmpty()) format_set_font_name(f, font_.constData());
        return f;
    }
    lxw_worksheet* sheet() { return sheet_; }
    void close() {
        const lxw_error error = workbook_close(book_);
        // The library frees the workbook even when saving fails, so the handle is cleared before
        // the throw to keep the destructor from closing it twice.
        book_ = nullptr;
        if (error != LXW_NO_ERROR) throw FileError(ErrPathFileAccess, path_);
    }

private:
    QString path_;
    QByteArray font_;
    lxw_workbook* book_;
    lxw_worksheet* sheet_ = nullptr;
};

void WriteText(lxw_worksheet* sheet, int row, int column, const QString& text, lxw_format* format) {
    // Cut before the conversion because the limit counts characters, not bytes: "è" is one
    // character but two bytes in UTF-8.
    const QByteArray utf8 = text.left(MaxCellText).toUtf8();
    worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), format);
}

enum class CellKind { Number, Date, Boolean, Text };

CellKind KindOf(const GridColumn& c) {
    if (IsGridNumberType(c.valueType)) return CellKind::Number;
    if (c.valueType == GridType::Date) return CellKind::Date;
    if (c.valueType == GridType::Boolean) return CellKind::Boolean;
    return CellKind::Text;
}

// Writes the value in the form of its column and falls back to text when it can't be converted:
// "n/d" in a number column gives no decimal, leaves the branches and ends as the text "n/d".
void WriteCell(lxw_worksheet* sheet, int row, int column, const Value& v, CellKind kind, lxw_format* format) {
    // A blank cell is still written, so that it carries the column's format.
    if (v.isBlank()) {
        worksheet_write_blank(sheet, lxw_row_t(row), lxw_col_t(column), format);
        return;
    }
    // A boolean column may hold numbers instead of true booleans; those are written as the numbers
    // they are.
    if (kind == CellKind::Number || (kind == CellKind::Boolean && v.kind() != Value::Kind::Bool)) {
        if (const auto d = v.tryDecimal()) {
            worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), d->toDouble(), format);
            return;
        }
    } else if (kind == CellKind::Date) {
        if (const auto dt = v.tryDateTime(); dt && dt->isValid()) {
            // The time goes into the cell as well, though the column's format shows only the date.
            lxw_datetime cell{dt->date().year(), dt->date().month(), dt->date().day(),
                              dt->time().hour(), dt->time().minute(), double(dt->time().second())};
            worksheet_write_datetime(sheet, lxw_row_t(row), lxw_col_t(column), &cell, format);
            return;
        }
    } else if (kind == CellKind::Boolean) {
        worksheet_write_boolean(sheet, lxw_row_t(row), lxw_col_t(column), v.toBool() ? 1 : 0, format);
        return;
    }
    WriteText(sheet, row, column, v.toText(), format);
}

// In the user's own cache, open to that user only: a folder of a fixed name
// in the shared temporary folder could be made first by another user, who
// would then see or replace every workbook.
QString ExportFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("esportazioni"));
}

// A new file of the export folder, made empty here so that another session
// exporting in the same second takes the next name; empty when the folder
// cannot be written.
QString NewExportPath(const QString& title) {
    // Only the first line of the title names the file, so filters or notes on later lines stay out
    // of it.
    QString name = CleanFileName(title.section(QLatin1Char('\n'), 0, 0).trimmed()).left(60);
    if (name.isEmpty()) name = QStringLiteral("Griglia");
    const QString stem = QDir(ExportFolder()).filePath(name + Now().toString(QStringLiteral("_yyyyMMdd_HHmmss")));
    if (!QDir().mkpath(ExportFolder()) ||
        !QFile::setPermissions(ExportFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return QString();
    int refusals = 0;  // a name refused although no file holds it: the folder cannot be written
    // `n` moves on only when the name is taken: after "x.xlsx" come "x_2.xlsx", "x_3.xlsx" and so
    // on up to 999. Three refusals without such a file end the search.
    for (int n = 1; n < 1000 && refusals < 3;) {
        const QString path = n == 1 ? stem + QStringLiteral(".xlsx") : stem + QStringLiteral("_%1.xlsx").arg(n);
        QFile reserved(path);
        // NewOnly creates the file or fails if it exists, in one step, so two sessions cannot both
        // get the same name. The empty file stays behind as the reservation.
        if (reserved.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return path;
        if (reserved.exists())
            ++n;
        else
            ++refusals;  // or another session removed it meanwhile: the same name again
    }
    return QString();
}

// Ties the disabled grid and the hourglass to a scope, so that both are undone on every way out,
// exceptions included.
class BusyGrid {
public:
    explicit BusyGrid(DataGrid& grid) : grid_(grid) {
        grid_.setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyGrid() {
        QApplication::restoreOverrideCursor();
        grid_.setEnabled(true);
    }

private:
    DataGrid& grid_;
};

}  // namespace

QString ExcelColumnName(int number) {
    QString name;
    // Letters count from 1 with no zero, hence the n - 1: for 28, 27 % 26 = 1 gives "B", then 27 /
    // 26 = 1 gives "A" in front, so "AB".
    for (int n = number; n > 0; n = (n - 1) / 26) name.prepend(QChar('A' + (n - 1) % 26));
    return name;
}

int WriteGridWorkbook(DataGrid& grid, const QString& path, const QString& title, const GridWorkbookHeading& heading,
                      const std::function<void(const QString&)>& progress) {
    Workbook book(path, grid.font().family());
    lxw_worksheet* sheet = book.sheet();
    int row = 0;  // from 0, as the library counts

    if (!heading.company.isEmpty()) {
        lxw_format* bold = book.format();
        format_set_bold(bold);
        WriteText(sheet, 0, 0, QStringLiteral("Azienda: ") + heading.company, bold);
        WriteText(sheet, 1, 0, QStringLiteral("Utente: ") + heading.user, book.format());
        WriteText(sheet, 2, 0, QStringLiteral("Data: ") + Now().toString(QStringLiteral("dd/MM/yy hh:mm")), book.format());
        // The block fills rows 0 to 2; row 3 stays blank before the title.
        row = 4;
    }

    lxw_format* titleFormat = book.format();
    format_set_bold(titleFormat);
    format_set_font_size(titleFormat, 14);
    lxw_format* noteFormat = book.format();
    format_set_font_color(noteFormat, 0x808080);
    format_set_font_size(noteFormat, 8);
    // The first line that isn't empty gets the title's look, later ones the small grey one; empty
    // lines take no row.
    bool firstLine = true;
    for (const QString& line : title.split(QLatin1Char('\n'))) {
        const QString text = QString(line).remove(QLatin1Char('\r'));
        if (text.isEmpty()) continue;
        WriteText(sheet, row++, 0, text, firstLine ? titleFormat : noteFormat);
        firstLine = false;
    }
    // Leaves one blank row. With the heading block and two title lines, the title takes rows 4 and
    // 5, the headings row 7, and the answer counted from 1 is 8.
    const int headingRow = row + 1;

    // Sheet column i shows grid column columns[i]; the formats, kinds and widths below use the
    // same index i.
    std::vector<int> columns;
    for (int c = grid.headingColCount(); c < grid.columnCount(); ++c)
        if (!grid.columnAt(c).hidden && !grid.isColumnHidden(c)) columns.push_back(c);

    lxw_format* headingFormat = book.format();
    format_set_bold(headingFormat);
    format_set_bg_color(headingFormat, 0xC0C0C0);
    format_set_pattern(headingFormat, LXW_PATTERN_SOLID);
    std::vector<lxw_format*> cellFormats;
    std::vector<CellKind> kinds;
    std::vector<double> widths;
    for (size_t i = 0; i < columns.size(); ++i) {
        const GridColumn& c = grid.columnAt(columns[i]);
        WriteText(sheet, headingRow, int(i), c.caption, headingFormat);
        kinds.push_back(KindOf(c));
        // One format serves the whole column. "@" marks cells as text, so a code such as "007"
        // typed there later keeps its zeros.
        lxw_format* f = book.format();
        if (kinds.back() == CellKind::Number) format_set_align(f, LXW_ALIGN_RIGHT);
        else if (kinds.back() == CellKind::Date) format_set_num_format(f, "dd/mm/yyyy");
        else if (kinds.back() == CellKind::Text) format_set_num_format(f, "@");
        cellFormats.push_back(f);
        widths.push_back(double(c.caption.size()));
    }

    const int shown = GridVisibleRowCount(grid);
    int written = 0;
    row = headingRow + 1;
    for (int r = 0; r < grid.displayRowCount(); ++r) {
        if (grid.isRowHidden(r)) continue;
        ++written;
        if (progress) progress(QStringLiteral("Esportazione riga %1 di %2...").arg(written).arg(shown));
        for (size_t i = 0; i < columns.size(); ++i) {
            // The cell gets the value itself, while the width is measured on the text the grid
            // shows for it.
            WriteCell(sheet, row, int(i), GridValue(grid, r, columns[i]), kinds[i], cellFormats[i]);
            widths[i] = std::max(widths[i], double(grid.cellText(r, columns[i]).size()));
        }
        ++row;
    }
    // Widths are in characters, with 2 to spare and a ceiling: a longest text of 12 gives 14, one
    // of 100 gives 80.
    for (size_t i = 0; i < columns.size(); ++i)
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), std::min(widths[i] + 2, MaxColumnWidth), nullptr);

    // The file is saved here; left to the destructor, a failure would go unnoticed.
    book.close();
    return headingRow + 1;
}

void SetWorkbookOpener(WorkbookOpener opener) { Opener() = std::move(opener); }

int ExportGridToExcel(DataGrid& grid, const QString& title, const QString& company, const QString& user,
                      const std::function<void(const QString&)>& progress) {
    BusyGrid busy(grid);
    // Kept outside the loop so that a retry writes to the name already reserved; a new one is
    // sought only if none was found.
    QString path;
    for (;;) {
        try {
            if (path.isEmpty()) path = NewExportPath(title);
            if (path.isEmpty()) throw FileError(ErrPathNotFound, ExportFolder());
            WriteGridWorkbook(grid, path, title, {company, user}, progress);
            break;
        } catch (const std::exception& e) {
            const int answer = MngError(e, QStringLiteral("Esportazione griglia su Excel"));
            if (answer == ErrAnswerRetry) continue;
            // Removes the reserved or half-written file. The workbook was already closed when the
            // exception left WriteGridWorkbook, so nothing writes the file again.
            if (!path.isEmpty()) QFile::remove(path);
            const auto* app = dynamic_cast<const AppError*>(&e);
            return app ? int(app->number()) : 0;
        }
    }
    // ShellOpen counts as successful only above 32, the convention of the Windows ShellExecute
    // call.
    const bool opened = Opener() ? Opener()(path) : ShellOpen(path) > 32;
    if (!opened) {
        ShowMessage(QStringLiteral("Impossibile istanziare il server Excel. Verificare che Microsoft Excel sia "
                                   "correttamente installato!"),
                    QString(), PromptIcon::Information);
        // The workbook is not removed here: it is complete, only nothing opened it.
        return ExportNoSpreadsheetProgram;
    }
    return 0;
}

int ExportGrid(DataGrid& grid, const QString& title) {
    ShowStatusText(QStringLiteral("Attendere: esportazione in corso..."));
    QString text = title.trimmed();
    const QString filters = GridFilterSql(grid);
    // On a line of its own, the filter text stays out of the file name and, below a title, appears
    // as a grey note.
    if (!filters.isEmpty()) text += QLatin1Char('\n') + filters;
    const int result = ExportGridToExcel(grid, text, CurrentSession().companyName, CurrentSession().userName);
    ShowStatusText(QString());
    return result;
}

}  // namespace velmarp
