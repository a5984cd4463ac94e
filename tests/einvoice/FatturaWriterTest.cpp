// The e-invoice object's writer: the exact layout of the file, escaping,
// attachments, and the data it refuses rather than write an invalid file.
#include <gmock/gmock.h>

#include <QFile>
#include <QFileInfo>
#include <functional>

#include "FatturaFileTest.h"
#include "FtelErrors.h"
#include "cFTEL.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const QString kTitle = QStringLiteral("Creazione file XML  [cFTEL.FileSave]");

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FatturaWriterTest : public FatturaFileTest {};

TEST_F(FatturaWriterTest, FileBeginsWithMarkHeadLinesAndEndsEveryLineWithCrLf) {
    const QByteArray bytes = writeValid(SampleInvoice());
    const QByteArray head =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<?xml-stylesheet type=\"text/xsl\" href=\"fatturapa_v1.2.xsl\"?>\r\n"
        "<p:FatturaElettronica versione=\"FPR12\" xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" "
        "xmlns:p=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://ivaservizi.agenziaentrate.gov.it/docs/xsd/fatture/v1.2 "
        "fatturaordinaria_v1.2.xsd\" >\r\n"
        "\t<FatturaElettronicaHeader>\r\n"
        "\t\t<DatiTrasmissione>\r\n"
        "\t\t\t<IdTrasmittente>\r\n"
        "\t\t\t\t<IdPaese>IT</IdPaese>\r\n";
    EXPECT_EQ(bytes.left(head.size()), head);
    EXPECT_TRUE(bytes.endsWith("\t</FatturaElettronicaBody>\r\n</p:FatturaElettronica>\r\n"));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n"));
    // A company without phone still gets the contacts pair, with the e-mail only.
    EXPECT_THAT(Text(bytes), HasSubstr("\t\t\t<ContattiTrasmittente>\r\n\t\t\t\t<Email>studio@rossi.it</Email>\r\n"
                                       "\t\t\t</ContattiTrasmittente>\r\n"));
}

