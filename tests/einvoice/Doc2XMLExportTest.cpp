// The export of stored documents, made by the documents core and the
// due-date engine, as FatturaPA files: each kind of document gives a file the
// official schema accepts, and the progressive, the work folder and the audit
// row agree whatever happens.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QCoreApplication>
#include <cerrno>
#include <functional>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "AtomicFile.h"
#include "FatturaTestData.h"
#include "ExchangeRules.h"
#include "XmlFormat.h"
#include "calc/StoredDocumentCalc.h"
#include "collections/CollectionsDatabase.h"
#include "documents/DocumentsDatabase.h"
#include "core/LocalDateTime.h"
#include "counters/DocumentCounters.h"
#include "db/Connection.h"
#include "duedates/DueDateGeneration.h"
#include "engine/EditorEngine.h"
#include "export/Doc2XML.h"
#include "ProgramHost.h"
#include "cFTEL.h"
#include "fatturapa/EinvoiceExportRun.h"
#include "fatturapa/frmDocFTEL.h"
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "Catalogues.h"
#include "seeds/ShippedVatCodes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestPaths.h"
#include "support/Refusals.h"

namespace velmarp::test {
namespace {

class Doc2XMLExportTest : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        db::Connection& c = db_.connection();
        schema::AddShippedVatCodes(c, {"E10"});
        const db::Dialect& d = c.dialect();
        c.execute("UPDATE Ditta SET DtDenominazione = 'Studio Bianchi', Nazione = 'IT', " +
                  d.identifier("dtcodice fiscale") + " = '01234567897', " + d.identifier("dtpartita iva") +
                  " = '01234567897', " + d.identifier("dte-mail") +
                  " = 'studio@example.it', RegimeFiscale = 'RF01', DtIndirizzo = 'Corso Italia 8', DtCap = '20122', "
                  "DtCitta = 'Milano', Prov = 'MI', TipoCassa = 'TC22', Tel1 = '02 1234567890123'");
        c.execute("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclindirizzo, cmclcap, cmclcitta, cmclcodprov, "
                  "cmclcodnaz, cmclpiva, cmclcfiscale, CodUfficioPA, PEC, cmclpersfis, PFNome, PFCognome) VALUES "
                  "('000001', 'Rossi Costruzioni Srl', 'Via Roma 1', '00100', 'Roma', 'RM', 'IT', '09876543217', "
                  "'', 'ABC1234', '', ?, '', ''), "
                  "('PA0001', 'Comune di Prova', 'Piazza Municipio 1', '10100', 'Torino', 'TO', 'IT', '', "
                  "'80012345678', 'UFABCD', '', ?, '', ''), "
                  "('PF0001', 'Verdi Mario', 'Via Po 3', '40100', 'Bologna', 'BO', 'IT', '', 'VRDMRA80A01A944X', '', "
                  "'mario.verdi@pec.example.it', ?, 'Mario', 'Verdi')",
                  {Value(false), Value(false), Value(true)});
        c.execute("INSERT INTO Articoli (CodArt, Descrizione, TipoZaru, PctRicalcolo) VALUES ('CPA', 'Contributo', 2, ?)",
                  {Value(D("4"))});
        c.execute("INSERT INTO TabCauMagaz (Codice, Descrizione) VALUES ('VEN', 'Vendita')");
        c.execute("INSERT INTO Tabelle (Cat, Cod, X1) VALUES ('RI', 'RA', 'A')");
        c.execute("INSERT INTO TabBanch (Codice_Banca, Descrizione_Banca, IBAN, CIN, Codice_ABI, Codice_CAB, CC, "
                  "BancaPropria) VALUES ('B1', 'Banca Uno', 'IT60', 'X', '05428', '11101', '000000123456', ?)",
                  {Value(true)});
        db_.addCurrency("USD", "#,##0.00", "1.1");
    }

    // Stores the document with its due dates (none with `dueDates` off).
    void store(StoredDoc doc, bool dueDates = true) {
        db_.storeDocument(doc);
        db_.connection().execute("UPDATE MovMagTestata SET Causale = 'VEN' WHERE Numero = ?", {Value(doc.numero)});
        if (dueDates) {
            const int sign = QString::fromLatin1(doc.tipoDoc) == "NC" ? -1 : 1;
            ASSERT_EQ(collections::CreaScadenze(db_.context(), 1, 0, doc.numero, sign), 0);
        }
    }
    void recalc(long long numero) {
        Money total;
        ASSERT_EQ(documents::RecalcDocTotals(db_.context(), 1, numero, total), 0);
    }
    Doc2XMLResult exportDoc(long long numero) { return Doc2XML(db_.context(), dir_.path(), 1, numero); }
    QByteArray exported(long long numero) {
        const Doc2XMLResult r = exportDoc(numero);
        EXPECT_TRUE(r.written) << prompts_.asked().size();
        QFile f(r.fileName);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << r.fileName.toStdString();
        const QByteArray bytes = f.readAll();
        const QStringList errors = ShippedFatturaSchema().validate(bytes);
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString() << "\n" << bytes.toStdString();
        return bytes;
    }
    long long counter() {
        const db::Recordset rs =
            db_.connection().query("SELECT CTUltimoNumero FROM Contatori WHERE CTEsercizio = 0 AND CTQuale = 'FTEL'");
        return rs.isEmpty() ? -1 : rs.integer("CTUltimoNumero");
    }
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    CollectionsDatabase db_{GetParam()};
    QTemporaryDir dir_;
    ScriptedPrompter prompts_;
};

bool Has(const QByteArray& bytes, const char* text) { return bytes.contains(text); }

// However many contribution lines an invoice holds, every amount it bills
// reaches the file and the file is valid: a contribution line that bills
// nothing is left out; lines alike add up in the contribution block; a line
// at another rate, or an invoice with nothing but the contribution (made at a
// collection that covered only it), is written as a line of its own.
TEST_P(Doc2XMLExportTest, EveryContributionLineReachesTheFile) {
    const struct Case {
        const char* name;
        std::vector<DocRow> rows;
        std::vector<bool> contribution;  // by row
        const char* fundAmount;          // the block's ImportoContributoCassa, nullptr without a block
        int lines;                       // the DettaglioLinee written
    } cases[] = {
        {"a contribution of nothing", {{"1", "1000"}, {"1", "0"}}, {false, true}, nullptr, 1},
        {"two contributions alike", {{"1", "1000"}, {"1", "20"}, {"1", "20"}}, {false, true, true}, "40.00", 1},
        {"the contribution alone", {{"1", "40"}}, {true}, nullptr, 1},
        {"a contribution at another rate", {{"1", "1000"}, {"1", "40"}, {"1", "10", "10"}}, {false, true, true},
         "40.00", 2},
    };
    long long numero = 10;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        store({++numero, QDate(2026, 3, 2), "RD", k.rows, "FATT", "EUR", "1", "000001", "", 0}, false);
        for (size_t i = 0; i < k.contribution.size(); ++i)
            if (k.contribution[i])
                db_.connection().execute("UPDATE MovimentiMagazzino SET Articolo = 'CPA', TipoZaru = 2 WHERE Numero = ? "
                                         "AND NumRiga = ?",
                                         {Value(numero), Value(int(i) + 1)});
        recalc(numero);
        ASSERT_EQ(collections::CreaScadenze(db_.context(), 1, 0, numero, 1), 0);
        const QByteArray file = exported(numero);
        EXPECT_TRUE(ArithmeticComplaints(file).isEmpty()) << ArithmeticComplaints(file).join('\n').toStdString();
        EXPECT_EQ(file.count("<DatiCassaPrevidenziale>"), k.fundAmount ? 1 : 0) << file.toStdString();
        if (k.fundAmount)
            EXPECT_TRUE(file.contains(QByteArray("<ImportoContributoCassa>") + k.fundAmount)) << file.toStdString();
        EXPECT_EQ(file.count("<DettaglioLinee>"), k.lines) << file.toStdString();
    }
}

