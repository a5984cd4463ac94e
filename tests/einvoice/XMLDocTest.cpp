// The public-administration writer: its data checks and its file.
#include <gmock/gmock.h>

#include <QFile>
#include <QFileInfo>
#include <functional>

#include "FatturaFileTest.h"
#include "FtelErrors.h"
#include "XMLDoc.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Reuses the amounts and parties of the sample invoice, so a change there also reaches these
// tests. The transmission record starts empty and is filled by hand, because it is the one part
// not taken from the sample.
XmlDocDataSets SamplePaInvoice() {
    const FtelDataSets s = SampleInvoice();
    XmlDocDataSets pa{{}, s.AZIENDA, s.DOC, s.DOCRIGHE, s.DOCIVA, s.DOCSCAD};
    pa.TRASMISSIONE.CodNaz = "IT";
    pa.TRASMISSIONE.CF = "01234567890";
    // A plain number here; the file must show it padded with zeros to five digits, 00042.
    pa.TRASMISSIONE.ProgInvio = 42;
    pa.TRASMISSIONE.CodiceUfficio = "UFY9MH";
    pa.TRASMISSIONE.EMail = "studio@rossi.it";
    // The name holds an en dash and curly quotes as UTF-8 bytes. The writer must replace them with
    // a plain hyphen and straight quotes, the latter escaped as &quot; in the XML.
    pa.DOC.AnagRagSoc = QString::fromUtf8("COMUNE DI TORINO \xE2\x80\x93 SETTORE \xE2\x80\x9C" "TRIBUTI\xE2\x80\x9D");
    // Present so that the test can prove the writer leaves it out: without this entry, the absence
    // of AltriDatiGestionali would show nothing.
    pa.DOCRIGHE[0].AltriDati = {{"CIG", QString("Z1A2B3C4D5")}};
    return pa;
}

class XMLDocTest : public FatturaFileTest {};

TEST_F(XMLDocTest, WritesAnFpa12FileWithTheOfficeCodeAndNoManagementData) {
    XMLDoc writer;
    writer.XMLFile = path("IT01234567890_00042.xml");
    ASSERT_EQ(writer.Save(SamplePaInvoice()), FtelWritten);
    QFile f(writer.XMLFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    expectValid(bytes);
    const std::string text = Text(bytes);
    // Compared on the raw bytes, since the file must open with the UTF-8 byte order mark, followed
    // by the declaration and the stylesheet line, both ended by CR LF.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                 "<?xml-stylesheet type=\"text/xsl\" href=\"fatturapa_v1.2.xsl\"?>\r\n"
                                 "<p:FatturaElettronica versione=\"FPA12\" "));
    EXPECT_THAT(text, HasSubstr("<ProgressivoInvio>00042</ProgressivoInvio>\r\n"
                                "\t\t\t<FormatoTrasmissione>FPA12</FormatoTrasmissione>\r\n"
                                "\t\t\t<CodiceDestinatario>UFY9MH</CodiceDestinatario>\r\n"));
    EXPECT_THAT(text, HasSubstr("<Denominazione>COMUNE DI TORINO - SETTORE &quot;TRIBUTI&quot;</Denominazione>"));
    EXPECT_THAT(text, Not(HasSubstr("PECDestinatario")));
    EXPECT_THAT(text, Not(HasSubstr("AltriDatiGestionali")));
}

// One row of the table: change spoils a valid data set, and message is the full text the
// validation must then return.
struct Check {
    const char* name;
    std::function<void(XmlDocDataSets&)> change;
    const char* message;  // empty: the check passes
};

