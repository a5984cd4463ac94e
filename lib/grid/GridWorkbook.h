#pragma once
// What a list grid shows, written as a spreadsheet (.xlsx) and opened with
// the desktop's program. Layout of the sheet: an optional heading block in
// column A ("Azienda: ", "Utente: ", "Data: "), the title lines, a blank row,
// the column headings (bold on a grey fill), then one row per row shown.
// Every row below the headings takes its column's look: numbers right
// aligned, dates dd/mm/yyyy, text as text.

#include <QString>
#include <functional>

namespace velmarp {

class DataGrid;

// The spreadsheet letters of a column: 1 "A", 26 "Z", 27 "AA", 702 "ZZ",
// 703 "AAA"; 0 or less gives "".
QString ExcelColumnName(int number);

struct GridWorkbookHeading {
    QString company;  // empty: no heading block, the title starts on row 1
    QString user;
};

// Writes the workbook at `path`; `progress` (when given) hears
// "Esportazione riga n di m..." per row. Throws FileError when the file
// cannot be written. Answers the sheet row (from 1) of the column headings.
int WriteGridWorkbook(DataGrid& grid, const QString& path, const QString& title, const GridWorkbookHeading& heading,
                      const std::function<void(const QString&)>& progress = {});

// Opens a written workbook; true when a program took it. The desktop's
// program unless another is installed (tests); an empty function restores it.
using WorkbookOpener = std::function<bool(const QString& path)>;
void SetWorkbookOpener(WorkbookOpener opener);

inline constexpr int ExportNoSpreadsheetProgram = -9;

// Writes the grid into a new workbook in the user's export folder and opens
// it: 0, ExportNoSpreadsheetProgram after telling the user, or the error
// number when the user chose to leave after an error. The grid is disabled
// and the pointer an hourglass while it runs, never after.
int ExportGridToExcel(DataGrid& grid, const QString& title, const QString& company, const QString& user,
                      const std::function<void(const QString&)>& progress = {});

// The export of an action menu: the title trimmed, with the grid's filters on
// a second line when there are any, the session's company and user, and
// "Attendere: esportazione in corso..." in the status bar meanwhile.
int ExportGrid(DataGrid& grid, const QString& title);

}  // namespace velmarp