TEST_P(Doc2XMLExportTest, EachKindOfStoredDocumentGivesAFileTheSchemaAccepts) {
    // A fee note: a fee with withholding and the contribution, two instalments by bank transfer.
    store({1, QDate(2026, 3, 2), "BO3060", {{"1", "1000", "22", "20"}, {"1", "40", "22"}}, "FATT", "EUR", "1",
           "000001", "", 0},
          false);
    db_.connection().execute("UPDATE MovimentiMagazzino SET Articolo = 'CPA', TipoZaru = 2, CodRit = '', AliqRit = 0 "
                             "WHERE Numero = 1 AND NumRiga = 2");
    recalc(1);
    ASSERT_EQ(collections::CreaScadenze(db_.context(), 1, 0, 1, 1), 0);
    // The bank the instalments are paid to, as the schedule assigns it.
    db_.connection().execute("UPDATE ScadRighe SET BancaAppoggio = 'B1'");
    const QByteArray fee = exported(1);
    EXPECT_TRUE(Has(fee, "<FormatoTrasmissione>FPR12</FormatoTrasmissione>"));
    EXPECT_TRUE(Has(fee, "<CodiceDestinatario>ABC1234</CodiceDestinatario>"));
    EXPECT_TRUE(Has(fee, "<ImportoRitenuta>200.00</ImportoRitenuta>"));
    EXPECT_TRUE(Has(fee, "<CausalePagamento>A</CausalePagamento>"));
    EXPECT_TRUE(Has(fee, "<TipoCassa>TC22</TipoCassa>"));
    EXPECT_TRUE(Has(fee, "<ImponibileCassa>1000.00</ImponibileCassa>"));
    EXPECT_FALSE(Has(fee, "<NumeroLinea>2</NumeroLinea>"));
    EXPECT_TRUE(Has(fee, "<CondizioniPagamento>TP01</CondizioniPagamento>"));
    EXPECT_EQ(fee.count("<DettaglioPagamento>"), 2);
    EXPECT_TRUE(Has(fee, "<ModalitaPagamento>MP05</ModalitaPagamento>"));
    EXPECT_TRUE(Has(fee, "<IBAN>IT60X0542811101000000123456</IBAN>")) << fee.toStdString();
    EXPECT_TRUE(Has(fee, "<Causale>VENDITA</Causale>"));

    // A credit note: its instalment is written positive, like its total.
    store({2, QDate(2026, 3, 3), "RD", {{"1", "100", "22"}}, "NC"});
    const QByteArray credit = exported(2);
    EXPECT_TRUE(Has(credit, "<TipoDocumento>TD04</TipoDocumento>"));
    EXPECT_TRUE(Has(credit, "<ImportoPagamento>122.00</ImportoPagamento>")) << credit.toStdString();
    EXPECT_TRUE(Has(credit, "<CondizioniPagamento>TP02</CondizioniPagamento>"));

    // A public administration, then a natural person reached by certified mail.
    store({3, QDate(2026, 3, 4), "RD", {{"2", "50", "22"}}, "FATT", "EUR", "1", "PA0001"});
    const QByteArray pa = exported(3);
    EXPECT_TRUE(Has(pa, "<FormatoTrasmissione>FPA12</FormatoTrasmissione>"));
    EXPECT_TRUE(Has(pa, "<CodiceDestinatario>UFABCD</CodiceDestinatario>"));
    store({4, QDate(2026, 3, 5), "RD", {{"1", "80", "22"}}, "FATT", "EUR", "1", "PF0001"});
    const QByteArray person = exported(4);
    EXPECT_TRUE(Has(person, "<CodiceDestinatario>0000000</CodiceDestinatario>"));
    EXPECT_TRUE(Has(person, "<PECDestinatario>mario.verdi@pec.example.it</PECDestinatario>"));
    EXPECT_TRUE(Has(person, "<Nome>Mario</Nome>"));

    // An exempt line, without instalments.
    store({5, QDate(2026, 3, 6), "RD", {{"1", "100", "22"}, {"1", "30", "0"}}}, false);
    db_.connection().execute("UPDATE MovimentiMagazzino SET CodIVA = 'E10' WHERE Numero = 5 AND NumRiga = 2");
    recalc(5);
    const QByteArray exempt = exported(5);
    EXPECT_TRUE(Has(exempt, "<Natura>N4</Natura>"));
    EXPECT_FALSE(Has(exempt, "<DatiPagamento>"));

    // Another currency: every amount in the currency written as Divisa.
    store({6, QDate(2026, 3, 7), "RD", {{"1", "110", "22", "20"}}, "FATT", "USD", "1.1"});
    const db::Recordset h = db_.connection().query("SELECT Totale, c_Totale FROM MovMagTestata WHERE Numero = 6");
    ASSERT_NE(h.money("Totale"), h.money("c_Totale"));
    const QByteArray usd = exported(6);
    const std::string total = FormatNumeroXml(h.money("Totale"), 2).toStdString();
    EXPECT_TRUE(Has(usd, "<Divisa>USD</Divisa>"));
    EXPECT_TRUE(Has(usd, ("<ImportoTotaleDocumento>" + total + "</ImportoTotaleDocumento>").c_str()));
    EXPECT_TRUE(Has(usd, "<ImportoRitenuta>22.00</ImportoRitenuta>")) << usd.toStdString();
    EXPECT_TRUE(prompts_.asked().empty());
}

TEST_P(Doc2XMLExportTest, PaymentMethodsWithholdingCausalAndExemptionEdges) {
    // Three instalments typed by hand: lower case and an unknown type.
    store({1, QDate(2026, 3, 2), "RB306090", {{"1", "300", "22", "20"}, {"1", "30", "0"}}}, false);
    db_.connection().execute("UPDATE MovimentiMagazzino SET CodIVA = 'E10' WHERE Numero = 1 AND NumRiga = 2");
    recalc(1);
    ASSERT_EQ(collections::CreaScadenze(db_.context(), 1, 0, 1, 1), 0);
    db_.connection().execute("UPDATE ScadRighe SET Tipo = CASE NRata WHEN 1 THEN 'rb' WHEN 2 THEN 'XX' ELSE 'co' END");
    // A withholding amount with no line carrying a withholding code; a note of its own.
    db_.connection().execute("UPDATE MovimentiMagazzino SET CodRit = '' WHERE Numero = 1");
    db_.connection().execute("UPDATE MovMagTestata SET Note = 'Consulenza di marzo' WHERE Numero = 1");
    const QByteArray file = exported(1);
    EXPECT_EQ(file.count("<DettaglioPagamento>"), 3);
    const qsizetype mp12 = file.indexOf("<ModalitaPagamento>MP12</ModalitaPagamento>");
    const qsizetype mp05 = file.indexOf("<ModalitaPagamento>MP05</ModalitaPagamento>");
    const qsizetype mp01 = file.indexOf("<ModalitaPagamento>MP01</ModalitaPagamento>");
    EXPECT_TRUE(mp12 > 0 && mp05 > mp12 && mp01 > mp05) << file.toStdString();
    EXPECT_TRUE(Has(file, "<CondizioniPagamento>TP01</CondizioniPagamento>"));
    EXPECT_FALSE(Has(file, "<DatiRitenuta>"));
    EXPECT_TRUE(Has(file, "<Causale>Consulenza di marzo</Causale>"));
    EXPECT_TRUE(Has(file, "<RiferimentoNormativo>Esente art. 10 DPR 633/72</RiferimentoNormativo>"));
    EXPECT_TRUE(Has(file, "<EsigibilitaIVA>I</EsigibilitaIVA>"));
}