// Each row starts from a valid invoice, so its message comes from its own change. Clearing both
// client codes is refused, while a tax code alone is enough. The last row breaks two things at
// once and expects the tax code message, which fixes the order: that check comes before the
// document type.
const Check kChecks[] = {
    {"company country", [](XmlDocDataSets& s) { s.TRASMISSIONE.CodNaz.clear(); },
     "Codice nazione del cedente/prestatore mancante. Controllare i dati in anagrafica azienda"},
    {"office code", [](XmlDocDataSets& s) { s.TRASMISSIONE.CodiceUfficio.clear(); },
     "Codice ufficio del committente (cliente) mancante. Controllare i dati in anagrafica cliente"},
    {"company VAT number", [](XmlDocDataSets& s) { s.AZIENDA.PIVA.clear(); },
     "Partita IVA del cedente/prestatore mancante. Controllare i dati in anagrafica azienda"},
    {"tax regime", [](XmlDocDataSets& s) { s.AZIENDA.RegimeFiscale.clear(); },
     "Regime fiscale del cedente/prestatore non impostato. Controllare i dati in anagrafica azienda"},
    {"company mail", [](XmlDocDataSets& s) { s.AZIENDA.EMail.clear(); },
     "Email del cedente/prestatore mancante. Controllare i dati in anagrafica azienda"},
    {"document type", [](XmlDocDataSets& s) { s.DOC.TipoDoc.clear(); },
     "Tipo documento non valido o non previsto nell'esportazione."},
    {"client codes", [](XmlDocDataSets& s) { s.DOC.AnagCF.clear(), s.DOC.AnagPIVA.clear(); },
     "Partita IVA e Codice fiscale non specificati per il cliente."},
    {"client tax code only", [](XmlDocDataSets& s) { s.DOC.AnagPIVA.clear(); }, ""},
    {"fund without type", [](XmlDocDataSets& s) { s.DOC.CassaImporto = M("40"); },
     "Tipologia Cassa previdenziale di appartenenza non specificata: il documento ha un contributo previdenziale, "
     "che la fattura elettronica riporta con il tipo della cassa. Impostare il campo \"Tipo Cassa\" in anagrafica "
     "Azienda e ripetere l'esportazione."},
    {"CIG without document", [](XmlDocDataSets& s) { s.DOC.OrdAcq_CIG = "Z1A2B3C4D5"; },
     "In presenza di codici C.U.P. o C.I.G. è necessario specificare un numero documento di riferimento."},
    {"first failing check wins",
     [](XmlDocDataSets& s) { s.TRASMISSIONE.CF.clear(), s.DOC.TipoDoc.clear(); },
     "Codice fiscale del cedente/prestatore mancante. Controllare i dati in anagrafica azienda"},
};

TEST_F(XMLDocTest, DataChecksStopTheWriteWithTheirMessage) {
    for (const Check& c : kChecks) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each row; otherwise the damage of earlier rows would add up and an
        // earlier check would answer for a later one.
        XmlDocDataSets sets = SamplePaInvoice();
        c.change(sets);
        EXPECT_EQ(XMLDoc::ValidaDatiFattura(sets).toStdString(), c.message);
    }
    XMLDoc writer;
    writer.XMLFile = path("rifiutato.xml");
    XmlDocDataSets sets = SamplePaInvoice();
    sets.TRASMISSIONE.CodiceUfficio.clear();
    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    // Save has to run the same checks itself: it shows one warning, returns FtelNotWritten and
    // leaves no file at the path.
    EXPECT_EQ(writer.Save(sets), FtelNotWritten);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].icon, PromptIcon::Warning);
    EXPECT_FALSE(QFileInfo::exists(writer.XMLFile));

    // A value only the official schema refuses: its complaint, no file.
    sets = SamplePaInvoice();
    // Three characters where the schema wants 5 to 12. The message must name the element's path,
    // the actual length and the allowed range.
    sets.TRASMISSIONE.Tel = "123";
    prompter.answer(PromptAnswer::Ok);
    EXPECT_EQ(writer.Save(sets), FtelNotWritten);
    // The prompter is the same as before and keeps its earlier question, so the new one is the
    // second, at index 1.
    ASSERT_EQ(prompter.asked().size(), 2u);
    EXPECT_EQ(prompter.asked()[1].text.toStdString(),
              "Fattura elettronica non generata: il dato FatturaElettronicaHeader/DatiTrasmissione/ContattiTrasmittente/"
              "Telefono è lungo 3 caratteri, ammessi da 5 a 12 (anagrafica Azienda). Correggere i dati e ripetere "
              "l'esportazione.");
    EXPECT_FALSE(QFileInfo::exists(writer.XMLFile));
}

}  // namespace
}  // namespace velmarp::test
