// Every category's shipped print runs over the demonstration company with
// the editor's formulas, on both engines: the company's name as given, the
// category's items only, in code order.
#include <QDir>
#include <gtest/gtest.h>

#include "engine/ConnectionRowSource.h"
#include "engine/ReportRequest.h"
#include "engine/TemplateReader.h"
#include "registries/RegistriesTestSupport.h"
#include "tables/CodedCategories.h"
#include "tables/CodedItems.h"

namespace velmarp::registries {
namespace {

class CodedTablePrints : public ::testing::TestWithParam<db::Engine> {
protected:
    test::RegistriesDatabase db{GetParam()};
};

TEST_P(CodedTablePrints, EveryCategoryPrintsItsItems) {
    const QDir templates(QDir(VELMARP_TESTS_DIR).filePath("../templates"));
    for (const CodedCategory& c : AllCategories()) {
        reports::ConnectionRowSource source(db.connection());
        reports::ReportTemplate t = reports::ReadTemplateFile(templates.filePath(CategoryReportFile(c.code)));
        reports::ReportRequest request;
        request.formulas = CodedTablePrintFormulas("Tester", "Studio Dell'Orto \"Associati\"");
        reports::ApplyRequest(t, request, source);
        const reports::DrawnReport r = reports::RenderReport(t, source);
        ASSERT_FALSE(r.pages.empty()) << c.code.toStdString();
        const QStringList texts = r.texts(0);
        EXPECT_TRUE(texts.contains("Studio Dell'Orto \"Associati\"")) << c.code.toStdString();
        const QStringList codes = CodedItemCodes(db.connection(), c);
        int last = -1;
        for (const QString& code : codes) {
            const int at = int(texts.indexOf(code));
            EXPECT_GT(at, last) << c.code.toStdString() << " " << code.toStdString();
            last = at;
        }
    }
    // A category's print holds none of another category's codes.
    reports::ConnectionRowSource source(db.connection());
    reports::ReportTemplate t = reports::ReadTemplateFile(templates.filePath("tabXC.rpt"));
    const QStringList texts = reports::RenderReport(t, source).texts(0);
    EXPECT_TRUE(texts.contains("PRIV"));
    EXPECT_FALSE(texts.contains("SOC"));
}

VELMARP_ON_BOTH_ENGINES(CodedTablePrints);

}  // namespace
}  // namespace velmarp::registries
