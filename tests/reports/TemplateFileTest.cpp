/*
 * Checks template files from three sides: the shipped ones must satisfy the schema, load and fit
 * their page; broken or too deeply nested XML must be refused with kTemplateUnreadable; and the
 * file lookup must pick names in a fixed order. The shipped templates are read from the source
 * tree, while the lookup test builds its own folder of empty files. Malformed XML is written
 * inline, so a refusal depends on nothing on disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <utility>
#include <vector>

#include "ReportFixtures.h"
#include "engine/ReportError.h"
#include "lookup/ReportFileLookup.h"

using namespace velmarp;
using namespace velmarp::reports;
using namespace velmarp::reports::test;

namespace {

// The path starts from the tests folder set at build time, so the working directory of the run
// does not matter.
QString ShippedTemplates() { return QDir(VELMARP_TESTS_DIR).filePath("../templates"); }

// Creates an empty file, enough for the lookup, which is tested on names alone. A failed ASSERT
// leaves only this helper; the calling test goes on.
void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

}  // namespace

TEST(ReportTemplateFile, ShippedTemplatesAndTheSchemaFileAgree) {
    const QDir dir(ShippedTemplates());
    const QStringList files = dir.entryList({"*.rpt"}, QDir::Files);
    // Without this, a wrong folder would give an empty list and the loop would pass without
    // checking a template.
    ASSERT_GE(files.size(), 3);
    for (const QString& f : files) {
        QFile file(dir.filePath(f));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Comparing with an empty list, rather than testing for emptiness, prints the validator's
        // messages when it fails.
        EXPECT_EQ(ValidateTemplateXml(file.readAll()), QStringList()) << f.toStdString();
        EXPECT_NO_THROW(ReadTemplateFile(dir.filePath(f))) << f.toStdString();
    }
    // Opened without text mode, so the comparison covers the exact bytes, line endings included.
    QFile xsd(dir.filePath("report-template.xsd"));
    ASSERT_TRUE(xsd.open(QIODevice::ReadOnly));
    EXPECT_EQ(xsd.readAll(), TemplateSchema());  // the built-in copy is the file's
}

// Every item of a shipped template lies within the page's printable width:
// a column placed beyond it is cut off the page (a value shown in part, a
// percentage not at all).
TEST(ReportTemplateFile, EveryShippedItemFitsThePrintableWidth) {
    const QDir dir(ShippedTemplates());
    for (const QString& f : dir.entryList({"*.rpt"}, QDir::Files)) {
        const ReportTemplate t = ReadTemplateFile(dir.filePath(f));
        // Item positions count from the left margin, so both margins come off the page width. A
        // page 595 points wide with margins of 36 leaves 523.
        const double printable = t.page.pageSizePt().width() - t.page.left - t.page.right;
        std::vector<std::pair<QString, const Band*>> bands = {
            {"reportHeader", &t.reportHeader}, {"pageHeader", &t.pageHeader}, {"detail", &t.detail},
            {"pageFooter", &t.pageFooter},     {"reportFooter", &t.reportFooter}};
        // Groups bring their own two bands; a new kind of band has to be added to this list or its
        // items go unchecked. The pointers stay valid because t is not changed afterwards.
        for (const Group& g : t.groups) {
            bands.push_back({g.name + " header", &g.header});
            bands.push_back({g.name + " footer", &g.footer});
        }
        for (const auto& [name, band] : bands)
            for (const ReportItem& item : band->items) {
                // A rectangle of negative width has its right edge left of its left edge, so the
                // larger of the two is the real extent.
                const double right = std::max(item.rect.left(), item.rect.right());
                // Half a point of tolerance: with 523 printable, an item ending at 523.4 passes
                // and one at 523.6 fails.
                EXPECT_LE(right, printable + 0.5) << f.toStdString() << ", " << name.toStdString() << ": "
                                                   << item.text.toStdString();
            }
    }
}

TEST(ReportTemplateFile, BadTemplatesAreRefusedWithTheReason) {
    struct Case { const char* xml; const char* reason; };
    // Each reason is a fragment, matched with its letter case, that the error's description has to
    // contain.
    const Case cases[] = {
        {"<report><data>", "riga"},                                                      // not well-formed
        {"<report version=\"1\"/>", "data"},                                             // no data
        {"<report><data><table name=\"T\"/></data><detail><text x=\"0\" y=\"0\" width=\"1\" height=\"1\">a</text></detail></report>",
         "height"},
        {"<report><data><table name=\"T\"><on field=\"a\" equals=\"senzapunto\"/></table></data></report>", "equals"},
        {"<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><report><data><table name=\"&x;\"/></data></report>",
         ""},
    };
    for (const auto& c : cases) {
        try {
            const ReportTemplate t = ReadTemplateXml(QByteArray(c.xml), QString());
            EXPECT_FALSE(t.tables.empty() && t.tables[0].name.contains("root")) << c.xml;
            if (QByteArray(c.reason).size() > 0) ADD_FAILURE() << "accepted: " << c.xml;
        } catch (const ReportError& e) {
            EXPECT_EQ(e.number(), kTemplateUnreadable);
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.reason))) << e.description().toStdString();
        }
    }
    try {
        // A file that is missing gives the same error number as one that cannot be parsed.
        ReadTemplateFile(ReportFixture("non-esiste.rpt"));
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_EQ(e.number(), kTemplateUnreadable);
    }
}

TEST(ReportTemplateFile, SubReportsNestOnlyToTheEnginesLimit) {
    // Builds a report holding the given number of subreports, one inside the other. The second
    // loop closes as many as the first opened; the innermost detail stays empty.
    const auto nested = [](int levels) {
        QByteArray xml = "<report><data><table name=\"T\"/></data><detail height=\"4\">";
        for (int i = 0; i < levels; ++i)
            xml += "<subreport x=\"0\" y=\"0\" width=\"10\" height=\"1\"><report><data><table name=\"T\"/></data>"
                   "<detail height=\"4\">";
        for (int i = 0; i < levels; ++i) xml += "</detail></report></subreport>";
        return xml + "</detail></report>";
    };
    const ReportTemplate deepest = ReadTemplateXml(nested(kMaxNesting), QString());
    // Walks down through subreports owned by their parent's items, so deepest must outlive the
    // pointer.
    const ReportTemplate* t = &deepest;
    int levels = 0;
    // The outermost report is not counted: with two nested levels the walk takes two steps and
    // stops at the empty detail.
    for (; !t->detail.items.empty(); ++levels) t = t->detail.items[0].subreport.get();
    EXPECT_EQ(levels, kMaxNesting);
    try {
        ReadTemplateXml(nested(kMaxNesting + 1), QString());
        ADD_FAILURE() << "accepted " << kMaxNesting + 1 << " levels";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.number(), kTemplateUnreadable);
        EXPECT_TRUE(e.description().contains("annidati")) << e.description().toStdString();
    }
}

// Files are added from the weakest match to the strongest, so each new one must take over from the
// last. For a code the order is coded name, "#H", "#V", then plain name.
TEST(ReportTemplateFile, LookupTriesCodedVariantsThenThePlainName) {
    QTemporaryDir dir;
    Touch(dir.filePath("_XY" "TABGM#v.RPT"));   // other letter case on disk
    Touch(dir.filePath("tabgm.rpt"));
    // The blanks around the code are trimmed, and the result carries the name as spelled on disk,
    // not as asked for.
    EXPECT_EQ(QFileInfo(LocateReportFile(dir.path(), "tabgm.rpt", " XY ")).fileName(), "_XYTABGM#v.RPT");
    Touch(dir.filePath("_XYtabgm#H.rpt"));
    EXPECT_EQ(QFileInfo(LocateReportFile(dir.path(), "tabgm.rpt", "XY")).fileName(), "_XYtabgm#H.rpt");
    Touch(dir.filePath("_XYtabgm.rpt"));
    EXPECT_EQ(QFileInfo(LocateReportFile(dir.path(), "tabgm.rpt", "XY")).fileName(), "_XYtabgm.rpt");

    // Without a code the "#H."/"#V." variants of "_" + name come before the plain name.
    EXPECT_EQ(QFileInfo(LocateReportFile(dir.path(), "tabgm.rpt", "")).fileName(), "tabgm.rpt");
    Touch(dir.filePath("_tabgm#V.rpt"));
    EXPECT_EQ(QFileInfo(LocateReportFile(dir.path(), "tabgm.rpt", "")).fileName(), "_tabgm#V.rpt");
    Touch(dir.filePath("_tabgm.rpt"));  // the coded name itself is not tried without a code
    EXPECT_EQ(QFileInfo(LocateReportFile(dir.path(), "tabgm.rpt", "")).fileName(), "_tabgm#V.rpt");

    // No variant and no plain file: the result is an empty string, not an error.
    EXPECT_EQ(LocateReportFile(dir.path(), "manca.rpt", "XY"), QString());
    EXPECT_EQ(LocateReportFile(dir.path(), "../tabgm.rpt", ""), QString());  // names only, never paths
}
