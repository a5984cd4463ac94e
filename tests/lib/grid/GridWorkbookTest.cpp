/*
 * Exports grids to real .xlsx files and reads the first sheet back out of the zip to check texts,
 * styles and row positions. ReadSheet turns the sheet, shared strings and styles into a map keyed
 * by cell reference, and FillGrid builds the grid the tests share. The tests go from the plain
 * writer, which is given a path, to ExportGridToExcel, which picks the path and hands it to an
 * opener, and to ExportGrid, which adds the session's names and the grid's filters. Clock, opener
 * and session services are set globally, so a test that replaces one resets it at its end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>
#include <zip.h>

#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "dialogs/SessionServices.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "grid/GridWorkbook.h"
#include "support/ScriptedPrompter.h"

namespace velmarp {
namespace {

// The cells of the first sheet of a workbook, read back from the zip: texts
// resolved through the shared strings, numbers as written, and the number
// format and alignment of each cell's style.
struct SheetCell {
    QString text;
    QString numberFormat;
    bool bold = false;
    bool rightAligned = false;
};

// Reads in chunks until zip_fread returns 0 at the end or -1 on an error, so a failed read ends
// the loop as well. A missing entry gives an empty array, in which ReadSheet then finds no
// elements.
QByteArray ZipEntry(zip_t* archive, const char* name) {
    zip_file_t* file = zip_fopen(archive, name, 0);
    if (!file) return {};
    QByteArray out;
    char buffer[4096];
    for (zip_int64_t n; (n = zip_fread(file, buffer, sizeof buffer)) > 0;) out.append(buffer, int(n));
    zip_fclose(file);
    return out;
}

// Joins three parts of the package: a cell carries an index into the styles and, for text, an
// index into the shared strings, so both tables are built before the sheet is walked. An archive
// that cannot be opened gives an empty map.
std::map<QString, SheetCell> ReadSheet(const QString& path) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) return {};
    const QByteArray sheet = ZipEntry(archive, "xl/worksheets/sheet1.xml");
    const QByteArray strings = ZipEntry(archive, "xl/sharedStrings.xml");
    const QByteArray styles = ZipEntry(archive, "xl/styles.xml");
    zip_close(archive);

    // The position in this list is the index that text cells refer to, so document order must be
    // kept, with one t element for each string.
    QStringList shared;
    for (QXmlStreamReader x(strings); !x.atEnd();)
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("t")) shared << x.readElementText();

    // Formats 14 and 49 are built in and need no numFmt element in the styles, so they are entered
    // by hand. Formats declared in the workbook are added while parsing.
    std::map<int, QString> formats{{14, "m/d/yyyy"}, {49, "@"}};
    std::vector<int> fontOfStyle, formatOfStyle;
    std::vector<bool> boldFont, rightOfStyle;
    // A styles part can also hold xf elements under cellStyleXfs. A cell's s attribute counts only
    // those inside cellXfs, and taking in the others would shift every index.
    bool inXfs = false;
    for (QXmlStreamReader x(styles); !x.atEnd();) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto a = x.attributes();
            if (x.name() == QLatin1String("numFmt"))
                formats[a.value("numFmtId").toInt()] = a.value("formatCode").toString();
            else if (x.name() == QLatin1String("font")) boldFont.push_back(false);
            else if (x.name() == QLatin1String("b") && !boldFont.empty()) boldFont.back() = true;
            else if (x.name() == QLatin1String("cellXfs")) inXfs = true;
            else if (inXfs && x.name() == QLatin1String("xf")) {
                fontOfStyle.push_back(a.value("fontId").toInt());
                formatOfStyle.push_back(a.value("numFmtId").toInt());
                // An alignment element is a child of its xf and so arrives later. The entry starts
                // as false to keep the three style vectors the same length, and is corrected
                // through back().
                rightOfStyle.push_back(false);
            } else if (inXfs && x.name() == QLatin1String("alignment"))
                rightOfStyle.back() = a.value("horizontal") == QLatin1String("right");
        } else if (token == QXmlStreamReader::EndElement && x.name() == QLatin1String("cellXfs")) {
            inXfs = false;
        }
    }

    std::map<QString, SheetCell> cells;
    QString ref, type;
    int style = 0;
    for (QXmlStreamReader x(sheet); !x.atEnd();) {
        if (x.readNext() != QXmlStreamReader::StartElement) continue;
        if (x.name() == QLatin1String("c")) {
            ref = x.attributes().value("r").toString();
            type = x.attributes().value("t").toString();
            style = x.attributes().value("s").toInt();
            SheetCell& cell = cells[ref];
            // A cell without an s attribute reads as style 0. The check keeps a workbook without
            // styles from indexing an empty vector.
            if (style < int(formatOfStyle.size())) {
                cell.numberFormat = formats.count(formatOfStyle[size_t(style)]) ? formats[formatOfStyle[size_t(style)]] : QString();
                cell.bold = boldFont.at(size_t(fontOfStyle[size_t(style)]));
                cell.rightAligned = rightOfStyle[size_t(style)];
            }
        } else if (x.name() == QLatin1String("v")) {
            // v is a child of c, so ref and type still belong to the enclosing cell. With type s
            // the value is an index, where 3 means the fourth shared string; otherwise the text is
            // kept as written.
            const QString v = x.readElementText();
            cells[ref].text = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        }
    }
    return cells;
}

// ValueGrid is addressed as column, then row: four columns by three rows here. The second column
// is hidden and the third row is hidden as a filter would do it, which leaves three columns and
// two rows to export.
void FillGrid(DataGrid& grid) {
    AddGridColumn(grid, "codice", "Codice", 900);
    AddGridColumn(grid, "nascosta", "Nascosta", 900, AlignLeft, {}, false, false);
    AddGridColumn(grid, "importo", "Importo", 900, AlignRight, "#,0.00", false, true, false, 0, GridType::Double);
    AddGridColumn(grid, "data", "Data", 900, AlignLeft, {}, false, true, false, 0, GridType::Date);
    ValueGrid data(4, 3);
    data.at(0, 0) = Value("l'uomo \"giusto\" & <co>");
    data.at(1, 0) = Value("segreto");
    data.at(2, 0) = Value(*Money::parse("1234.5"));
    data.at(3, 0) = Value(LocalDateTime(QDate(2024, 1, 10)));
    // Leading zeros would be lost if this code became a number anywhere on the way to the sheet.
    data.at(0, 1) = Value("00123");
    data.at(0, 2) = Value("nascosto dal filtro");
    grid.setDataArray(std::move(data));
    grid.hideDisplayRow(2);
}

// The return value is the row of the headings: three lines for company, user and date, a blank,
// two title lines and a blank put them on row 8, with the data from row 9.
TEST(GridWorkbook, PlacesHeadingsAfterTheRealTitleAndTypesEveryDataCell) {
    QTemporaryDir dir;
    // A fixed time makes the date line of the heading predictable. The clock is a local object, so
    // SetClock(nullptr) has to run before the test returns.
    FixedClock clock(LocalDateTime(QDate(2024, 5, 6), QTime(9, 30)));
    SetClock(&clock);
    DataGrid grid;
    FillGrid(grid);

    const QString withHeading = dir.filePath("a.xlsx");
    std::vector<QString> progress;
    EXPECT_EQ(WriteGridWorkbook(grid, withHeading, "Clienti\nfiltro: [codice] = 1", {"Studio Demo", "mario"},
                                [&](const QString& p) { progress.push_back(p); }),
              8);
    auto cells = ReadSheet(withHeading);
    EXPECT_EQ(cells["A1"].text, "Azienda: Studio Demo");
    EXPECT_TRUE(cells["A1"].bold);
    EXPECT_EQ(cells["A2"].text, "Utente: mario");
    EXPECT_EQ(cells["A3"].text, "Data: 06/05/24 09:30");
    EXPECT_EQ(cells["A5"].text, "Clienti");
    EXPECT_EQ(cells["A6"].text, "filtro: [codice] = 1");
    EXPECT_EQ(cells["A8"].text, "Codice");
    EXPECT_TRUE(cells["A8"].bold);
    EXPECT_EQ(cells["B8"].text, "Importo") << "hidden columns are left out";
    EXPECT_EQ(cells["C8"].text, "Data");
    EXPECT_EQ(cells["A9"].text, "l'uomo \"giusto\" & <co>");
    EXPECT_EQ(cells["A9"].numberFormat, "@");
    EXPECT_EQ(cells["B9"].text, "1234.5");
    EXPECT_TRUE(cells["B9"].rightAligned);
    // Day 45292 is 1 January 2024, and nine days later is 45301.
    EXPECT_EQ(cells["C9"].text, "45301");  // 10 January 2024 as a spreadsheet day
    EXPECT_EQ(cells["C9"].numberFormat, "dd/mm/yyyy");
    EXPECT_EQ(cells["A10"].text, "00123") << "codes stay text";
    // count is used because the index operator would insert the cell it looks for.
    EXPECT_EQ(cells.count("A11"), 0u) << "rows hidden by a filter are left out";
    // The total is the 2 rows exported, not the 3 rows the grid holds.
    EXPECT_EQ(progress, (std::vector<QString>{"Esportazione riga 1 di 2...", "Esportazione riga 2 di 2..."}));

    const QString plain = dir.filePath("b.xlsx");
    DataGrid empty;
    AddGridColumn(empty, "codice", "Codice", 900);
    // With no company or user the heading block is left out, and the line breaks around the title
    // are trimmed: title on row 1, blank on row 2, headings on row 3.
    EXPECT_EQ(WriteGridWorkbook(empty, plain, "\nSolo titolo\n", {}), 3);
    cells = ReadSheet(plain);
    EXPECT_EQ(cells["A1"].text, "Solo titolo");
    EXPECT_EQ(cells["A3"].text, "Codice") << "an empty grid still gets its heading row";
    SetClock(nullptr);
}

TEST(GridWorkbook, ExportOpensTheWorkbookOrTellsWhenNothingCanOpenIt) {
    DataGrid grid;
    FillGrid(grid);
    QString opened;
    // The opener takes the place of starting a program, and its answer decides the result of the
    // export: true gives 0, false gives a prompt and ExportNoSpreadsheetProgram. It runs while the
    // grid is still disabled.
    SetWorkbookOpener([&](const QString& path) {
        opened = path;
        EXPECT_FALSE(grid.isEnabled());
        return true;
    });
    EXPECT_EQ(ExportGridToExcel(grid, "Clienti", "Studio Demo", "mario"), 0);
    EXPECT_TRUE(opened.endsWith(".xlsx"));
    // Never in the shared temporary folder, and in a folder open to this user only.
    EXPECT_FALSE(QFileInfo(opened).absolutePath().startsWith(QDir::tempPath()));
    // Owner permissions are left out of the mask, so only access by group and others makes the
    // check fail.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(QFileInfo(opened).absolutePath()) & others, QFileDevice::Permissions());
    EXPECT_EQ(ReadSheet(opened)["A7"].text, "Codice") << "heading block and a one-line title";
    QFile::remove(opened);

    test::ScriptedPrompter prompter;
    // Queued before the export, because the prompt comes up inside that call.
    prompter.answer(PromptAnswer::Ok);
    SetWorkbookOpener([&](const QString& path) {
        opened = path;
        return false;
    });
    EXPECT_EQ(ExportGridToExcel(grid, "Clienti", {}, {}), ExportNoSpreadsheetProgram);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_TRUE(prompter.asked()[0].text.startsWith("Impossibile istanziare il server Excel"));
    // The grid must come back enabled on the failing path too, or the user could no longer work in
    // it.
    EXPECT_TRUE(grid.isEnabled());
    QFile::remove(opened);
    SetWorkbookOpener({});
}

TEST(GridWorkbook, ExportGridPutsTheFiltersUnderTheTitle) {
    DataGrid grid;
    FillGrid(grid);
    GridFilter f;
    f.name = "01#6";
    f.columnKey = "codice";
    f.first = Value("00123");
    grid.addFilter(f);
    std::vector<QString> status;
    // Company and user come from the session here, not from arguments. The sixth member receives
    // the status texts.
    SetSessionServices({nullptr, "Studio Demo", "mario", {}, {}, [&](const QString& t) { status.push_back(t); }, {}});
    QString opened;
    SetWorkbookOpener([&](const QString& path) {
        opened = path;
        return true;
    });
    // The spaces around the title are trimmed and the filter text takes the row below it: title on
    // 5, filter on 6, blank on 7, headings on 8.
    EXPECT_EQ(ExportGrid(grid, "  Clienti  "), 0);
    auto cells = ReadSheet(opened);
    EXPECT_EQ(cells["A1"].text, "Azienda: Studio Demo");
    EXPECT_EQ(cells["A5"].text, "Clienti");
    EXPECT_EQ(cells["A6"].text, "(codice = '00123')");
    EXPECT_EQ(cells["A8"].text, "Codice");
    // The closing empty text takes the waiting message away.
    EXPECT_EQ(status, (std::vector<QString>{"Attendere: esportazione in corso...", ""}));
    QFile::remove(opened);
    SetWorkbookOpener({});
    SetSessionServices({});
}

}  // namespace
}  // namespace velmarp
