// The shipped official schema and stylesheet, offline: the validator tells
// good files from bad and says what is wrong in Italian, the pre-check's
// rules are the schema's own, and a written file renders.
#include <gmock/gmock.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include "Doc2XMLCheck.h"
#include "FatturaFileTest.h"
#include "FatturaSchemaTypes.h"
#include "ShippedFatturaFiles.h"
#include "support/TestPaths.h"

namespace velmarp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

QString Shared(const QString& relative) { return SharedDataDir() + "/fatturapa/" + relative; }

TEST(FatturaSchemaTest, OfficialSamplesPassAndABodylessFileFails) {
    VELMARP_REQUIRE_SHARED_DATA("fatturapa/samples/IT01234567890_FPA01.xml");
    const FatturaSchemaValidator& schema = ShippedFatturaSchema();
    for (const char* sample : {"samples/IT01234567890_FPA01.xml", "samples/IT01234567890_FPR02.xml"})
        EXPECT_THAT(schema.validateFile(Shared(sample)), IsEmpty()) << sample;
    EXPECT_THAT(schema.validateFile(Shared("samples/quirks/invalid_IT01234567890_FPA01_no_body.xml")),
                ElementsAre("Fattura elettronica non generata: il dato FatturaElettronicaBody manca. Correggere i "
                            "dati e ripetere l'esportazione."));
}

TEST(FatturaSchemaTest, TheShippedFilesAreWholeAndASchemaThatDoesNotCompileRefusesEveryFile) {
    EXPECT_TRUE(ShippedFatturaSchema().isLoaded()) << ShippedFatturaSchema().loadErrors().join('\n').toStdString();
    EXPECT_TRUE(ShippedStylesheetBytes().contains("xsl:stylesheet"));
    // Without its signature import the schema does not compile.
    const FatturaSchemaValidator broken(ShippedSchemaBytes(), {}, FatturaSchemaTypes::Shipped());
    EXPECT_FALSE(broken.isLoaded());
    const QStringList complaints = broken.validate("<a/>");
    ASSERT_EQ(complaints.size(), 1);
    EXPECT_THAT(complaints[0].toStdString(), HasSubstr("Fattura elettronica non generata: lo schema ufficiale"));
}

class FatturaValidatorTest : public FatturaFileTest {};

