#include <gtest/gtest.h>

#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>

#include "errors/ErrorNumbers.h"
#include "print/DirectPrinter.h"
#include "print/PrinterHelpers.h"
#include "support/PdfText.h"

namespace velmarp {
namespace {

struct PdfWord {
    QString text;
    double xMin, yMin, xMax;  // points from the top left of the page
};

// The words of a PDF's first page with their boxes, as poppler reads them.
std::vector<PdfWord> PdfWords(const QString& path) {
    const QString html = test::PdfText(path, {"-bbox", "-f", "1", "-l", "1"});
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.push_back({m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()});
    }
    return words;
}

// The current printer drawing on a PDF page in Liberation Sans 10, at 1200 dots per inch.
class PrinterOnPdf : public ::testing::Test {
protected:
    void SetUp() override {
        pdfPath_ = dir_.filePath("stampa.pdf");
        pdf_ = std::make_unique<QPdfWriter>(pdfPath_);
        pdf_->setResolution(1200);
        pdf_->setPageMargins(QMarginsF(0, 0, 0, 0));
        savedFont_ = CurrentPrinter().font();
        CurrentPrinter().setSurface(pdf_.get());
        PrinterSetFont("Liberation Sans", 10, "normal");
        CurrentPrinter().setCurrentX(0);
        CurrentPrinter().setCurrentY(0);
    }
    void TearDown() override {
        CurrentPrinter().setSurface(nullptr);
        CurrentPrinter().setFont(savedFont_);
        CurrentPrinter().setCurrentX(0);
        CurrentPrinter().setCurrentY(0);
    }
    static double Width(const QString& text) { return CurrentPrinter().textWidth(text); }
    static double Points(double dots) { return dots * 72.0 / 1200.0; }

    QTemporaryDir dir_;
    QString pdfPath_;
    std::unique_ptr<QPdfWriter> pdf_;
    QFont savedFont_;
};

TEST_F(PrinterOnPdf, MeasuresInDeviceDotsWithTheDeviceMetrics) {
    EXPECT_EQ(CurrentPrinter().resolution(), 1200);
    // 10 pt at 1200 dpi is 166.7 dots; a line of Liberation Sans is 1.149 em.
    EXPECT_NEAR(CurrentPrinter().lineHeight(), 191.5, 1);
    EXPECT_GT(Width("WWW"), Width("iii"));
    EXPECT_NEAR(Width("Mario Rossi"), Width("Mario ") + Width("Rossi"), 1);
}

TEST_F(PrinterOnPdf, FitLineBreaksAfterTheLastBreakCharacterOrCutsTheWord) {
    const double tiny = 0.01;
    struct Case {
        QString text;
        double width;
        QString expected;
    } cases[] = {
        {"", 1000, ""},
        {"Mario Rossi", Width("Mario Rossi") + tiny, "Mario Rossi"},
        // Only the first word and the blank after it fit.
        {"Mario Rossi", Width("Mario R") - tiny, "Mario "},
        // The blank is the character that does not fit: it stays at the end.
        {"Mario Rossi", Width("Mario") + tiny, "Mario "},
        // One long word is cut.
        {"Contabilità", Width("Conta") + tiny, "Conta"},
        {"Contabilità", Width("C") - tiny, ""},
        // The last break met wins, whichever it is.
        {"via Roma, 12/b-int.3", Width("via Roma, 12/b-in") + tiny, "via Roma, 12/b-"},
        {"alfa;beta:gamma_delta", Width("alfa;beta:gam") + tiny, "alfa;beta:"},
        {"a.b", Width("a.") + tiny, "a."},
        // A character outside the basic plane is two UTF-16 units: never cut between them.
        {QString::fromUtf8("ab\U0001D11Ecd"), Width("ab") + tiny, "ab"},
        {QString::fromUtf8("ab\U0001D11Ecd"), Width(QString::fromUtf8("ab\U0001D11E")) + tiny,
         QString::fromUtf8("ab\U0001D11E")},
    };
    ASSERT_GT(Width(QString::fromUtf8("ab\U0001D11E")), Width("ab") + tiny) << "the pair takes room";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + c.expected.toStdString());
        EXPECT_EQ(FitLine(c.text, c.width), c.expected);
    }
}