// The discounts of the first line of a file, "SC 10.00%" for a percentage
// and "SC 1.25" for an amount, joined by "|", and its PrezzoTotale.
struct FirstLine {
    QString discounts;
    QString total;
};

FirstLine FirstLineOf(const QByteArray& bytes) {
    FirstLine line;
    QStringList discounts;
    QXmlStreamReader xml(bytes);
    QString tipo;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("DettaglioLinee")) break;
        if (token != QXmlStreamReader::StartElement) continue;
        const QString name = xml.name().toString();
        if (name == "Tipo") tipo = xml.readElementText();
        else if (name == "Percentuale") discounts << tipo + ' ' + xml.readElementText() + '%';
        else if (name == "Importo") discounts << tipo + ' ' + xml.readElementText();
        else if (name == "PrezzoTotale") line.total = xml.readElementText();
    }
    line.discounts = discounts.join('|');
    return line;
}

// A row as the editor makes it: its discounts and the amounts its engine
// computes from them.
struct EditedRow {
    const char* qta;
    const char* prezzo;
    const char *sc1 = "0", *sc2 = "0", *sc3 = "0", *scExtra = "0", *scVal = "0", *scInc1 = "0", *scInc2 = "0";
};

// Every discount of a row goes into the e-invoice line in the order the
// editor applies it (the percentages on the price, the amount off the unit
// price, the percentages on the amount), and the line's total is the row's
// amount as the editor computed it, which the discounts written give back as
// the exchange system checks it. Each document has a plain second row.
TEST_P(Doc2XMLExportTest, EveryDiscountOfARowIsWrittenAndTheLineAddsUp) {
    const struct {
        const char* name;
        bool vatInclusive;
        EditedRow row;
        const char* discounts;
    } cases[] = {
        {"sc1", false, {"3", "33.33", "10"}, "SC 10.00%"},
        {"sc2", false, {"3", "33.33", "0", "12.5"}, "SC 12.50%"},
        {"sc3", false, {"4", "19.99", "0", "0", "7"}, "SC 7.00%"},
        {"scExtra", false, {"4", "19.99", "0", "0", "0", "3.5"}, "SC 3.50%"},
        {"scVal", false, {"5", "19.99", "0", "0", "0", "0", "1.25"}, "SC 1.25"},
        {"scInc1", false, {"2", "100", "0", "0", "0", "0", "0", "50"}, "SC 50.00%"},
        {"scInc2", false, {"3", "33.33", "0", "0", "0", "0", "0", "0", "15"}, "SC 15.00%"},
        {"every one", false, {"7", "19.99", "10", "5", "2.5", "1", "0.37", "3", "2"},
         "SC 10.00%|SC 5.00%|SC 2.50%|SC 1.00%|SC 0.37|SC 3.00%|SC 2.00%"},
        {"sc3 and scVal as surcharges", false, {"3", "10.01", "0", "0", "-10", "0", "-0.33"}, "MG 10.00%|MG 0.33"},
        {"a deduction with an amount off", false, {"-2", "50", "0", "0", "0", "0", "5"}, "MG 5.00"},
        {"VAT included, sc3 and scVal", true, {"3", "12.20", "0", "0", "10", "0", "1.22"}, "SC 10.00%|SC 1.00"},
        {"VAT included, every one", true, {"7", "24.40", "10", "5", "2.5", "1", "0.61", "3", "2"},
         "SC 10.00%|SC 5.00%|SC 2.50%|SC 1.00%|SC 0.50|SC 3.00%|SC 2.00%"},
        {"VAT included, scExtra and scInc2", true, {"11", "9.99", "0", "0", "0", "4", "0", "0", "7"},
         "SC 4.00%|SC 7.00%"},
    };
    db::Connection& c = db_.connection();
    long long numero = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ++numero;
        store({numero, QDate(2026, 3, 2), "RD", {{"1", "1", "22"}, {"1", "500", "22"}}}, false);
        documents::EditorSettings settings;
        settings.vatInclusive = k.vatInclusive;
        documents::EditorEngine editor(settings);
        const EditedRow& e = k.row;
        for (const EditedRow& typed : {e, EditedRow{"1", "500"}}) {
            documents::EditorRow row;
            row.qta = D(typed.qta);
            row.prezzo = D(typed.prezzo);
            row.sc1 = D(typed.sc1);
            row.sc2 = D(typed.sc2);
            row.sc3 = D(typed.sc3);
            row.scextra = D(typed.scExtra);
            row.scval = D(typed.scVal);
            row.scInc1 = D(typed.scInc1);
            row.scInc2 = D(typed.scInc2);
            row.codIva = "22";
            row.aliqIva = D("22");
            editor.rows().push_back(row);
            editor.RecalcRow(editor.rows().size() - 1, false);
        }
        for (size_t i = 0; i < editor.rows().size(); ++i) {
            const documents::EditorRow& r = editor.rows()[i];
            c.execute("UPDATE MovimentiMagazzino SET Quantita = ?, Costounitario = ?, sc1 = ?, sc2 = ?, sc3 = ?, "
                      "scExtra = ?, scVal = ?, scInc1 = ?, scInc2 = ?, PrzNetto = ?, TotImp = ?, TotIVA = ?, "
                      "TotRiga = ? WHERE Numero = ? AND NumRiga = ?",
                      {Value(r.qta), Value(r.prezzo), Value(r.sc1), Value(r.sc2), Value(r.sc3), Value(r.scextra),
                       Value(r.scval), Value(r.scInc1), Value(r.scInc2), Value(r.przNetto), Value(r.imponibile),
                       Value(r.imposta), Value(r.totale), Value(numero), Value(int(i) + 1)});
        }
        c.execute("UPDATE MovMagTestata SET flgIVAIncl = ? WHERE Numero = ?", {Value(k.vatInclusive), Value(numero)});
        recalc(numero);

        const QByteArray file = exported(numero);
        EXPECT_TRUE(ArithmeticComplaints(file).isEmpty()) << file.toStdString();
        const FirstLine line = FirstLineOf(file);
        EXPECT_EQ(line.discounts, k.discounts) << file.toStdString();
        const Money amount = documents::RoundAmount(editor.rows()[0].imponibile, 2, documents::AmountRounding::HalfUp);
        EXPECT_EQ(line.total, QString::fromLatin1(FormatNumeroXml(amount, 8)));
    }
    EXPECT_TRUE(prompts_.asked().empty()) << prompts_.asked().back().text.toStdString();
}