// A valid file with one change, and the Italian line the validator gives.
TEST_F(FatturaValidatorTest, EachKindOfFaultIsToldInItalianWithThePathOfTheElement) {
    const QString valid = QString::fromUtf8(writeValid(SampleInvoice()));
    const QString contatti = "FatturaElettronicaHeader/DatiTrasmissione/ContattiTrasmittente/";
    const QString documento = "FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/";
    struct Case {
        const char* pattern;
        const char* replacement;
        QString line;
    } cases[] = {
        {"<Email>", "<Telefono>123</Telefono><Email>",
         contatti + "Telefono è lungo 3 caratteri, ammessi da 5 a 12 (anagrafica Azienda)"},
        {"<Email>[^<]*", "<Email>a@b.it", contatti + "Email è lungo 6 caratteri, ammessi da 7 a 256 (anagrafica Azienda)"},
        {"<Email>[^<]*", "<Email>info@studio",
         contatti + "Email vale \"info@studio\", che non ha la forma richiesta (anagrafica Azienda)"},
        {"<CAP>20121", "<CAP>2012A",
         "FatturaElettronicaHeader/CedentePrestatore/Sede/CAP vale \"2012A\", che non ha la forma richiesta "
         "(anagrafica Azienda)"},
        {"<CAP>10121", "<CAP>101",
         "FatturaElettronicaHeader/CessionarioCommittente/Sede/CAP vale \"101\", che non ha la forma richiesta "
         "(anagrafica cliente)"},
        {"<TipoDocumento>TD01", "<TipoDocumento>TD99",
         documento + "TipoDocumento vale \"TD99\", che non è tra i valori ammessi"},
        {"<ImportoTotaleDocumento>[^<]*", "<ImportoTotaleDocumento>12,50",
         documento + "ImportoTotaleDocumento vale \"12,50\", che non è un numero valido"},
        {"<Data>[^<]*", "<Data>2024-02-30", documento + "Data vale \"2024-02-30\", che non è una data valida"},
        {"<Numero>[^<]*</Numero>", "", documento + "Numero manca"},
        {"</DatiGeneraliDocumento>", "<Sconto>1</Sconto></DatiGeneraliDocumento>",
         documento + "Sconto non è ammesso in questa posizione"},
        {"<AliquotaIVA>22.00</AliquotaIVA>", "<AliquotaIVA>22</AliquotaIVA>",
         "FatturaElettronicaBody/DatiBeniServizi/DettaglioLinee/AliquotaIVA (riga 1) vale \"22\", che non ha la "
         "forma richiesta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        QString changed = valid;
        const QRegularExpression pattern(QString::fromUtf8(c.pattern));
        ASSERT_TRUE(pattern.match(changed).hasMatch());
        changed.replace(changed.indexOf(pattern), pattern.match(changed).capturedLength(), QString::fromUtf8(c.replacement));
        const QStringList complaints = ShippedFatturaSchema().validate(changed.toUtf8());
        ASSERT_FALSE(complaints.isEmpty());
        EXPECT_EQ(complaints[0], "Fattura elettronica non generata: il dato " + c.line +
                                     ". Correggere i dati e ripetere l'esportazione.");
        for (const QString& complaint : complaints) EXPECT_FALSE(complaint.contains("element")) << complaint.toStdString();
    }
}

// The pre-check refuses exactly the values the schema refuses: each value is
// put into a written file and validated.
TEST_F(FatturaValidatorTest, ThePreCheckRefusesWhatTheSchemaRefuses) {
    struct Row {
        const char* element;  // the element of a sample file that gets the value
        const char* type;     // the schema type the pre-check applies
        std::vector<const char*> values;
    } rows[] = {
        {"<Email>[^<]*", "EmailContattiType",
         {"studio@rossi.it", "info@studio", "a@b.it", "x@y.zz", "studio rossi@pec.it", "@studio.it"}},
        {"<PECDestinatario>[^<]*", "EmailType",
         {"fatture@pec.it", "a@b", "fatture@@pec.it", "fatture pec@pec.it", "mario.verdi@pec.example.it", "fatture@"}},
        {"<CodiceFiscale>09876543210", "CodiceFiscaleType",
         {"09876543210", "VRDMRA80A01A944X", "vrdmra80a01a944x", "0987654321", "VRDMRA80A01A944XY", "0987654321-"}},
        {"<CAP>10121", "CAPType", {"10121", "1012", "101210", "1O121", "00100"}},
    };
    FtelDataSets sets = SampleInvoice();
    sets.TRASMISSIONE.CodiceDestinatario = "0000000";
    sets.TRASMISSIONE.PECDestinatario = "fatture@pec.it";
    const QString valid = QString::fromUtf8(writeValid(sets));
    for (const Row& row : rows) {
        const QRegularExpression pattern(QString::fromUtf8(row.element));
        const qsizetype at = valid.indexOf(pattern);
        ASSERT_GE(at, 0) << row.element;
        const qsizetype open = valid.indexOf('>', at) + 1;
        for (const char* value : row.values) {
            QString changed = valid;
            changed.replace(open, pattern.match(valid).capturedLength() - (open - at), QString::fromUtf8(value));
            const bool schemaTakes = ShippedFatturaSchema().validate(changed.toUtf8()).isEmpty();
            EXPECT_EQ(FatturaSchemaTypes::Shipped().accepts(row.type, value), schemaTakes) << row.type << " " << value;
        }
    }
}

void CollectXsltError(void* list, const char* format, ...) {
    static_cast<std::string*>(list)->append(format);
}

class FatturaStylesheetTest : public FatturaFileTest {};

TEST_F(FatturaStylesheetTest, AWrittenFileRendersWithTheShippedStylesheet) {
    const QByteArray bytes = writeValid(SampleInvoice());
    const QByteArray stylesheet = ShippedStylesheetBytes();

    std::string errors;
    xsltSetGenericErrorFunc(&errors, CollectXsltError);
    xmlSetGenericErrorFunc(&errors, CollectXsltError);
    const xmlExternalEntityLoader previous = xmlGetExternalEntityLoader();
    xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
    xmlDocPtr sheetDoc = xmlReadMemory(stylesheet.constData(), int(stylesheet.size()), "foglio.xsl", nullptr,
                                       XML_PARSE_NONET);
    xsltStylesheetPtr sheet = sheetDoc ? xsltParseStylesheetDoc(sheetDoc) : nullptr;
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