TEST_F(FatturaWriterTest, WithoutVersionNothingIsWrittenOrShown) {
    const QString file = path("x.xml");
    EXPECT_EQ(cFTEL().FileSave(SampleInvoice(), file, QString()), FtelNotWritten);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(FatturaWriterTest, EmptyValuesLeaveElementsOutButContactsStay) {
    FtelDataSets s = SampleInvoice();
    s.TRASMISSIONE.EMail.clear();
    s.DOC.Causale.clear();
    s.AZIENDA.CF.clear();
    const std::string text = Text(writeValid(s));
    EXPECT_THAT(text, HasSubstr("\t\t\t<ContattiTrasmittente>\r\n\t\t\t</ContattiTrasmittente>\r\n"));
    EXPECT_THAT(text, Not(HasSubstr("Causale")));
    EXPECT_THAT(text, Not(HasSubstr("<CodiceFiscale>01234567890")));
}

TEST_F(FatturaWriterTest, CausaleIsCutIntoSlicesOf200AfterTypographicReplacement) {
    FtelDataSets s = SampleInvoice();
    // 199 letters and a euro sign: "eu" makes the first slice 200 and leaves a "u".
    s.DOC.Causale = QString(199, 'a') + QChar(0x20AC) + QString(250, 'b');
    const std::string text = Text(writeValid(s));
    const std::string first = "<Causale>" + std::string(199, 'a') + "e</Causale>\r\n";
    const std::string second = "\t\t\t\t<Causale>u" + std::string(199, 'b') + "</Causale>\r\n";
    const std::string third = "\t\t\t\t<Causale>" + std::string(51, 'b') + "</Causale>\r\n";
    EXPECT_THAT(text, HasSubstr(first + second + third));
}

TEST_F(FatturaWriterTest, TextIsEscapedAndTypographicCharactersMadePlain) {
    FtelDataSets s = SampleInvoice();
    s.DOC.AnagRagSoc = "BIANCHI & FIGLI <SRL>";
    s.DOCRIGHE[0].Descrizione =
        QString::fromUtf8("  Parere \xE2\x80\x9C" "urgente\xE2\x80\x9D \xE2\x80\x93 l\xE2\x80\x99" "acconto di 100 \xE2\x82\xAC, caff\xC3\xA8  ");
    const std::string text = Text(writeValid(s));
    EXPECT_THAT(text, HasSubstr("<Denominazione>BIANCHI &amp; FIGLI &lt;SRL&gt;</Denominazione>"));
    EXPECT_THAT(text, HasSubstr("<Descrizione>Parere &quot;urgente&quot; - l'acconto di 100 eu, caff\xC3\xA8</Descrizione>"));
}

TEST_F(FatturaWriterTest, AttachmentsFollowOneAnotherWithoutIndentation) {
    const QString first = path("parcella & note.pdf");
    const QString second = path("dettaglio");
    {
        QFile f(first);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    {
        QFile f(second);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ab");
    }
    const std::string text =
        Text(writeValid(SampleInvoice(), {first, QString(), path("mancante.pdf"), second}));
    EXPECT_THAT(text, HasSubstr("\t\t</DatiPagamento>\r\n"
                                "<Allegati><NomeAttachment>parcella &amp; note.pdf</NomeAttachment>\r\n"
                                "<FormatoAttachment>pdf</FormatoAttachment>\r\n"
                                "<Attachment>YWJj</Attachment>\r\n"
                                "</Allegati><Allegati><NomeAttachment>dettaglio</NomeAttachment>\r\n"
                                "<Attachment>YWI=</Attachment>\r\n"
                                "</Allegati>\t</FatturaElettronicaBody>\r\n"));
}

TEST_F(FatturaWriterTest, FurtherLineDataBecomeManagementGroups) {
    FtelDataSets s = SampleInvoice();
    s.DOCRIGHE[0].AltriDati = {
        {"NUMERO", D("12.345")},
        {"DATA", QDate(2024, 1, 31)},
        {"SENZADATA", QDate()},
        {"FLAG", true},
        {"TESTO", QString("  " + QString(70, 'z'))},
        {"ALTRO", std::monostate()},
    };
    const std::string text = Text(writeValid(s));
    for (const char* group : {
             "<TipoDato>NUMERO</TipoDato>\r\n\t\t\t\t\t<RiferimentoNumero>12.35</RiferimentoNumero>",
             "<TipoDato>DATA</TipoDato>\r\n\t\t\t\t\t<RiferimentoData>2024-01-31</RiferimentoData>",
             "<TipoDato>SENZADATA</TipoDato>\r\n\t\t\t\t\t<RiferimentoData>1899-12-30</RiferimentoData>",
             "<TipoDato>FLAG</TipoDato>\r\n\t\t\t\t\t<RiferimentoTesto>S</RiferimentoTesto>",
             "<TipoDato>ALTRO</TipoDato>\r\n\t\t\t\t</AltriDatiGestionali>",
         })
        EXPECT_THAT(text, HasSubstr(group));
    EXPECT_THAT(text, HasSubstr("<RiferimentoTesto>" + std::string(60, 'z') + "</RiferimentoTesto>"));
}

TEST_F(FatturaWriterTest, ADeductionLineOfNegativeQuantityIsWrittenWithTheSignOnThePrice) {
    // 1000 of fees less 200 of advances already paid, stored as -1 x 200.
    FtelDataSets s = SampleInvoice();
    DocRigaRecord advances = s.DOCRIGHE[0];
    advances.NrRig = 2;
    advances.Descrizione = QStringLiteral("(Acconti già versati)");
    advances.Qta = D("-1");
    advances.Prz = D("200");
    advances.Imponibile = M("-200");
    s.DOCRIGHE.push_back(advances);
    s.DOCIVA[0].Imponibile = M("800");
    s.DOCIVA[0].Imposta = M("176");
    s.DOC.totDoc = M("976");
    s.DOCSCAD[0].scad = M("976");
    const std::string text = Text(writeValid(s));
    EXPECT_THAT(text, HasSubstr("<NumeroLinea>2</NumeroLinea>"));
    EXPECT_THAT(text, HasSubstr("<Quantita>1.00</Quantita>"));
    EXPECT_THAT(text, HasSubstr("<PrezzoUnitario>-200.00</PrezzoUnitario>"));
    EXPECT_THAT(text, HasSubstr("<PrezzoTotale>-200.00</PrezzoTotale>"));
    EXPECT_THAT(text, HasSubstr("<ImponibileImporto>800.00</ImponibileImporto>"));
    EXPECT_THAT(text, Not(HasSubstr("<Quantita>-")));
}

struct Refusal {
    const char* name;
    std::function<void(FtelDataSets&)> change;
    const char* message;
};

const Refusal kRefusals[] = {
    {"no lines", [](FtelDataSets& s) { s.DOCRIGHE.clear(); }, "non ha righe"},
    {"no VAT summary", [](FtelDataSets& s) { s.DOCIVA.clear(); }, "riepilogo IVA"},
    {"regime RF03", [](FtelDataSets& s) { s.AZIENDA.RegimeFiscale = "RF03"; }, "RF03"},
    {"greek letter", [](FtelDataSets& s) { s.DOCRIGHE[0].Descrizione = QString::fromUtf8("Analisi \xCE\x94"); },
     "DettaglioLinee/Descrizione (riga 1) contiene il carattere «Δ» (U+0394)"},
    {"accent in a plain field", [](FtelDataSets& s) { s.DOC.NumDoc = QString::fromUtf8("15/\xC3\xA0"); },
     "DatiGeneraliDocumento/Numero contiene il carattere «à» (U+00E0)"},
    {"control character", [](FtelDataSets& s) { s.DOC.AnagRagSoc = QString("ALFA") + QChar(7); },
     "(U+0007)"},
    {"too long", [](FtelDataSets& s) { s.AZIENDA.Denominazione = QString(81, 'A'); },
     "Anagrafica/Denominazione è lungo 81 caratteri, ammessi da 1 a 80 (anagrafica Azienda)"},
    // Refused by the check of the whole file against the official schema.
    {"phone too short", [](FtelDataSets& s) { s.TRASMISSIONE.Tel = "123"; },
     "il dato FatturaElettronicaHeader/DatiTrasmissione/ContattiTrasmittente/Telefono è lungo 3 caratteri, ammessi "
     "da 5 a 12 (anagrafica Azienda). Correggere i dati e ripetere l'esportazione."},
    {"company e-mail without a domain", [](FtelDataSets& s) { s.TRASMISSIONE.EMail = "info@studio"; },
     "ContattiTrasmittente/Email vale \"info@studio\", che non ha la forma richiesta (anagrafica Azienda)"},
    {"IBAN cut to its prefix", [](FtelDataSets& s) { s.DOCSCAD[0].iban = "IT60"; },
     "DettaglioPagamento/IBAN (rata 1) vale \"IT60\", che non ha la forma richiesta"},
    {"missing number", [](FtelDataSets& s) { s.DOC.NumDoc.clear(); },
     "FatturaElettronicaBody/DatiGenerali/DatiGeneraliDocumento/Numero manca"},
    {"missing date", [](FtelDataSets& s) { s.DOC.DtDoc = QDate(); }, "DatiGeneraliDocumento/Data manca"},
    {"unknown format", [](FtelDataSets& s) { s.TRASMISSIONE.FormatoTrasmissione = "FPR\"1"; },
     "formato di trasmissione"},
    {"instalment without method", [](FtelDataSets& s) { s.DOCSCAD[0].TipoPag.clear(); },
     "ModalitaPagamento (rata 1) manca"},
    // Refused by the exchange system's own checks, beyond the schema.
    {"contribution without a fund type",
     [](FtelDataSets& s) {
         MakeFeeNote(s);
         s.DOC.CassaTipo.clear();
     },
     "Tipologia Cassa previdenziale di appartenenza non specificata: il documento ha un contributo previdenziale"},
    {"gross unit price of a net line", [](FtelDataSets& s) { s.DOCRIGHE[0].Prz = D("1220"); },
     "linea 1, 2.2.1.11 <PrezzoTotale> non calcolato secondo le regole definite nelle specifiche tecniche (codice "
     "00423): PrezzoUnitario 1220,00 per Quantita 1,00, con sconti e maggiorazioni, dà 1220,00; PrezzoTotale "
     "indicato 1000,00."},
    {"summary taxable beyond the euro of rounding",
     [](FtelDataSets& s) {
         s.DOCIVA[0].Imponibile = M("1001.01");
         s.DOCIVA[0].Imposta = M("220.22");
         s.DOC.totDoc = M("1221.23");
     },
     "aliquota IVA 22,00%, 2.2.2.5 <ImponibileImporto> non calcolato secondo le regole definite nelle specifiche "
     "tecniche (codice 00422): le linee e il contributo cassa sommano 1000,00, il riepilogo indica 1001,01."},
    {"tax beyond the cent",
     [](FtelDataSets& s) {
         s.DOCIVA[0].Imposta = M("220.02");
         s.DOC.totDoc = M("1220.02");
     },
     "2.2.2.6 <Imposta> non calcolato secondo le regole definite nelle specifiche tecniche (codice 00421)"},
    {"a rate without its summary",
     [](FtelDataSets& s) {
         DocRigaRecord reduced = s.DOCRIGHE[0];
         reduced.NrRig = 2;
         reduced.Prz = D("100");
         reduced.Imponibile = M("100");
         reduced.AliqIVA = D("10");
         s.DOCRIGHE.push_back(reduced);
     },
     "(codice 00419): manca il riepilogo per aliquota IVA 10,00%."},
    {"a line subject to withholding without its data", [](FtelDataSets& s) { s.DOCRIGHE[0].SoggRitenuta = true; },
     "2.1.1.5 <DatiRitenuta> non presente a fronte di almeno un blocco 2.2.1 <DettaglioLinee> con 2.2.1.13 "
     "<Ritenuta> uguale a SI (codice 00411): linea 1."},
    {"a fund subject to withholding without its data",
     [](FtelDataSets& s) {
         MakeFeeNote(s);
         s.DOCRIGHE[0].SoggRitenuta = false;
         s.DOC.RitTot = Money();
     },
     "2.1.1.5 <DatiRitenuta> non presente a fronte di 2.1.1.7.6 <Ritenuta> uguale a SI (codice 00415)."},
};

TEST_F(FatturaWriterTest, DataTheSchemaWouldRefuseAreRefusedAndTheOldFileStays) {
    const QString file = path("IT01234567890_00002.xml");
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.name);
        {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        FtelDataSets s = SampleInvoice();
        r.change(s);
        ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok);
        EXPECT_EQ(cFTEL().FileSave(s, file, "1.2"), FtelNotWritten);
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked()[0].title, kTitle);
        EXPECT_EQ(prompter.asked()[0].icon, PromptIcon::Warning);
        EXPECT_THAT(prompter.asked()[0].text.toStdString(), HasSubstr(r.message));
        EXPECT_EQ(ReadAll(file), "old");
    }
}