// A withholding code at 0 % leaves the document without withholding: a row
// carrying it, a fee or the contribution, would be declared subject with no
// withholding data, which the exchange system refuses. The export refuses it
// first, saying why, before a number is taken; with a rate the document
// carries withholding and the file its data.
TEST_P(Doc2XMLExportTest, AWithholdingCodeAtZeroIsRefusedBeforeANumberIsTaken) {
    store({1, QDate(2026, 3, 2), "RD", {{"1", "100", "22"}}});
    ASSERT_TRUE(exportDoc(1).written);
    const QStringList before = files();
    const long long taken = counter();
    db::Connection& c = db_.connection();
    store({2, QDate(2026, 3, 3), "RD", {{"1", "1000", "22"}, {"1", "40", "22"}}}, false);
    c.execute("UPDATE MovimentiMagazzino SET Articolo = 'CPA' WHERE Numero = 2 AND NumRiga = 2");
    for (const int row : {1, 2}) {
        SCOPED_TRACE(row == 1 ? "a fee" : "the contribution");
        c.execute("UPDATE MovimentiMagazzino SET CodRit = CASE WHEN NumRiga = ? THEN 'RA' ELSE '' END, AliqRit = 0 "
                  "WHERE Numero = 2",
                  {Value(row)});
        recalc(2);
        prompts_.answer(PromptAnswer::Ok);
        const qsizetype asked = prompts_.asked().size();
        EXPECT_FALSE(exportDoc(2).written);
        EXPECT_EQ(prompts_.asked().size() > size_t(asked) ? prompts_.asked().back().text : QString(),
                  "Il documento non ha ritenuta d'acconto, ma le sue righe indicano il codice ritenuta RA: la fattura "
                  "elettronica le dichiarerebbe soggette a ritenuta senza i dati della ritenuta, e il Sistema di "
                  "Interscambio la scarterebbe (codice 00411). Togliere il codice ritenuta dalle righe o usarne uno "
                  "con aliquota maggiore di zero.\r\n");
        EXPECT_EQ(counter(), taken);
        EXPECT_EQ(files(), before);
    }
    c.execute("UPDATE MovimentiMagazzino SET CodRit = 'RA', AliqRit = ? WHERE Numero = 2", {Value(D("20"))});
    recalc(2);
    const QByteArray file = exported(2);
    EXPECT_TRUE(Has(file, "<DatiRitenuta>")) << file.toStdString();
    EXPECT_TRUE(Has(file, "<AliquotaRitenuta>20.00</AliquotaRitenuta>"));
    EXPECT_EQ(file.count("<Ritenuta>SI</Ritenuta>"), 2);
}