TEST_F(PrinterOnPdf, PrintTextPlacesCutsAndAlignsOnThePage) {
    const double line = CurrentPrinter().lineHeight();
    const double left = 1200, box = 3000;

    // Left, staying after the text, then the next text there.
    PrinterPrintText("Cliente", left, 1200, std::nullopt, AlignLeft, false);
    EXPECT_NEAR(CurrentPrinter().currentX(), left + Width("Cliente"), 0.01);
    EXPECT_DOUBLE_EQ(CurrentPrinter().currentY(), 1200);
    PrinterPrintText("Bianchi");
    EXPECT_DOUBLE_EQ(CurrentPrinter().currentX(), 0);
    EXPECT_NEAR(CurrentPrinter().currentY(), 1200 + line, 0.01);

    // Right and centre inside a box.
    PrinterPrintText("Totale", left, 2400, box, AlignRight, false);
    EXPECT_NEAR(CurrentPrinter().currentX(), left + box, 0.01);
    PrinterPrintText("Centro", left, 3600, box, AlignCenter, false);
    EXPECT_NEAR(CurrentPrinter().currentX(), left + (box + Width("Centro")) / 2, 0.01);

    // Cut at the end to the width; a width below the first character prints nothing.
    PrinterPrintText("Descrizione", left, 4800, Width("Descr") + 1, AlignLeft, false);
    EXPECT_NEAR(CurrentPrinter().currentX(), left + Width("Descr"), 0.01);
    PrinterPrintText("Nulla", left, 6000, Width("N") / 2, AlignRight, false);
    EXPECT_NEAR(CurrentPrinter().currentX(), left + Width("N") / 2, 0.01);

    PrinterEndDoc();
    const std::vector<PdfWord> words = PdfWords(pdfPath_);
    std::map<QString, PdfWord> byText;
    for (const PdfWord& w : words) byText.emplace(w.text, w);
    // "Bianchi" follows "Cliente" on the same line with no gap: one word.
    ASSERT_EQ(words.size(), 4u) << "words on the page";
    ASSERT_TRUE(byText.count("ClienteBianchi") && byText.count("Totale") && byText.count("Centro") &&
                byText.count("Descr"));

    const double tolerance = 1.0;  // points
    EXPECT_NEAR(byText["ClienteBianchi"].xMin, Points(left), tolerance);
    EXPECT_NEAR(byText["ClienteBianchi"].xMax, Points(left + Width("Cliente") + Width("Bianchi")), tolerance);
    EXPECT_NEAR(byText["Totale"].xMax, Points(left + box), tolerance);
    EXPECT_NEAR(byText["Centro"].xMin, Points(left + (box - Width("Centro")) / 2), tolerance);
    EXPECT_NEAR(byText["Descr"].xMin, Points(left), tolerance);
    EXPECT_NEAR(byText["ClienteBianchi"].yMin, Points(1200), tolerance);
    // Each line starts at its Y (the top of the text): 1200 dots apart, 72 points.
    EXPECT_NEAR(byText["Totale"].yMin - byText["ClienteBianchi"].yMin, 72, tolerance);
    EXPECT_NEAR(byText["Descr"].yMin - byText["Centro"].yMin, 72, tolerance);
}

TEST_F(PrinterOnPdf, ReadyOnAWritableSurfaceErrorOnOneThatCannotStart) {
    EXPECT_TRUE(PrinterReady());
    PrinterEndDoc();

    QPdfWriter unwritable(dir_.filePath("manca/cartella/stampa.pdf"));
    CurrentPrinter().setSurface(&unwritable);
    EXPECT_FALSE(PrinterReady());
    try {
        PrinterPrintText("Prova");
        FAIL() << "printing on a surface that cannot start";
    } catch (const PrinterError& e) {
        EXPECT_EQ(e.number(), ErrPrinter);
    }
}

TEST_F(PrinterOnPdf, TheReadinessCheckPrintsNoPageOfItsOwn) {
    EXPECT_TRUE(PrinterReady());
    EXPECT_TRUE(PrinterReady());
    PrinterPrintText("Unica pagina", 1200, 1200, std::nullopt, AlignLeft, false);
    EXPECT_TRUE(PrinterReady());
    PrinterEndDoc();
    EXPECT_EQ(test::PdfPageCount(pdfPath_), 1);
    EXPECT_TRUE(test::PdfText(pdfPath_).contains("Unica pagina"));
}

TEST(PrinterSetFont, StyleWordsSetAndNormalClears) {
    const QFont saved = CurrentPrinter().font();
    struct Case {
        QString styles;
        bool startBold;
        bool bold, italic, underline;
    } cases[] = {
        {"BOLD, Italic", false, true, true, false},
        {"grassetto bold normal", false, false, false, false},
        {"underline", true, true, false, true},
        {"", true, true, false, false},  // empty: styles as they were
        {"nothing known", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.styles.toStdString());
        QFont start = CurrentPrinter().font();
        start.setBold(c.startBold);
        start.setItalic(false);
        start.setUnderline(false);
        CurrentPrinter().setFont(start);
        PrinterSetFont("Liberation Serif", 9.5, c.styles);
        const QFont& f = CurrentPrinter().font();
        EXPECT_EQ(f.family(), "Liberation Serif");
        EXPECT_DOUBLE_EQ(f.pointSizeF(), 9.5);
        EXPECT_EQ(f.bold(), c.bold);
        EXPECT_EQ(f.italic(), c.italic);
        EXPECT_EQ(f.underline(), c.underline);
    }
    CurrentPrinter().setFont(saved);
}

TEST(SetPrinter, ChoosesByDeviceNameIgnoringCaseOrLeavesTheCurrentOne) {
    const QStringList installed = {"Ufficio-Laser", "HP_LaserJet_4250", "PDF"};
    ASSERT_TRUE(SetPrinter("hp_laserjet_4250", installed));
    EXPECT_EQ(CurrentPrinter().deviceName(), "HP_LaserJet_4250");
    EXPECT_FALSE(SetPrinter("Stampante sconosciuta", installed));
    EXPECT_EQ(CurrentPrinter().deviceName(), "HP_LaserJet_4250");
    EXPECT_FALSE(SetPrinter("", installed));
    CurrentPrinter().setDeviceName(QString());
}

}  // namespace
}  // namespace velmarp