// What the exchange system lets pass: a line total within a cent of price
// times quantity, a summary within a euro of its lines (the rounding of many
// lines), a tax within a cent.
TEST_F(FatturaWriterTest, TheExchangeSystemsTolerancesAreKept) {
    FtelDataSets s = SampleInvoice();
    s.DOCRIGHE[0].Qta = D("3");
    s.DOCRIGHE[0].Prz = D("333.33");
    s.DOCIVA[0].Imponibile = M("1001");
    s.DOCIVA[0].Imposta = M("220.23");
    s.DOC.totDoc = M("1221.23");
    s.DOCSCAD[0].scad = M("1221.23");
    EXPECT_THAT(Text(writeValid(s)), HasSubstr("<ImponibileImporto>1001.00</ImponibileImporto>"));
}

// The exchange system does not check the document's total against the
// summary: a total that leaves out a document discount already in the lines,
// or that carries a negative rounding (which the file does not write), is
// written as it is.
TEST_F(FatturaWriterTest, TheDocumentsTotalIsWrittenAsItIs) {
    const struct {
        const char* name;
        std::function<void(FtelDataSets&)> change;
        const char* written;
    } cases[] = {
        {"a document discount already in the lines",
         [](FtelDataSets& s) {
             s.DOC.ScontoTipo = "SC";
             s.DOC.ScontoPct = D("10");
             s.DOC.ScontoImp = M("111.11");
         },
         "<ImportoTotaleDocumento>1220.00</ImportoTotaleDocumento>"},
        {"a negative rounding",
         [](FtelDataSets& s) {
             s.DOC.Arrotondamento = M("-0.40");
             s.DOC.totDoc = M("1219.60");
             s.DOCSCAD[0].scad = M("1219.60");
         },
         "<ImportoTotaleDocumento>1219.60</ImportoTotaleDocumento>"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        FtelDataSets s = SampleInvoice();
        k.change(s);
        EXPECT_THAT(Text(writeValid(s)), HasSubstr(k.written));
    }
}

TEST_F(FatturaWriterTest, AMissingFolderIsReportedAndReturnsItsErrorNumber) {
    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    EXPECT_EQ(cFTEL().FileSave(SampleInvoice(), path("nessuna/cartella/f.xml"), "1.2"), ErrFolderNotFound);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, kTitle);
    EXPECT_THAT(prompter.asked()[0].text.toStdString(), HasSubstr("Errore 76"));
}

}  // namespace
}  // namespace velmarp::test