TEST_P(Doc2XMLExportTest, NamesCounterAndLogAgreeAndNoFileIsEverReplaced) {
    store({1, QDate(2026, 3, 2), "RD", {{"1", "100", "22"}}});
    store({2, QDate(2026, 3, 3), "RD", {{"1", "200", "22"}}});
    // The first export creates the counter: progressive 1.
    const Doc2XMLResult first = exportDoc(1);
    ASSERT_TRUE(first.written);
    EXPECT_EQ(QFileInfo(first.fileName).fileName(), "IT01234567897_00001.xml");
    EXPECT_EQ(counter(), 2);
    const db::Recordset log = db_.connection().query(
        "SELECT Log, RifN1, RifN2 FROM LOG WHERE Tipo = 'DOC' AND Operazione = 'DOCFTEL' ORDER BY ID");
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.text("Log"), "Esportato in XML - file: " + first.fileName);
    EXPECT_EQ(log.integer("RifN2"), 1);

    // A file already there under the next name is kept; the next number is used.
    {
        QFile other(dir_.filePath("IT01234567897_00002.xml"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("di un'altra postazione");
    }
    const Doc2XMLResult second = exportDoc(2);
    ASSERT_TRUE(second.written);
    EXPECT_EQ(QFileInfo(second.fileName).fileName(), "IT01234567897_00003.xml");
    QFile kept(dir_.filePath("IT01234567897_00002.xml"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "di un'altra postazione");
    EXPECT_EQ(counter(), 4);

    // Hexadecimal in five digits.
    EXPECT_EQ(EinvoiceFileName("IT", "01234567897", "x", 26), "IT01234567897_0001A.xml");
    EXPECT_EQ(EinvoiceFileName("IT", "", "01234567897", 0xFFFFF), "IT01234567897_FFFFF.xml");
}

TEST_P(Doc2XMLExportTest, RefusalsAndFailuresLeaveCounterFolderAndLogAsTheyWere) {
    store({1, QDate(2026, 3, 2), "RD", {{"1", "100", "22"}}});
    ASSERT_TRUE(exportDoc(1).written);
    const QStringList before = files();
    auto logRows = [&] { return db_.connection().query("SELECT COUNT(*) AS n FROM LOG WHERE Operazione = 'DOCFTEL'").integer("n"); };

    // The pre-check refuses a client outside Italy: its text, nothing else (the
    // waiting file stays where it was, though the user agreed to replace it).
    db_.connection().execute("UPDATE TbClient SET cmclcodnaz = 'FR' WHERE cmclcodcli = '000001'");
    prompts_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    EXPECT_FALSE(exportDoc(1).written);
    ASSERT_EQ(prompts_.asked().size(), 2u);
    EXPECT_TRUE(prompts_.asked()[0].text.contains(before.first())) << prompts_.asked()[0].text.toStdString();
    EXPECT_TRUE(prompts_.asked()[1].text.startsWith("Documento non elaborabile")) << prompts_.asked()[1].text.toStdString();
    db_.connection().execute("UPDATE TbClient SET cmclcodnaz = 'IT' WHERE cmclcodcli = '000001'");

    // A VAT summary its lines do not add up to, as the exchange system checks it: its rule, no number.
    db_.connection().execute("UPDATE MovMagExt SET dbl1 = ? WHERE Tipo = 'IVA'", {Value(*Money::parse("102"))});
    prompts_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    EXPECT_FALSE(exportDoc(1).written);
    EXPECT_TRUE(prompts_.asked().back().text.contains("2.2.2.5 <ImponibileImporto> non calcolato"))
        << prompts_.asked().back().text.toStdString();
    db_.connection().execute("UPDATE MovMagExt SET dbl1 = ? WHERE Tipo = 'IVA'", {Value(*Money::parse("100"))});

    // No work folder: refused before a number is taken.
    prompts_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(Doc2XML(db_.context(), QString(), 1, 1).written);
    EXPECT_TRUE(prompts_.asked().back().text.contains("cartella di lavoro"));

    // A work folder that does not exist: rolled back, then told (the earlier file, in another folder, is not asked about).
    prompts_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(Doc2XML(db_.context(), dir_.filePath("manca"), 1, 1).written);

    // A progressive past FFFFF: refused, the counter as it was.
    db_.connection().execute("UPDATE Contatori SET CTUltimoNumero = ? WHERE CTEsercizio = 0 AND CTQuale = 'FTEL'",
                             {Value(MaxEinvoiceProgressive + 1)});
    prompts_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    EXPECT_FALSE(exportDoc(1).written);
    EXPECT_TRUE(prompts_.asked().back().text.contains("FFFFF")) << prompts_.asked().back().text.toStdString();
    EXPECT_EQ(counter(), MaxEinvoiceProgressive + 1);
    db_.connection().execute("UPDATE Contatori SET CTUltimoNumero = 2 WHERE CTEsercizio = 0 AND CTQuale = 'FTEL'");

    EXPECT_EQ(counter(), 2);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(logRows(), 1);
}

// Each value the pre-check looks at, wrong and right: a wrong one is refused
// with its message before anything changes, a right one is written; a value
// only the schema knows (a phone number) is refused by the schema check with
// the element's path, before a number is taken.
TEST_P(Doc2XMLExportTest, CompanyAndClientValuesAreCheckedBeforeANumberIsTaken) {
    store({1, QDate(2026, 3, 2), "RD", {{"1", "100", "22"}}});
    ASSERT_TRUE(exportDoc(1).written);
    db::Connection& c = db_.connection();
    const db::Dialect& d = c.dialect();
    const QStringList before = files();
    auto logRows = [&] { return c.query("SELECT COUNT(*) AS n FROM LOG WHERE Operazione = 'DOCFTEL'").integer("n"); };
    const QString company = "Ditta";
    const QString client = "TbClient WHERE cmclcodcli = '000001'";
    const QString azienda = ", verificare i dati in anagrafica Azienda.";
    struct Row {
        QString table;
        QString column;
        const char* value;
        QString refusal;  // empty: written
    } rows[] = {
        {company, d.identifier("dte-mail"), "info@studio", "Email aziendale non valida" + azienda},
        {company, d.identifier("dte-mail"), "a@b.it", "Email aziendale non valida" + azienda},
        {company, d.identifier("dte-mail"), "fatture@studio.bianchi.it", ""},
        {company, d.identifier("dtcodice fiscale"), "0123456789", "Codice Fiscale non valido" + azienda},
        {company, d.identifier("dtcodice fiscale"), "BNCMRA70A01F205Z", ""},
        {company, "DtCap", "2012", "CAP non impostato o non valido" + azienda},
        {company, "DtCap", "", "CAP non impostato o non valido" + azienda},
        {client, "cmclcfiscale", "rssmra80a01f205x", "Codice fiscale del cliente non valido, codice cliente: 000001"},
        {client, "cmclcfiscale", "RSSMRA80A01F205X", ""},
        {client, "cmclcap", "001", "CAP del cliente non valido, codice cliente: 000001"},
        {client, "cmclcap", "00184", ""},
        {company, "Tel1", "123",
         "Fattura elettronica non generata: il dato FatturaElettronicaHeader/DatiTrasmissione/ContattiTrasmittente/"
         "Telefono è lungo 3 caratteri, ammessi da 5 a 12 (anagrafica Azienda). Correggere i dati e ripetere "
         "l'esportazione."},
    };
    long long expectedCounter = counter();
    int expectedLog = int(logRows());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        const QString set = "UPDATE " + r.table.section(' ', 0, 0) + " SET " + r.column + " = ? " +
                            (r.table.contains(' ') ? r.table.section(' ', 1) : QString());
        const db::Recordset old = c.query("SELECT " + r.column + " AS v FROM " + r.table);
        c.execute(set, {Value(QString::fromUtf8(r.value))});
        const qsizetype asked = prompts_.asked().size();
        // The first export's file still waits: the new export is asked about first.
        prompts_.answer(PromptAnswer::Yes);
        if (!r.refusal.isEmpty()) prompts_.answer(PromptAnswer::Ok);
        const Doc2XMLResult result = exportDoc(1);
        if (r.refusal.isEmpty()) {
            EXPECT_TRUE(result.written);
            ASSERT_EQ(prompts_.asked().size(), size_t(asked + 1));
            ++expectedCounter;
            ++expectedLog;
            QFile::remove(result.fileName);
            // The first file back in the folder, waiting as before.
            ASSERT_TRUE(QFile::rename(dir_.filePath("Sostituiti/" + before.first()), dir_.filePath(before.first())));
        } else {
            EXPECT_FALSE(result.written);
            ASSERT_EQ(prompts_.asked().size(), size_t(asked + 2));
            EXPECT_TRUE(prompts_.asked().back().text.startsWith(r.refusal)) << prompts_.asked().back().text.toStdString();
        }
        EXPECT_EQ(counter(), expectedCounter);
        EXPECT_EQ(files(), before);
        EXPECT_EQ(logRows(), expectedLog);
        c.execute(set, {old.value("v")});
    }
    // A certified mail the schema refuses, natural person or not.
    c.execute("UPDATE TbClient SET CodUfficioPA = '', PEC = 'fatture@@pec.it', cmclpersfis = ? "
              "WHERE cmclcodcli = '000001'", {Value(true)});
    prompts_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    EXPECT_FALSE(exportDoc(1).written);
    EXPECT_TRUE(prompts_.asked().back().text.startsWith(
        "PEC destinatario non valida. Verificare l'anagrafica cliente, codice: 000001"));
    c.execute("UPDATE TbClient SET PEC = 'fatture@pec.rossi.it' WHERE cmclcodcli = '000001'");
    prompts_.answer(PromptAnswer::Yes);
    EXPECT_TRUE(exported(1).contains("<PECDestinatario>fatture@pec.rossi.it</PECDestinatario>"));
}

// The account the client pays into: the company's own bank, from the parts
// its record keeps ("IT60", CIN, ABI, CAB, account), whole and checked; a
// record holding a whole IBAN gives it whole. Parts that do not make a valid
// IBAN are refused, naming whose account it is, before the file's number is
// taken; a company without an account writes none.
TEST_P(Doc2XMLExportTest, InstalmentsWithoutABankOfTheirOwnCarryTheCompanysWholeIban) {
    store({1, QDate(2026, 3, 2), "RD", {{"1", "100", "22"}}});
    db::Connection& c = db_.connection();
    struct Row {
        const char* prefix;
        const char* cin;
        const char* account;
        const char* iban;  // empty: no IBAN element; nullptr: refused
    } rows[] = {
        {"IT60", "X", "123456", "IT60X0542811101000000123456"},
        {"IT60", "X", "000000123456", "IT60X0542811101000000123456"},
        {"", "", "BE68 5390 0754 7034", "BE68539007547034"},
        {"", "", "", ""},
        {"IT61", "X", "123456", nullptr},
        {"IT60", "", "123456", nullptr},
        {"IT60", "X", "", nullptr},
        {"IT60", "X", "1234567890123", nullptr},
    };
    const QString refusal = "Fattura elettronica non generata: le coordinate bancarie dell'azienda (banca B1, "
                            "anagrafica Azienda) non formano un IBAN valido";
    bool waiting = false;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.prefix + std::string(r.cin) + r.account);
        c.execute("UPDATE Ditta SET CodBanca = 'B1', IBAN = ?, CIN = ?, ContoCorrente = ?",
                  {Value(QString(r.prefix)), Value(QString(r.cin)), Value(QString(r.account))});
        // The file of the row before still waits: the new export is asked about first.
        if (waiting) prompts_.answer(PromptAnswer::Yes);
        if (!r.iban) {
            const long long before = counter();
            const QStringList filesBefore = files();
            prompts_.answer(PromptAnswer::Ok);
            EXPECT_FALSE(exportDoc(1).written);
            EXPECT_TRUE(prompts_.asked().back().text.startsWith(refusal)) << prompts_.asked().back().text.toStdString();
            EXPECT_EQ(counter(), before);
            EXPECT_EQ(files(), filesBefore);
            continue;
        }
        const QByteArray file = exported(1);
        waiting = true;
        if (*r.iban) {
            EXPECT_TRUE(Has(file, ("<IBAN>" + std::string(r.iban) + "</IBAN>").c_str())) << file.toStdString();
        } else {
            EXPECT_FALSE(Has(file, "<IBAN>"));
        }
        EXPECT_TRUE(Has(file, "<DettaglioPagamento>"));
    }
}

