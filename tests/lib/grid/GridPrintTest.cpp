/*
 * Lays out a 150-row grid as A4 pages in memory, checks the texts and rectangles of each page,
 * then paints those pages to a PDF and looks for the title and page number in its text. One column
 * is excluded from print, one is far wider than the paper and one row is hidden, so the layout has
 * to cope with all three. The writer gets its page size before the layout, which measures against
 * it.
 */
#include <gtest/gtest.h>

#include <QPdfWriter>
#include <QTemporaryDir>

#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "grid/GridPrint.h"
#include "support/PdfText.h"

namespace velmarp {
namespace {

QStringList TextsOf(const PrintedPage& page) {
    QStringList out;
    for (const PrintedText& t : page.texts) out << t.text;
    return out;
}

TEST(GridPrint, RepeatsTitleAndHeadingsOnEveryPageAndNumbersThePages) {
    // The footer expected below, "06/05/24 09:30", is this fixed instant.
    FixedClock clock(LocalDateTime(QDate(2024, 5, 6), QTime(9, 30)));
    SetClock(&clock);
    DataGrid grid;
    AddGridColumn(grid, "codice", "Codice", 1200);
    AddGridColumn(grid, "segreto", "Segreto", 1200, AlignLeft, {}, false, false);
    AddGridColumn(grid, "descr", "Descrizione", 60000);  // wider than the page: shrunk to fit
    const int rows = 150;
    ValueGrid data(3, rows);
    for (int r = 0; r < rows; ++r) {
        // Padding to three digits gives C000 to C149, so the first, hidden and last rows can be
        // looked up by their whole text.
        data.at(0, r) = Value(QStringLiteral("C%1").arg(r, 3, 10, QLatin1Char('0')));
        data.at(1, r) = Value("nascosto");
        data.at(2, r) = Value(QStringLiteral("Riga %1").arg(r));
    }
    grid.setDataArray(std::move(data));
    grid.hideDisplayRow(1);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("griglia.pdf");
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    const auto pages = LayOutGridPages(grid, "Elenco clienti", "Filtro: nessuno", writer);
    ASSERT_GE(pages.size(), 2u);
    // One arg replaces both %1 marks: with 3 pages this is "Pag. 3 di 3", found on the last page.
    const QString last = QStringLiteral("Pag. %1 di %1").arg(pages.size());
    QStringList all;
    for (size_t i = 0; i < pages.size(); ++i) {
        const QStringList texts = TextsOf(pages[i]);
        EXPECT_EQ(texts.front(), "Elenco clienti") << i;
        EXPECT_TRUE(texts.contains("Codice")) << i;
        EXPECT_FALSE(texts.contains("Segreto")) << i;
        EXPECT_EQ(texts.back(), QStringLiteral("Filtro: nessuno\nData stampa: 06/05/24 09:30\nPag. %1 di %2")
                                    .arg(i + 1)
                                    .arg(pages.size()));
        all += texts;
        // The full sheet, margins included, in pixels at the writer's resolution.
        const QRectF paper = writer.pageLayout().fullRectPixels(writer.resolution());
        for (const PrintedText& t : pages[i].texts) EXPECT_LE(t.rect.right(), paper.right()) << t.text.toStdString();
    }
    EXPECT_TRUE(all.contains("C000"));
    EXPECT_FALSE(all.contains("C001")) << "a row hidden by a filter is not printed";
    EXPECT_TRUE(all.contains("C149"));
    EXPECT_FALSE(all.contains("nascosto"));

    PaintPages(pages, writer);
    SetClock(nullptr);
    const QString text = test::PdfText(pdf, {});
    EXPECT_TRUE(text.contains("Elenco clienti"));
    EXPECT_TRUE(text.contains(last));
}

}  // namespace
}  // namespace velmarp
