// The official schema and stylesheet from the shared data folder, offline:
// the validator tells good files from bad, and a written file renders.
#include <gmock/gmock.h>

#include <QFileInfo>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include "FatturaFileTest.h"
#include "support/TestPaths.h"

namespace velmarp::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

QString Shared(const QString& relative) { return SharedDataDir() + "/fatturapa/" + relative; }

TEST(FatturaSchemaTest, OfficialSamplesPassAndABodylessFileFails) {
    VELMARP_REQUIRE_SHARED_DATA(kSchemaRelative);
    const FatturaSchemaValidator* schema = OfficialSchema();
    ASSERT_NE(schema, nullptr);
    for (const char* sample : {"samples/IT01234567890_FPA01.xml", "samples/IT01234567890_FPR02.xml"})
        EXPECT_THAT(schema->validateFile(Shared(sample)), IsEmpty()) << sample;
    EXPECT_THAT(schema->validateFile(Shared("samples/quirks/invalid_IT01234567890_FPA01_no_body.xml")),
                Not(IsEmpty()));
    EXPECT_THAT(schema->validate("<a>"), Not(IsEmpty()));
}

void CollectXsltError(void* list, const char* format, ...) {
    static_cast<std::string*>(list)->append(format);
}

class FatturaStylesheetTest : public FatturaFileTest {};

TEST_F(FatturaStylesheetTest, AWrittenFileRendersWithTheOfficialStylesheet) {
    VELMARP_REQUIRE_SHARED_DATA("fatturapa/xsl/Foglio_di_stile_fattura_ordinaria_ver1.2.2.xsl");
    const QByteArray bytes = writeValid(SampleInvoice());

    std::string errors;
    xsltSetGenericErrorFunc(&errors, CollectXsltError);
    xmlSetGenericErrorFunc(&errors, CollectXsltError);
    const xmlExternalEntityLoader previous = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    xsltStylesheetPtr sheet = xsltParseStylesheetFile(reinterpret_cast<const xmlChar*>(
        QFile::encodeName(Shared("xsl/Foglio_di_stile_fattura_ordinaria_ver1.2.2.xsl")).constData()));
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), "fattura.xml", nullptr, XML_PARSE_NONET);
    xmlDocPtr html = sheet && doc ? xsltApplyStylesheet(sheet, doc, nullptr) : nullptr;
    xmlChar* out = nullptr;
    int length = 0;
    if (html) xsltSaveResultToString(&out, &length, html, sheet);
    const std::string rendered = out ? std::string(reinterpret_cast<char*>(out), size_t(length)) : std::string();
    xmlFree(out);
    if (html) xmlFreeDoc(html);
    if (doc) xmlFreeDoc(doc);
    if (sheet) xsltFreeStylesheet(sheet);
    xmlSetExternalEntityLoader(previous);
    xsltSetGenericErrorFunc(nullptr, nullptr);
    xmlSetGenericErrorFunc(nullptr, nullptr);

    EXPECT_EQ(errors, "");
    EXPECT_THAT(rendered, HasSubstr("<html"));
    EXPECT_THAT(rendered, HasSubstr("ALFA S.R.L."));
    EXPECT_THAT(rendered, HasSubstr("Consulenza fiscale"));
}

}  // namespace
}  // namespace velmarp::test