// An instalment paid into one of the company's banks carries that bank's IBAN,
// its account brought to twelve digits (27 characters in all), and a bank whose
// parts do not check is refused by name before a number is taken; a client's
// bank, where a Ri.Ba. is drawn, is named by its ABI and CAB, never as an IBAN.
TEST_P(Doc2XMLExportTest, AnInstalmentsBankGivesTheAccountTheClientPaysInto) {
    store({1, QDate(2026, 3, 2), "RD", {{"1", "100", "22"}}});
    db::Connection& c = db_.connection();
    c.execute("INSERT INTO TabBanch (Codice_Banca, Descrizione_Banca, IBAN, CIN, Codice_ABI, Codice_CAB, CC, "
              "BancaPropria) VALUES ('NOSTRA', 'Banca Nostra', 'IT03', 'X', '03069', '05020', '987654', ?), "
              "('CLIENTE', 'Banca del cliente', 'IT40', 'X', '03069', '05020', '987654', ?)",
              {Value(true), Value(false)});
    struct Case {
        const char* bank;
        const char* prefix;          // the own bank's stored prefix
        const char* iban;            // nullptr: refused
        std::vector<const char*> has;
        std::vector<const char*> hasNot;
    } cases[] = {
        {"NOSTRA", "IT03", "IT03X0306905020000000987654", {}, {"<ABI>"}},
        {"CLIENTE", "IT03", "", {"<ABI>03069</ABI>", "<CAB>05020</CAB>"}, {"<IBAN>"}},
        {"NOSTRA", "IT40", nullptr, {}, {}},
    };
    bool waiting = false;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.bank) + " " + k.prefix);
        c.execute("UPDATE TabBanch SET IBAN = ? WHERE Codice_Banca = 'NOSTRA'", {Value(QString(k.prefix))});
        c.execute("UPDATE ScadRighe SET BancaAppoggio = ?", {Value(QString(k.bank))});
        if (waiting) prompts_.answer(PromptAnswer::Yes);
        if (!k.iban) {
            const long long before = counter();
            prompts_.answer(PromptAnswer::Ok);
            EXPECT_FALSE(exportDoc(1).written);
            EXPECT_TRUE(prompts_.asked().back().text.startsWith(
                "Fattura elettronica non generata: le coordinate della banca NOSTRA - Banca Nostra non formano un "
                "IBAN valido"))
                << prompts_.asked().back().text.toStdString();
            EXPECT_EQ(counter(), before);
            continue;
        }
        const QByteArray file = exported(1);
        waiting = true;
        if (*k.iban) EXPECT_TRUE(Has(file, ("<IBAN>" + std::string(k.iban) + "</IBAN>").c_str())) << file.toStdString();
        for (const char* text : k.has) EXPECT_TRUE(Has(file, text)) << text << "\n" << file.toStdString();
        for (const char* text : k.hasNot) EXPECT_FALSE(Has(file, text)) << text;
    }
}

int RefuseHardLinks(const char*, const char*) {
    errno = EPERM;
    return -1;
}

// On a file system without hard links (an exFAT stick) the export still
// writes whole files and never replaces a name already taken.
TEST_P(Doc2XMLExportTest, ExportsOntoAFileSystemWithoutHardLinks) {
    store({1, QDate(2026, 3, 2), "RD", {{"1", "100", "22"}}});
    const HardLink previous = SetHardLink(RefuseHardLinks);
    {
        QFile other(dir_.filePath("IT01234567897_00001.xml"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("di un'altra postazione");
    }
    const QByteArray bytes = exported(1);
    SetHardLink(previous);
    EXPECT_TRUE(Has(bytes, "</p:FatturaElettronica>"));
    EXPECT_EQ(files(), (QStringList{"IT01234567897_00001.xml", "IT01234567897_00002.xml"}));
    EXPECT_EQ(counter(), 3);
}

// Notes whether a transaction is open when each prompt is shown, and lets the
// script answer it.
class TransactionWatchingPrompter : public Prompter {
public:
    explicit TransactionWatchingPrompter(db::Connection& c) : connection_(c), previous_(&CurrentPrompter()) {
        SetPrompter(this);
    }
    ~TransactionWatchingPrompter() override { SetPrompter(previous_); }
    PromptAnswer ask(const PromptRequest& request) override {
        if (connection_.inTransaction()) shownInTransaction << request.text;
        return previous_->ask(request);
    }
    QStringList shownInTransaction;

private:
    db::Connection& connection_;
    Prompter* previous_;
};

TEST_P(Doc2XMLExportTest, EveryRefusalIsShownOnlyOnceItsOperationHasEnded) {
    store({1, QDate(2026, 3, 2), "RD", {{"1", "100", "22"}}});
    ASSERT_TRUE(exportDoc(1).written);
    const QStringList before = files();
    db::Connection& c = db_.connection();
    struct Case {
        const char* name;
        QString folder;
        std::function<void()> arrange;
        std::function<void()> undo;
        const char* told;
    };
    const QString folder = dir_.path();
    const std::vector<Case> cases = {
        {"pre-check", folder, [&] { c.execute("UPDATE TbClient SET cmclcodnaz = 'FR' WHERE cmclcodcli = '000001'"); },
         [&] { c.execute("UPDATE TbClient SET cmclcodnaz = 'IT' WHERE cmclcodcli = '000001'"); },
         "Documento non elaborabile"},
        {"no work folder", QString(), [] {}, [] {}, "cartella di lavoro"},
        {"missing work folder", dir_.filePath("manca"), [] {}, [] {}, "non esiste"},
        {"progressive past FFFFF", folder,
         [&] {
             c.execute("UPDATE Contatori SET CTUltimoNumero = ? WHERE CTEsercizio = 0 AND CTQuale = 'FTEL'",
                       {Value(MaxEinvoiceProgressive + 1)});
         },
         [&] { c.execute("UPDATE Contatori SET CTUltimoNumero = 2 WHERE CTEsercizio = 0 AND CTQuale = 'FTEL'"); },
         "FFFFF"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.arrange();
        TransactionWatchingPrompter watch(c);
        // The first export's file still waits in the work folder: the new export is asked about first.
        if (k.folder == folder) prompts_.answer(PromptAnswer::Yes);
        prompts_.answer(PromptAnswer::Ok);
        EXPECT_FALSE(Doc2XML(db_.context(), k.folder, 1, 1).written);
        ASSERT_FALSE(prompts_.asked().empty());
        EXPECT_TRUE(prompts_.asked().back().text.contains(k.told)) << prompts_.asked().back().text.toStdString();
        EXPECT_TRUE(watch.shownInTransaction.isEmpty()) << watch.shownInTransaction.join('|').toStdString();
        EXPECT_FALSE(c.inTransaction());
        k.undo();
        EXPECT_EQ(counter(), 2);
        EXPECT_EQ(files(), before);
    }
}

TEST_P(Doc2XMLExportTest, SeveralTakenNamesAreSkippedAndTheCounterStoredPastThem) {
    store({1, QDate(2026, 3, 2), "RD", {{"1", "100", "22"}}});
    for (const char* taken : {"IT01234567897_00001.xml", "IT01234567897_00002.xml", "IT01234567897_00003.xml"}) {
        QFile other(dir_.filePath(taken));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("di un'altra postazione");
    }
    const Doc2XMLResult r = exportDoc(1);
    ASSERT_TRUE(r.written);
    EXPECT_EQ(QFileInfo(r.fileName).fileName(), "IT01234567897_00004.xml");
    EXPECT_EQ(counter(), 5);
    // The next export goes on from the stored counter (the file it replaces moved aside).
    prompts_.answer(PromptAnswer::Yes);
    const Doc2XMLResult next = exportDoc(1);
    ASSERT_TRUE(next.written);
    EXPECT_EQ(QFileInfo(next.fileName).fileName(), "IT01234567897_00005.xml");
    EXPECT_EQ(counter(), 6);
}

// One file of a document waits to be sent: a new export of a document whose
// earlier file is still in the folder asks first, naming it; "No" writes
// nothing, "Sì" moves the earlier file aside (never deletes it) and logs it.
// A file no longer in the folder (sent) is not asked about.
TEST_P(Doc2XMLExportTest, ANewExportOfADocumentWaitingToBeSentAsksAndMovesTheEarlierFileAside) {
    store({1, QDate(2026, 3, 2), "RD", {{"1", "100", "22"}}});
    ASSERT_TRUE(exportDoc(1).written);
    const QStringList first = files();
    ASSERT_EQ(first, QStringList{"IT01234567897_00001.xml"});

    prompts_.answer(PromptAnswer::No);
    EXPECT_FALSE(exportDoc(1).written);
    ASSERT_EQ(prompts_.asked().size(), 1u);
    EXPECT_TRUE(prompts_.asked().back().text.contains("IT01234567897_00001.xml")) << prompts_.asked().back().text.toStdString();
    EXPECT_EQ(files(), first);
    EXPECT_EQ(counter(), 2) << "no number taken";

    prompts_.answer(PromptAnswer::Yes);
    const Doc2XMLResult again = exportDoc(1);
    ASSERT_TRUE(again.written);
    EXPECT_EQ(files(), QStringList{"IT01234567897_00002.xml"}) << "one file of the document waits";
    EXPECT_TRUE(QFileInfo::exists(dir_.filePath("Sostituiti/IT01234567897_00001.xml"))) << "moved aside, not deleted";
    const db::Recordset moved = db_.connection().query(
        "SELECT Log FROM LOG WHERE Tipo = 'DOC' AND Operazione = 'DOCFTELSOST' AND RifN1 = 1 AND RifN2 = 1");
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_EQ(moved.text("Log"),
              "File XML IT01234567897_00001.xml sostituito dal file IT01234567897_00002.xml: spostato nella cartella "
              "Sostituiti");

    // Sent meanwhile (gone from the folder): exported again without a question.
    ASSERT_TRUE(QFile::remove(again.fileName));
    const size_t asked = prompts_.asked().size();
    EXPECT_TRUE(exportDoc(1).written);
    EXPECT_EQ(prompts_.asked().size(), asked);
}

// Only the files waiting in the work folder are the company's to look at and
// move: an export into another folder (a copy of the company, whose log names
// its source's files) neither asks about nor moves the file its log names in
// the first. A row that names a folder this machine does not have finds its
// file by name in the work folder.
TEST_P(Doc2XMLExportTest, AnExportLooksOnlyAtTheFilesWaitingInItsWorkFolder) {
    store({1, QDate(2026, 3, 2), "RD", {{"1", "100", "22"}}});
    ASSERT_TRUE(exportDoc(1).written);
    QTemporaryDir second;
    const Doc2XMLResult again = Doc2XML(db_.context(), second.path(), 1, 1);
    ASSERT_TRUE(again.written);
    EXPECT_TRUE(prompts_.asked().empty()) << prompts_.asked().front().text.toStdString();
    EXPECT_EQ(files(), QStringList{"IT01234567897_00001.xml"});
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath("Sostituiti")));
    EXPECT_TRUE(QFileInfo::exists(again.fileName));

    // Written on another machine, under a folder this one does not have.
    db_.connection().execute("UPDATE LOG SET log = ? WHERE Tipo = 'DOC' AND Operazione = 'DOCFTEL' AND log LIKE ?",
                             {Value(QStringLiteral("Esportato in XML - file: \\\\server\\fatture\\IT01234567897_00002.xml")),
                              Value(QStringLiteral("%_00002.xml"))});
    ASSERT_TRUE(QFile::rename(again.fileName, dir_.filePath("IT01234567897_00002.xml")));
    ASSERT_TRUE(QFile::remove(dir_.filePath("IT01234567897_00001.xml")));
    prompts_.answer(PromptAnswer::No);
    EXPECT_FALSE(exportDoc(1).written);
    ASSERT_EQ(prompts_.asked().size(), 1u);
    EXPECT_TRUE(prompts_.asked().back().text.contains("IT01234567897_00002.xml, ancora nella cartella " +
                                                      QDir::toNativeSeparators(QDir(dir_.path()).absolutePath())))
        << prompts_.asked().back().text.toStdString();
}

VELMARP_ON_BOTH_ENGINES(Doc2XMLExportTest);

constexpr int kExportsEach = 100;

// The worker of the next test, run in a process of its own: exports its
// hundred documents into the shared folder.
TEST(Doc2XMLExportWorker, ExportsIntoTheSharedFolder) {
    const QString database = qEnvironmentVariable("VELMARP_FTEL_DB");
    if (database.isEmpty()) GTEST_SKIP() << "run by TwoProcessesShareOneFolderAndOneCounter";
    const auto connection = OpenWorkerCompany(database);
    const documents::DocumentContext context{*connection, QStringLiteral("worker"), QStringLiteral("PC2")};
    const int first = qEnvironmentVariableIntValue("VELMARP_FTEL_FIRST");
    ScriptedPrompter prompts;
    for (int n = first; n < first + kExportsEach; ++n)
        ASSERT_TRUE(Doc2XML(context, qEnvironmentVariable("VELMARP_FTEL_DIR"), 1, n).written) << n;
}

class Doc2XMLTwoProcesses : public Doc2XMLExportTest {};

TEST_P(Doc2XMLTwoProcesses, TwoProcessesShareOneFolderAndOneCounter) {
    for (int n = 1; n <= 2 * kExportsEach; ++n) store({n, QDate(2026, 3, 2), "RD", {{"1", "100", "22"}}}, false);
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELMARP_FTEL_DB", db_.database().settings().path);
        env.insert("VELMARP_FTEL_DIR", dir_.path());
        env.insert("VELMARP_FTEL_FIRST", QString::number(1 + i * kExportsEach));
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Doc2XMLExportWorker.*"});
        workers.push_back(std::move(p));
    }
    for (auto& w : workers) {
        ASSERT_TRUE(w->waitForFinished(240000));
        EXPECT_EQ(w->exitCode(), 0) << w->readAllStandardOutput().toStdString();
    }
    const QStringList written = files();
    EXPECT_EQ(written.size(), 2 * kExportsEach) << written.join(' ').toStdString();
    EXPECT_EQ(written.last(), "IT01234567897_000C8.xml");
    EXPECT_EQ(counter(), 2 * kExportsEach + 1);
    EXPECT_EQ(db_.connection().query("SELECT COUNT(*) AS n FROM LOG WHERE Operazione = 'DOCFTEL'").integer("n"),
              2 * kExportsEach);
}

// The program host of the export dialog: the company, its e-invoice folders
// read as at company open, and the export into the work folder.
class ExportHost : public host::ProgramHost {
public:
    explicit ExportHost(const documents::DocumentContext& context, QString base) : context_(context), base_(base) {}
    db::Connection* CompanyConnection() override { return &context_.connection; }
    void EinvoiceFoldersInit() override {
        cFTEL ftel;
        ftel.FoldersInit(context_.connection, base_);
        work_ = ftel.FTELFolderTMP;
    }
    QString EinvoiceWorkFolder() override { return work_; }
    bool Doc2XML(int esercizio, long long numero, QString* warnings) override {
        const Doc2XMLResult r = velmarp::Doc2XML(context_, work_, esercizio, numero);
        if (warnings) *warnings = r.warnings;
        return r.written;
    }
    // The profile's level on the documents' keys; empty: as the program host answers.
    QStringList KeyRights(const QString& key) override {
        if (!documentsLevel.isEmpty() && key.startsWith(QLatin1String("documenti"), Qt::CaseInsensitive))
            return {documentsLevel};
        return host::ProgramHost::KeyRights(key);
    }
    QString documentsLevel;

private:
    const documents::DocumentContext& context_;
    QString base_;
    QString work_;
};

class DocFTELDialog : public Doc2XMLExportTest {
protected:
    void SetUp() override {
        Doc2XMLExportTest::SetUp();
        host::SetProgramHost(&host_);
    }
    void TearDown() override {
        delete dialog_;
        host::SetProgramHost(nullptr);
    }
    long long id(long long numero) {
        return db_.connection().query("SELECT ID FROM MovMagTestata WHERE Numero = ?", {Value(numero)}).integer("ID");
    }
    documents::frmDocFTEL& open(const std::vector<long long>& ids) {
        dialog_ = documents::ShowDocFTEL(ids, nullptr);
        dialog_->openAtEnd()->setChecked(false);
        return *dialog_;
    }

    ExportHost host_{db_.context(), dir_.path()};
    QPointer<documents::frmDocFTEL> dialog_;
};

TEST_P(DocFTELDialog, WritesTheChosenDocumentsIntoTheFolderItRemembers) {
    store({1, QDate(2026, 3, 2), "RD", {{"1", "100", "22"}}});
    store({2, QDate(2026, 3, 3), "RD", {{"1", "100", "22"}}, "FATT", "EUR", "1", "PF0001"});
    // The second client's certified mail is wrong: the pre-check only notes it.
    db_.connection().execute("UPDATE TbClient SET cmclpersfis = ?, PEC = 'nessuna@pec' WHERE cmclcodcli = 'PF0001'",
                             {Value(false)});
    store({3, QDate(2026, 3, 4), "RD", {{"1", "100", "22"}}});
    db_.connection().execute("UPDATE TbClient SET cmclcodnaz = 'FR' WHERE cmclcodcli = '000001'");

    // No folder stored yet: the proposal, and "&Genera" refuses it.
    documents::frmDocFTEL& d = open({id(1), id(2)});
    EXPECT_EQ(d.folderField()->text(), "<selezionare una cartella>");
    EXPECT_EQ(d.message()->text(), "Documenti da elaborare:  2");
    prompts_.answer(PromptAnswer::Ok);
    d.button(0)->click();
    EXPECT_EQ(prompts_.asked().back().text, "La cartella selezionata non è valida o non è accessibile!");
    EXPECT_TRUE(files().isEmpty());

    // The first is refused by the export, the second written with its note shown.
    const QString out = dir_.filePath("uscita");
    ASSERT_TRUE(QDir().mkpath(out));
    d.folderField()->setText(out);
    prompts_.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    EXPECT_EQ(d.Genera(), 1);
    EXPECT_EQ(d.message()->text(), "Fatture XML generate:  1");
    EXPECT_FALSE(d.button(0)->isEnabled());
    ASSERT_GE(prompts_.asked().size(), 3u);
    EXPECT_TRUE(prompts_.asked().back().text.contains("PEC destinatario")) << prompts_.asked().back().text.toStdString();
    EXPECT_EQ(QDir(out).entryList({"*.xml"}, QDir::Files), QStringList{"IT01234567897_00001.xml"});

    // The folder is proposed next time, for any document of the company.
    documents::frmDocFTEL& again = open({id(3)});
    EXPECT_EQ(again.folderField()->text(), out);
    EXPECT_TRUE(again.button(0)->isEnabled());
}

// A relative folder is the company's, as the export resolves it (never the
// program's working folder).
TEST_P(DocFTELDialog, ShowsItsFolderInFullAndNamesAFolderItCannotOpen) {
    store({1, QDate(2026, 3, 2), "RD", {{"1", "100", "22"}}});
    const struct {
        QString stored, shown;
    } folders[] = {
        {"fatture-xml", dir_.filePath("fatture-xml")},
        {dir_.filePath("a/../uscita"), dir_.filePath("uscita")},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(f.stored.toStdString());
        documents::StoreEinvoiceOutputFolder(db_.connection(), f.stored);
        host_.EinvoiceFoldersInit();  // as the company is opened
        EXPECT_EQ(open({id(1)}).folderField()->text(), f.shown);
        EXPECT_NE(f.shown, QDir::current().absoluteFilePath(f.stored));
    }

    // No program of the desktop can open a folder: the export is done, and the folder is named.
    const QString out = dir_.filePath("uscita");
    ASSERT_TRUE(QDir().mkpath(out));
    QTemporaryDir noPrograms;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(noPrograms.path()));
    documents::frmDocFTEL& d = open({id(1)});
    d.openAtEnd()->setChecked(true);
    prompts_.answer(PromptAnswer::Ok);
    const int written = d.Genera();
    qputenv("PATH", path);
    EXPECT_EQ(written, 1);
    ASSERT_FALSE(prompts_.asked().empty());
    EXPECT_EQ(prompts_.asked().back().text, "Impossibile aprire la cartella " + out + ".");
}

// Several documents a profile may only view: "&Genera" tells the refusal
// once, writes nothing and leaves the company's folder as it was.
TEST_P(DocFTELDialog, SeveralRefusedDocumentsAreRefusedOnce) {
    for (int n = 1; n <= 3; ++n) store({n, QDate(2026, 3, n + 1), "RD", {{"1", "100", "22"}}});
    host_.documentsLevel = QStringLiteral("view");
    const QString out = dir_.filePath("uscita");
    ASSERT_TRUE(QDir().mkpath(out));
    documents::frmDocFTEL& d = open({id(1), id(2), id(3)});
    d.folderField()->setText(out);
    prompts_.answer(PromptAnswer::Ok);
    EXPECT_EQ(d.Genera(), 0);
    ASSERT_EQ(prompts_.asked().size(), 1u);
    EXPECT_TRUE(test::IsRefusal(prompts_.asked()[0].text)) << (prompts_.asked()[0].text).toStdString();
    EXPECT_TRUE(QDir(out).entryList({"*.xml"}, QDir::Files).isEmpty());
    EXPECT_TRUE(documents::ReadEinvoiceOutputFolder(db_.connection()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(SQLite, DocFTELDialog, ::testing::Values(db::Engine::SQLite), EngineTestName);
INSTANTIATE_TEST_SUITE_P(Postgres, DocFTELDialog, ::testing::Values(db::Engine::PostgreSQL), EngineTestName);

INSTANTIATE_TEST_SUITE_P(SQLite, Doc2XMLTwoProcesses, ::testing::Values(db::Engine::SQLite), EngineTestName);

}  // namespace
}  // namespace velmarp::test
