// Printing a stored document through the shipped layouts, on both engines:
// what the PDF says for each shipped type, the workstation's work tables, a
// customised heads view, the hooks and the send log of an e-mail; the send
// state recorded by hand and its dialog.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QMap>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Catalogues.h"
#include "ProgramHost.h"
#include "call/cReport.h"
#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "db/LookupConnection.h"
#include "dialogs/ModalRunner.h"
#include "editor/frmDoc.h"
#include "fatturapa/frmDocFTEL.h"
#include <QLabel>
#include "support/ScriptedPopups.h"
#include "windows/frmPrint.h"
#include "actions/DocActions.h"
#include "actions/DocMailTexts.h"
#include "actions/DetailFile.h"
#include "encoding/Windows1252.h"
#include "grid/FlexGrid.h"
#include "support/ScriptedDialogs.h"
#include "db/schema/DatabaseCreation.h"
#include "db/schema/SchemaTools.h"
#include "documents/DocumentsDatabase.h"
#include "lookup/ReportFileLookup.h"
#include "print/DocPrint.h"
#include "print/DocPrintTables.h"
#include "send/DocSendState.h"
#include "send/frmLogInvio.h"
#include "seeds/FeeSeeds.h"
#include "seeds/ShippedDocumentTypes.h"
#include "seeds/ShippedVatCodes.h"
#include "support/LocalServer.h"
#include "support/PdfText.h"
#include "mail/MailComposer.h"
#include "mail/MailErrors.h"
#include "mail/Mailer.h"
#include "secrets/FileSecretStore.h"
#include "support/ScriptedPrompter.h"
#include "types/DocumentType.h"

namespace velmarp::documents {
namespace {

class PrintHost : public host::ProgramHost {
public:
    db::Connection* connection = nullptr;
    reports::cReport* report = nullptr;
    // Each hook raised, in order, with the event name at index 0 and its arguments after it. Tests
    // clear the list before the step they want to look at, since earlier prints leave their events
    // here.
    QList<QVariantList> events;
    QStringList extensionActions;                 // what "DocGetActions" answers (none: no answer)
    QMap<QString, QString> levels;                // rights level by key; FULL when absent
    QMap<QString, QString> settings;              // "key|item" -> value
    // Keys handed to RunCommand, in order. The command itself is not run, so a test checks the
    // text of the key and not its effect.
    QStringList ran;
    db::Connection* CompanyConnection() override { return connection; }
    reports::cReport* ReportObject() override { return report; }
    // The level sits first in the answer and the other two entries stay empty. A key that a test
    // has not set counts as FULL, so a test about hidden entries has to set NONE explicitly.
    QStringList KeyRights(const QString& key) override { return {levels.value(key, QStringLiteral("FULL")), {}, {}}; }
    bool RunCommand(const QString& key) override {
        ran << key;
        return true;
    }
    // Exact inverse of GetAnnoEsercizio for the single fiscal year that SetUp creates, number 2
    // for 2026. Any other year gives 0, so a test that needs a second fiscal year must extend both
    // methods together with the database rows.
    int EsercizioDaAnno(int year) override { return year == 2026 ? 2 : 0; }
    int GetAnnoEsercizio(int number) override { return number == 2 ? 2026 : 0; }
    // Reads the same "key|item" entry that SaveSetting writes, so a value saved by the editor can
    // be read back later in the test. An unset pair gives an empty string.
    QString GetSetting(const QString& key, const QString& item) override { return settings.value(key + "|" + item); }
    void SaveSetting(const QString& key, const QString& item, const QString& value) override {
        settings[key + "|" + item] = value;
    }
    QString UserMailAddress() override { return QStringLiteral("mario@studiobianchi.it"); }
    QStringList dueDatesDeleted;            // "esercizio/numero" of each DeleteScadenze
    // Notes the request and reports success without touching the due-date tables. A test can
    // therefore check which document was named, for instance "2/1", but not that rows are gone.
    bool DeleteScadenze(const DocumentContext&, int esercizio, long long numero) override {
        dueDatesDeleted << QStringLiteral("%1/%2").arg(esercizio).arg(numero);
        return true;
    }
    std::vector<long long> chosenServices;  // what the services picker answers
    QStringList pickerAsked;
    // Always returns a list, so the picker counts as answered even when `chosenServices` is empty.
    // The ids go back exactly as the test put them, including ones that cannot be billed, which
    // leaves the checking to the importing code.
    std::optional<std::vector<long long>> PickServices(const QString& type, const QString& code) override {
        pickerAsked << type + QLatin1Char('/') + code;
        return chosenServices;
    }
    QList<std::pair<int, long long>> exported;  // the documents exported as e-invoices
    QString exportWarnings;
    // Succeeds every time. The warnings text goes out only when the caller passed a string to
    // receive it.
    bool Doc2XML(int esercizio, long long numero, QString* warnings) override {
        exported << std::pair{esercizio, numero};
        if (warnings) *warnings = exportWarnings;
        return true;
    }
    // Records the event before deciding on the answer, so hooks nobody answers are visible too.
    // Only "DocGetActions" gets a reply, and only when the test supplied entries. Otherwise the
    // result says no extension answered, which is how the program runs without extensions.
    int RaiseHook(const QVariantList& event, QVariant* reply) override {
        events << event;
        if (event.value(0).toString() == QLatin1String("DocGetActions") && !extensionActions.isEmpty()) {
            if (reply) *reply = extensionActions;
            return 0;
        }
        return host::NoExtensionAnswered;
    }
};

// Parses a literal and dereferences the result at once, so the text must be a valid amount with a
// point as decimal separator, such as "228.80". The same precondition holds for dec().
Money money(const char* text) { return *Money::parse(text); }
Decimal8 dec(const char* text) { return *Decimal8::parse(text); }

// Gives each test a fresh company database on the engine under test, a fixed clock, a scripted
// prompter and a host. Tests store a document with document(), then either print it directly with
// DocPrint or open it with openEditor() and drive the actions. The program reaches the host, the
// clock and the lookup connection through global pointers, so SetUp and TearDown must stay in
// step.
class DocPrintTest : public ::testing::TestWithParam<db::Engine> {
protected:
    // The clock goes in first, so that whatever reads the time during setup gets the fixed one.
    // The host is registered last, once its connection, report object and session values are
    // filled in.
    void SetUp() override {
        SetClock(&clock_);
        db::Connection& c = db_.connection();
        db::CreateSessionWorkTables(c, schema::CompanyCatalogue());
        schema::AddShippedVatCodes(c);
        schema::AddShippedDocumentTypes(c);
        schema::SeedDemoFeeCodes(c);
        db_.addFiscalYear(2, 2026);
        exec("INSERT INTO Ditta (DtCodice_Ditta, DtDenominazione, DtIndirizzo, DtCap, DtCitta, Prov, "
             "\"dtpartita iva\") VALUES ('01', 'Studio Bianchi Commercialisti', 'Corso Italia 8', '20122', 'Milano', "
             "'MI', '01234567890')");
        exec("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclindirizzo, cmclcap, cmclcitta, cmclcodprov, cmclpiva) "
             "VALUES ('C001', 'Rossi Costruzioni Srl', 'Via Roma 1', '00100', 'Roma', 'RM', '09876543210')");
        // The third argument is the mailer, and null here means that this report object cannot
        // send mail. The e-mail test builds its own report object with a real mailer instead.
        report_ = reports::CreateReportObject(c, db_.settings().path, nullptr, nullptr);
        report_->Init();
        // With the dialog switched off, a PDF print goes straight to the given file name and needs
        // no scripted answer.
        report_->PDF_ShowUI = false;
        host_.connection = &c;
        host_.report = report_.get();
        // The print work tables are keyed by this workstation name. Tests change it to act as a
        // second workstation on the same database.
        host_.Session().IDPC = QStringLiteral("PC1");
        host_.Session().UserName = QStringLiteral("mario");
        host_.Session().PrinterDeviceName = QStringLiteral("Stampante ufficio");
        host::SetProgramHost(&host_);
    }
    // The editor goes first, while the lookup connection, host and clock it may use are still in
    // place. The globals are then reset, because the objects behind them die with the fixture and
    // the next test must not find pointers to them.
    void TearDown() override {
        delete editor_;
        db::SetLookupConnection(nullptr);
        host::SetProgramHost(nullptr);
        SetClock(nullptr);
    }
    void exec(const char* sql, const std::vector<Value>& params = {}) {
        db_.connection().execute(QString::fromUtf8(sql), params);
    }
    // Returns the first value of the first row, so it also serves to fetch a single id and not
    // just a COUNT(*). The value passes through toInt(), which bounds it to the int range.
    long long count(const QString& sql, const std::vector<Value>& params = {}) {
        return db_.connection().query(sql, params).value(0).toInt();
    }

    // A fee document of fiscal year 2: a fee with 20 % withholding, the
    // C.P.A. contribution, an expense outside VAT, its VAT summary and, when
    // asked, two instalments.
    void document(long long numero, const char* type, long long numDoc, const char* serie, bool instalments = true) {
        exec("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, Causale, "
             "TipoControparte, Contropartita, CodVal, Cambio, DesPag, Imponibile, Imposta, Totale, c_Imponibile, "
             "c_Imposta, c_Totale, c_TotImpRit, c_TotRit) VALUES (2, ?, ?, ?, ?, ?, 'VEN', 'C', 'C001', 'EUR', ?, "
             "'Rimessa diretta', ?, ?, ?, ?, ?, ?, ?, ?)",
             {Value(numero), Value(type), Value(serie), Value(numDoc), Value(QDate(2026, 4, 30)),
              Value(Decimal8::fromInt(1)), Value(money("1070")), Value(money("228.80")), Value(money("1298.80")),
              Value(money("1070")), Value(money("228.80")), Value(money("1298.80")), Value(money("1000")),
              Value(money("200"))});
        struct Row {
            int n;
            const char* article;
            const char* text;
            const char* qta;
            const char* price;
            const char* vat;
            const char* rate;
            const char* taxable;
            const char* tax;
            int kind;
            int state;
        };
        // The first three rows make up the totals. The fourth, in state 99, is counted in none of
        // them and must not show in the PDF, so its 999 would be noticed at once if it slipped in.
        // The contribution is 4 % of the fee: 1000 x 0.04 = 40.
        const Row rows[] = {
            {1, "CONS", "Consulenza societaria", "2", "500", "22", "22", "1000", "220", 0, 0},
            {2, "CPA", "Contributo previdenziale C.P.A. 4%", "0", "0", "22", "22", "40", "8.80", 2, 0},
            {3, "SPESE", "Spese di bollo", "1", "30", "E15", "0", "30", "0", 1, 0},
            {4, "CONS", "Riga annullata", "1", "999", "22", "22", "999", "219.78", 0, 99},
        };
        // Only rows of kind 0 get a withholding code and the 20 % rate. The others store Null and
        // 0, which is why the withholding base is 1000 and not 1070.
        for (const Row& r : rows)
            exec("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, Articolo, Descrizione, Quantita, "
                 "Costounitario, CodIVA, Aliquota, TotImp, TotIVA, TotRiga, TipoZaru, CodRit, AliqRit, Stato) "
                 "VALUES (2, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {Value(numero), Value(r.n), Value(type), Value(r.article), Value(QString::fromUtf8(r.text)),
                  Value(dec(r.qta)), Value(dec(r.price)), Value(r.vat), Value(dec(r.rate)), Value(money(r.taxable)),
                  Value(money(r.tax)), Value(money(r.taxable) + money(r.tax)), Value(r.kind),
                  r.kind == 0 ? Value(schema::kDemoWithholdingFull) : Value(), Value(dec(r.kind == 0 ? "20" : "0")),
                  Value(r.state)});
        // The VAT summary rows hang on the header's generated ID, not on its fiscal year and
        // number, so the ID has to be read back after the insert.
        const long long id = count(QStringLiteral("SELECT ID FROM MovMagTestata WHERE Esercizio = 2 AND Numero = ?"),
                                   {Value(numero)});
        // The 22 % line covers the fee and the contribution, 1000 + 40 = 1040, with 228.80 of tax.
        // The expense has its own line under E15 with no tax.
        exec("INSERT INTO MovMagExt (IDRec, Tipo, Codice, Sng1, dbl1, Dbl2) VALUES (?, 'IVA', '22', ?, ?, ?)",
             {Value(id), Value(dec("22")), Value(money("1040")), Value(money("228.80"))});
        exec("INSERT INTO MovMagExt (IDRec, Tipo, Codice, Sng1, dbl1, Dbl2) VALUES (?, 'IVA', 'E15', ?, ?, ?)",
             {Value(id), Value(dec("0")), Value(money("30")), Value(money("0"))});
        // Without instalments not even the schedule's header is stored, so such a document has no
        // due dates at all.
        if (!instalments) return;
        // The schedule has a number of its own, 500 plus the document's, and points back through
        // NumRegMag. Document 1 gets schedule 501, so code that mixed up the two numbers would
        // find nothing.
        exec("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag, Tipo, CodAnag) VALUES (2, ?, ?, 'C', 'C001')",
             {Value(500 + numero), Value(numero)});
        const char* dates[] = {"2026-05-31", "2026-06-30"};
        for (int n = 1; n <= 2; ++n)
            exec("INSERT INTO ScadRighe (Esercizio, Numero, NRata, Tipo, DataScad, Importo) VALUES (2, ?, ?, 'RD', ?, ?)",
                 {Value(500 + numero), Value(n), Value(QDate::fromString(QString::fromLatin1(dates[n - 1]), Qt::ISODate)),
                  Value(money("549.40"))});
    }
    // Rows 5 to `last` of a document of fiscal year 2, "Consulenza 5" and
    // on: fees of 10 at 22 %, so that its rows fill a page or more.
    void addFees(long long numero, int last) {
        for (int n = 5; n <= last; ++n)
            exec("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, Articolo, Descrizione, Quantita, "
                 "Costounitario, CodIVA, Aliquota, TotImp, TotIVA, TotRiga, TipoZaru, Stato) SELECT 2, ?, ?, TipoDoc, "
                 "'CONS', ?, ?, ?, '22', ?, ?, ?, ?, 0, 0 FROM MovMagTestata WHERE Esercizio = 2 AND Numero = ?",
                 {Value(numero), Value(n), Value(QStringLiteral("Consulenza %1").arg(n)), Value(dec("1")),
                  Value(dec("10")), Value(dec("22")), Value(money("10")), Value(money("2.20")), Value(money("12.20")),
                  Value(numero)});
    }
    // The layout the type names, found as the editor finds it.
    QString layoutOf(const char* type) {
        const TipoDocInfo info = RecuperoParametriTipoDocumento(db_.context(), QString::fromLatin1(type));
        // A non-fatal check is used because Google Test's fatal assertions work only in functions
        // returning void. The empty case is therefore handled by hand on the next line.
        EXPECT_EQ(info.Reports.size(), 1u) << type;
        if (info.Reports.empty()) return {};
        return reports::FindReportFile(reportsFolder_.path(), QString(), info.Reports.front().file, false);
    }
    // DocPrint takes the spool name by reference and may replace it. For a PDF the name must come
    // back unchanged, which is checked before the file is read.
    QString printToPdf(long long numero, const char* type, const QString& name) {
        QString spool = out_.filePath(name);
        EXPECT_EQ(DocPrint(2, numero, layoutOf(type), reports::DestinationPdf, 1, spool), 0);
        EXPECT_EQ(spool, out_.filePath(name));
        return test::PdfText(spool);
    }
    long long workRows(const char* table, const char* idpc) {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IDPC = ?").arg(QString::fromLatin1(table)),
                     {Value(idpc)});
    }

    // The editor on a stored document of fiscal year 2 (or a new one).
    frmDoc& openEditor(const char* type, long long numDoc = 0, const char* serie = "") {
        // The lookup connection and the host's fiscal year and currency must be in place before
        // the editor is created and initialised. Year 2026 and number 2 match the fiscal year
        // added in SetUp.
        db::SetLookupConnection(&db_.connection());
        host_.Context().AnnoEsercizio = 2026;
        host_.Context().Esercizio = 2;
        host_.Context().CodValuta = QStringLiteral("EUR");
        editor_ = new frmDoc;
        // Closing the window must not delete it, because the fixture owns the editor and deletes
        // it in TearDown. With the attribute left on, a close would lead to a second delete.
        editor_->setAttribute(Qt::WA_DeleteOnClose, false);
        editor_->TipoDoc = QString::fromLatin1(type);
        editor_->SerieDoc = QString::fromLatin1(serie);
        editor_->NumDoc = numDoc;
        editor_->setAnnoDoc(2026);
        editor_->resize(1366, 700);
        // Type, series, number and year together pick the stored document, so they have to be set
        // before Init() reads them.
        editor_->Init();
        return *editor_;
    }

    // Null until openEditor() runs. Deleting a null pointer does nothing, so TearDown also suits
    // the tests that never open an editor.
    frmDoc* editor_ = nullptr;
    // Fixes the present at 4 May 2026, 09:30:15. The send dialog's proposed date, "04/05/2026
    // 09:30", comes from it.
    FixedClock clock_{LocalDateTime(QDate(2026, 5, 4), QTime(9, 30, 15))};
    // Declared before the host and the report object, and so destroyed after them, since both work
    // on its connection.
    test::DocumentsDatabase db_{GetParam()};
    PrintHost host_;
    test::ScriptedPrompter prompter_;
    std::unique_ptr<reports::cReport> report_;
    // Two separate temporary folders: one is searched for layouts and the other receives the
    // output. No test here puts a layout in the first, and both vanish with the fixture.
    QTemporaryDir reportsFolder_, out_;
};

TEST_P(DocPrintTest, EachShippedTypePrintsItsLayoutToPdf) {
    struct Case {
        const char* type;
        long long numero;
        long long numDoc;
        const char* serie;
        const char* heading;
        const char* number;
    };
    // The number's text carries the series after a slash when there is one, so 12 in series A
    // prints as "12/A" and 12 without a series as plain "12". Each case has its own register
    // number, which lets the four documents share one database.
    const Case cases[] = {
        {"NOTA", 1, 12, "", "Notula", "N. 12 del 30/04/2026"},
        {"PROF", 2, 5, "", "Notula pro-forma", "N. 5 del 30/04/2026"},
        {"FATT", 3, 12, "A", "Fattura", "N. 12/A del 30/04/2026"},
        {"NC", 4, 3, "", "Nota di credito", "N. 3 del 30/04/2026"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        document(k.numero, k.type, k.numDoc, k.serie);
        // Simplifying turns every run of spaces and line breaks into one space. That lets a whole
        // printed line, such as "22 22,00 1.040,00 228,80", be matched as one string whatever the
        // gaps between its columns.
        const QString text = printToPdf(k.numero, k.type, QStringLiteral("%1.pdf").arg(k.type)).simplified();
        for (const char* expected :
             {"Studio Bianchi Commercialisti", "Corso Italia 8 - 20122 Milano (MI)", "P. IVA 01234567890",
              "Rossi Costruzioni Srl", "00100 Roma (RM)", k.heading, k.number, "Consulenza societaria",
              "Contributo previdenziale C.P.A. 4%", "Spese di bollo", "1.000,00", "500,00", "Riepilogo IVA",
              "22 22,00 1.040,00 228,80", "E15 0,00 30,00 0,00", "Totale imponibile 1.070,00", "Totale IVA 228,80",
              "Totale documento 1.298,80", "Ritenuta d'acconto su 1.000,00 -200,00", "Netto a pagare 1.098,80",
              "Rata 1 31/05/2026 549,40", "Rata 2 30/06/2026 549,40", "Pagamento: Rimessa diretta"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
        // The cancelled row is stored with the others, so its absence here shows that printing
        // leaves it out.
        EXPECT_FALSE(text.contains(QStringLiteral("Riga annullata")));
    }
    // A print to PDF must run through without asking anything. One unexpected message would show
    // up here.
    EXPECT_TRUE(prompter_.asked().empty());
}

// A pro-forma longer than a page: the second page names the document and its
// client again at its top, whatever of the document it holds; the VAT
// summary's heading and column titles stay with its lines.
TEST_P(DocPrintTest, EveryPageOfALongDocumentNamesIt) {
    struct Case {
        const char* what;
        int lastRow;            // rows 5 to this one added to the document's own
        const char* following;  // what the second page holds after the document's name
    };
    // The document brings rows 1 to 4, of which three are printed. Up to row 50 that makes 49
    // lines and up to row 36 it makes 35. The second figure is tuned to the layout's page height,
    // so a change to the layout's spacing may call for another row number to bring the rows to the
    // foot of the page.
    const Case cases[] = {
        {"rows run onto the second page", 50, "Consulenza 50"},
        {"the rows end at the foot of the first page, the summary follows", 36,
         "Riepilogo IVA Codice Aliquota Imponibile Imposta 22 22,00 1.040,00 228,80 E15 0,00 30,00 0,00"},
    };
    long long numero = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case stores a fresh register number with the same document number 5, so the
        // expected heading is the same for both.
        document(++numero, "PROF", 5, "");
        addFees(numero, k.lastRow);
        // The extracted text has a form feed between pages, so splitting on it gives one string
        // per page. The fatal check below protects the reads of pages[0] and pages[1].
        const QStringList pages =
            printToPdf(numero, "PROF", QStringLiteral("lungo%1.pdf").arg(numero)).split(QLatin1Char('\f'));
        ASSERT_GE(pages.size(), 2);
        // A first page that ends in the last column title followed directly by the page footer
        // would mean the summary's titles were parted from its lines.
        EXPECT_FALSE(pages[0].simplified().endsWith(QStringLiteral("Imposta Pagina 1 di 2")))
            << "a page ending with the summary's titles";
        const QString second = pages[1].simplified();
        for (const char* expected : {"Notula pro-forma", "N. 5 del 30/04/2026", "Rossi Costruzioni Srl"})
            EXPECT_TRUE(second.contains(QString::fromUtf8(expected))) << expected << "\n" << second.toStdString();
        // Comparing positions checks order as well as presence. A missing text gives -1, which
        // cannot be greater than the position of the number, so the test fails in that case too.
        EXPECT_GT(second.indexOf(QString::fromUtf8(k.following)), second.indexOf(QStringLiteral("N. 5 del")))
            << second.toStdString();
    }
}

TEST_P(DocPrintTest, WorkTablesHoldTheLastDocumentOfEachWorkstation) {
    document(1, "FATT", 1, "");
    document(2, "FATT", 2, "", false);
    QString spool;
    // The assignment inside the call yields the variable itself, which DocPrint needs because it
    // takes the name by reference. A temporary string would not bind.
    ASSERT_EQ(DocPrint(2, 1, layoutOf("FATT"), reports::DestinationPdf, 1, spool = out_.filePath("a.pdf")), 0);
    // From here on the same session counts as another workstation, while the rows already written
    // for PC1 remain in the tables.
    host_.Session().IDPC = QStringLiteral("PC2");
    ASSERT_EQ(DocPrint(2, 1, layoutOf("FATT"), reports::DestinationPdf, 1, spool = out_.filePath("b.pdf")), 0);
    EXPECT_EQ(workRows("zTEMP_DocPrtScad", "PC2"), 2);
    // A document without instalments leaves none of the previous one; the
    // other workstation's rows stay.
    ASSERT_EQ(DocPrint(2, 2, layoutOf("FATT"), reports::DestinationPdf, 1, spool = out_.filePath("c.pdf")), 0);
    EXPECT_EQ(workRows("zTEMP_DocPrtHead", "PC2"), 1);
    // Four and not three: the cancelled row reaches the work table too, although the PDF does not
    // show it.
    EXPECT_EQ(workRows("zTEMP_DocPrtRows", "PC2"), 4);
    EXPECT_EQ(workRows("zTEMP_DocPrtScad", "PC2"), 0);
    EXPECT_EQ(workRows("zTEMP_DocPrtScad", "PC1"), 2);
    // PC1 printed document 1 and nothing since, so its header row must still name that document
    // after PC2 has moved on to document 2.
    EXPECT_EQ(count(QStringLiteral("SELECT Numero FROM zTEMP_DocPrtHead WHERE IDPC = 'PC1'")), 1);
    EXPECT_FALSE(test::PdfText(out_.filePath("c.pdf")).contains(QStringLiteral("Rata 1")));
}

TEST_P(DocPrintTest, ACustomisedHeadsViewFillsTheColumnsItShares) {
    document(1, "FATT", 7, "");
    // The view's name is the custom code followed by "brDocHeads", here "XY_1" + "brDocHeads". It
    // offers only some of the header's columns, plus "Altro", which the test uses as an extra
    // column of its own.
    db::CreateQuery(db_.connection(), QStringLiteral("XY_1brDocHeads"),
                    QStringLiteral("SELECT Esercizio, Numero, NumDoc, 'Intestazione su misura' AS RagSoc, 'extra' AS "
                                   "Altro FROM MovMagTestata"));
    struct Case {
        const char* code;
        const char* party;
    };
    // Only a code of letters, digits and "_" names a view.
    const Case cases[] = {{"XY_1", "Intestazione su misura"},
                          {"XY_1\" OR 1=1 --", "Rossi Costruzioni Srl"},
                          {"", "Rossi Costruzioni Srl"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        host_.Session().CodCustom = QString::fromUtf8(k.code);
        QString spool = out_.filePath("h.pdf");
        ASSERT_EQ(DocPrint(2, 1, layoutOf("FATT"), reports::DestinationPdf, 1, spool), 0);
        // No workstation filter is needed: the three cases print from PC1, and each print replaces
        // the header row of the one before, which leaves exactly one.
        db::Recordset head = db_.connection().query(QStringLiteral("SELECT RagSoc, NumDoc FROM zTEMP_DocPrtHead"));
        ASSERT_EQ(head.recordCount(), 1);
        EXPECT_EQ(head.text(QStringLiteral("RagSoc")), QString::fromUtf8(k.party));
        EXPECT_EQ(head.value(QStringLiteral("NumDoc")).toInt(), 7);
        EXPECT_EQ(workRows("zTEMP_DocPrtRows", "PC1"), 4) << "rows come from the standard view";
    }
}

TEST_P(DocPrintTest, HooksSpoolNameAndTheSendLogOfAnEmail) {
    document(1, "NOTA", 12, "");
    // The name passed in is meant to be thrown away. For this destination DocPrint hands back the
    // session's printer instead of a file name.
    QString spool = QStringLiteral("ignorato.pdf");
    EXPECT_EQ(DocPrint(2, 1, layoutOf("NOTA"), reports::DestinationGrid, 2, spool), 0);
    EXPECT_EQ(spool, QStringLiteral("Stampante ufficio"));
    ASSERT_EQ(host_.events.size(), 2);
    // The two hooks frame the print, one before and one after, and both begin with the fiscal year
    // and the register number. The second adds two short values at the end, which extensions can
    // read by position.
    EXPECT_EQ(host_.events[0], (QVariantList{QStringLiteral("DOCPRINT"), 2, 1LL}));
    EXPECT_EQ(host_.events[1], (QVariantList{QStringLiteral("DOCAFTERPRINT"), 2, 1LL, short(5), short(2)}));

    // A mail that cannot leave (no mailer): no send-log row, the after-print hook still comes.
    host_.events.clear();
    // The fixture's report object has no mailer, so the send must fail. One OK is queued for the
    // message that the failure brings up.
    report_->Mail_Recipient = QStringLiteral("cliente@example.com");
    report_->Mail_ShowUI = false;
    prompter_.answer(PromptAnswer::Ok);
    spool = out_.filePath("mail.pdf");
    EXPECT_NE(DocPrint(2, 1, layoutOf("NOTA"), reports::DestinationEmail, 1, spool), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Doc_MailLOG")), 0);
    ASSERT_EQ(host_.events.size(), 2);
    EXPECT_EQ(host_.events[1][0], QStringLiteral("DOCAFTERPRINT"));

    // Two sends of the same document keep one row, the latest; the recipient is cut to 255.
    DocMailLog(db_.connection(), QStringLiteral("mario"), 2, 1, QStringLiteral("a@studio.it"),
               QStringLiteral("primo@example.com"), QDateTime(QDate(2026, 5, 1), QTime(8, 0)));
    DocMailLog(db_.connection(), QStringLiteral("mario"), 2, 1, QStringLiteral("b@studio.it"),
               QString(300, QLatin1Char('x')), QDateTime(QDate(2026, 5, 2), QTime(9, 1, 2, 500)));
    DocMailLog(db_.connection(), QStringLiteral("mario"), 2, 99, QStringLiteral("c@studio.it"),
               QStringLiteral("nessuno"), QDateTime(QDate(2026, 5, 2), QTime(9, 0)));
    db::Recordset log = db_.connection().query(
        QStringLiteral("SELECT Tipo, Codice, InviatoDa, InviatoA, InviatoIl FROM Doc_MailLOG ORDER BY ID"));
    ASSERT_EQ(log.recordCount(), 1);
    // The surviving row carries the second call's data. Its recipient went from 300 characters to
    // 255, and its time of 09:01:02.500 lost the half second and reads back as 09:01:02.000.
    EXPECT_EQ(log.text(QStringLiteral("Codice")), QStringLiteral("1"));
    EXPECT_EQ(log.text(QStringLiteral("InviatoDa")), QStringLiteral("b@studio.it"));
    EXPECT_EQ(log.text(QStringLiteral("InviatoA")).size(), 255);
    EXPECT_EQ(log.value(QStringLiteral("InviatoIl")).toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")),
              QStringLiteral("2026-05-02 09:01:02.000"));
}

// The send recorded by hand, as the dialog answers it.
TEST_P(DocPrintTest, SendStateRecordedByHand) {
    document(1, "FATT", 12, "A", false);
    struct Case {
        const char* what;
        bool confirm;
        const char* date;        // what the user leaves in "Inviato il:"
        PromptAnswer cancelSent;  // the answer to the cancellation question, when asked
        const char* dtInvio;     // the header's send date after it ("" Null)
        const char* lastAudit;   // the operation of the last LOG row ("" none)
        long long mailRows;
    };
    // The cases run in order on one document, so each expectation builds on the state left by the
    // one before; they cannot be shuffled. The send date only moves forward: 3 May is set, 1 May
    // does not pull it back, 4 May without a time becomes midnight. An emptied date asks for a
    // cancellation, and only a Yes clears the stored date.
    const Case cases[] = {
        {"cancelled dialog", false, "03/05/2026 10:00", PromptAnswer::Ok, "", "", 0},
        {"first send", true, "03/05/2026 10:00", PromptAnswer::Ok, "2026-05-03 10:00", "Invio documento", 1},
        {"earlier send keeps the date", true, "01/05/2026 08:15", PromptAnswer::Ok, "2026-05-03 10:00",
         "Invio documento", 1},
        {"later send moves it", true, "04/05/2026", PromptAnswer::Ok, "2026-05-04 00:00", "Invio documento", 1},
        {"cancellation refused", true, "", PromptAnswer::No, "2026-05-04 00:00", "Invio documento", 1},
        {"cancellation", true, "  ", PromptAnswer::Yes, "", "Annulla Invio", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Keeps what the dialog was offered. The copy is taken before the lambda overwrites the
        // record with the user's input, so the checks below see the proposed values.
        SendRecord shown;
        // An answer is queued only for the cases that reach the cancellation question: dialog
        // confirmed and date empty or blank. The two spaces of the last case count as empty, hence
        // the trim.
        if (k.confirm && QString::fromLatin1(k.date).trimmed().isEmpty()) prompter_.answer(k.cancelSent);
        EXPECT_EQ(DocInviato(2, 1, false,
                             [&](SendRecord& r) {
                                 shown = r;
                                 r.InviatoA = QStringLiteral("cliente@example.com");
                                 r.InviatoIl = QString::fromLatin1(k.date);
                                 r.CancelSelected = !k.confirm;
                             }),
                  0);
        // The title joins series and number without a slash, "A12", unlike the printed "12/A". The
        // proposed time is the fixed clock's, shown to the minute.
        EXPECT_EQ(shown.Title, QStringLiteral("Invio documento FATT A12 del 30/04/2026"));
        EXPECT_EQ(shown.InviatoDa, QStringLiteral("mario"));
        EXPECT_EQ(shown.InviatoIl, QStringLiteral("04/05/2026 09:30"));
        EXPECT_EQ(shown.Tramite, QStringLiteral("mail/fax"));
        const Value dt = db_.connection().query(QStringLiteral("SELECT DtInvio FROM MovMagTestata WHERE Numero = 1")).value(0);
        EXPECT_EQ(dt.isNull() ? QString() : dt.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                  QString::fromLatin1(k.dtInvio));
        db::Recordset audit = db_.connection().query(
            QStringLiteral("SELECT Operazione, log, RifN1, RifN2, RifX1 FROM LOG ORDER BY ID DESC"));
        // The rows come newest first, so the current one is the last entry written. A refused
        // cancellation and a cancelled dialog write none, and the case then sees the operation
        // from before.
        EXPECT_EQ(audit.isEmpty() ? QString() : audit.text(QStringLiteral("Operazione")), QString::fromLatin1(k.lastAudit));
        // The count stays at 1 even after the cancellation, which clears the header's date but
        // leaves the send log alone, as the question's note promises.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Doc_MailLOG WHERE Tipo = 'MAIL'")), k.mailRows);
    }
    db::Recordset audit = db_.connection().query(
        QStringLiteral("SELECT Operazione, log, RifN1, RifN2, RifX1 FROM LOG ORDER BY ID"));
    // Three confirmed sends and one accepted cancellation make four entries. The send dated
    // earlier than the stored one is audited as well, though it did not move the header's date.
    ASSERT_EQ(audit.recordCount(), 4);
    EXPECT_EQ(audit.text(QStringLiteral("log")),
              QStringLiteral("Documento inviato il 03/05/2026 10:00\nDa: mario\nA: cliente@example.com\nTramite mail/fax"));
    EXPECT_EQ(audit.value(QStringLiteral("RifN1")).toInt(), 2);
    EXPECT_EQ(audit.value(QStringLiteral("RifN2")).toInt(), 1);
    EXPECT_EQ(audit.text(QStringLiteral("RifX1")), QStringLiteral("0"));
    audit.moveLast();
    EXPECT_EQ(audit.text(QStringLiteral("log")),
              QStringLiteral("Annullamento stato 'inviato' documento FATT A12 del 30/04/2026"));
    // The send log keeps the latest send recorded, the earlier one replaced.
    EXPECT_EQ(db_.connection().query(QStringLiteral("SELECT InviatoIl FROM Doc_MailLOG")).value(0).toDateTime()
                  .toString(QStringLiteral("yyyy-MM-dd hh:mm")),
              QStringLiteral("2026-05-04 00:00"));
    // Only the two cases with an emptied date asked anything, once each.
    ASSERT_EQ(prompter_.asked().size(), 2u);
    EXPECT_EQ(prompter_.asked()[0].text, QStringLiteral("Annullare lo stato di 'Inviato' sul documento?\nNota: le "
                                                        "informazioni relative agli invii effettuati non verranno "
                                                        "cancellate."));
    // With send data given, nothing is asked.
    EXPECT_EQ(DocInviato(2, 1, true, [](SendRecord&) { ADD_FAILURE() << "dialog shown"; }), 0);
}

TEST(LogInvioDialog, RefusesATextThatIsNotADate) {
    test::ScriptedPrompter prompter;
    frmLogInvio dialog;
    // The date field is given a word on purpose. Nothing else in the record is invalid, so the
    // refusal below can only come from the date.
    dialog.setRecord({QStringLiteral("Invio documento NOTA 3 del 01/02/2026"), QStringLiteral("mario"), QString(),
                      QStringLiteral("ieri"), QStringLiteral("mail/fax")});
    dialog.show();
    prompter.answer(PromptAnswer::Ok);
    dialog.okButton()->click();
    // A refused OK must leave the dialog open and the answer still cancelled. Otherwise a caller
    // reading the record would take the bad date for a confirmed one.
    EXPECT_TRUE(dialog.CancelSelected);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, QStringLiteral("Validazione dati"));
    // Day comes before month and leading zeros may be left out, so "2/3/2026 9:05" is 2 March
    // 2026, 09:05.
    qobject_cast<QLineEdit*>(dialog.control(QStringLiteral("txt(2)")))->setText(QStringLiteral("2/3/2026 9:05"));
    dialog.okButton()->click();
    EXPECT_FALSE(dialog.CancelSelected);
    EXPECT_FALSE(dialog.isVisible());
    const SendRecord r = dialog.record();
    EXPECT_EQ(r.InviatoDa, QStringLiteral("mario"));
    EXPECT_EQ(ParseSendDate(r.InviatoIl), QDateTime(QDate(2026, 3, 2), QTime(9, 5)));
    // Annulla after editing leaves the answer cancelled.
    frmLogInvio other;
    other.show();
    other.cancelButton()->click();
    EXPECT_TRUE(other.CancelSelected);
    EXPECT_TRUE(other.record().CancelSelected);
}

TEST_P(DocPrintTest, ActionMenuEntriesByRightsTypeAndExtensions) {
    struct Case {
        const char* what;
        const char* servicesLevel;
        const char* docmgrLevel;
        bool dueDates;
        QStringList extensions;
        QStringList keys;
    };
    // The entries shown whatever the rights. A "-" is a separator, and each optional group brings
    // its own in front, except the services entry, which goes at the very top without one.
    const QStringList base{"doc\\expdetail", "doc\\impdetail", "-", "archivi\\dest"};
    const QStringList docmgr{"-", "vendite\\doccambianumero", "vendite\\docbloccadettaglio",
                             "vendite\\docsbloccadettaglio"};
    // An extension describes an entry as "key;caption;icon", and a bare "EXT2" with no caption or
    // icon is accepted as well. The VIEW level is enough to show the services import.
    const Case cases[] = {
        {"no rights, no due dates", "NONE", "NONE", false, {}, base},
        {"services", "VIEW", "NONE", false, {}, QStringList{"doc\\impservizi"} + base},
        {"document manager and due dates", "NONE", "FULL", true, {},
         base + docmgr + QStringList{"-", "vendite\\docdeletescad"}},
        {"an extension's entries", "NONE", "NONE", false, {"EXT1$SAVEBEFORE;Invia al gestionale;ico", "EXT2"},
         base + QStringList{"-", "EXT1$SAVEBEFORE", "EXT2"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Both levels are set again for every case, since the host treats an unset key as FULL and
        // values from the case before would otherwise stay.
        host_.levels[QStringLiteral("zaru\\servizi")] = QString::fromLatin1(k.servicesLevel);
        host_.levels[QStringLiteral("vendite\\docmgr")] = QString::fromLatin1(k.docmgrLevel);
        QStringList keys;
        for (const DocAction& a : GetAzioni(k.dueDates, k.extensions)) keys << a.key;
        EXPECT_EQ(keys, k.keys);
    }
    const std::vector<DocAction> ext = GetAzioni(false, {"EXT1$SAVEBEFORE;Invia al gestionale;ico"});
    EXPECT_EQ(ext.back().caption, QStringLiteral("Invia al gestionale"));
    EXPECT_EQ(ext.back().icon, QStringLiteral("ico"));
    // Each key is followed by a semicolon, the last one and the separators included, so the list
    // ends in ";".
    EXPECT_EQ(ActionLists({{"a", "A", ""}, {"-", "-", ""}}).keys, QStringLiteral("a;-;"));
}

TEST_P(DocPrintTest, ExtensionActionsAndAFailingSaveBefore) {
    host_.extensionActions = {QStringLiteral("EXT1$SAVEBEFORE;Invia;"), QStringLiteral("PROPERTIES;Proprietà;")};
    document(1, "FATT", 12, "", false);
    frmDoc& w = openEditor("FATT", 12);  // a stored document open for editing
    ASSERT_FALSE(w.actions().empty());
    EXPECT_TRUE(w.button(80)->isVisibleTo(&w));
    // Counts the recorded hooks with the given event name. Each comparison adds 1 when true and 0
    // when false.
    const auto broadcast = [&](const char* name) {
        int n = 0;
        for (const QVariantList& e : host_.events) n += e.value(0).toString() == QLatin1String(name);
        return n;
    };
    test::ScriptedPopups popups;
    // An empty action key opens the menu, and the scripted popup then picks this entry. Its
    // "SAVEBEFORE" suffix asks for the document to be saved before the extension is called.
    popups.choose(QStringLiteral("EXT1$SAVEBEFORE"));
    prompter_.answer(PromptAnswer::Cancel);  // the save stops at its contribution question
    w.ExecAzione(QString());
    // Both spellings are counted, with and without the suffix, so the check holds whichever name
    // the event would have gone out under.
    EXPECT_EQ(broadcast("EXT1") + broadcast("EXT1$SAVEBEFORE"), 0) << "nothing broadcast after a failed save";
    // An extension key is broadcast under the part before the "$", so "EXT2$altro" arrives as
    // "EXT2". It has no save suffix and goes out at once.
    w.ExecAzione(QStringLiteral("EXT2$altro"));
    EXPECT_EQ(broadcast("EXT2"), 1);
    EXPECT_FALSE(w.propertiesView());
    w.ExecAzione(QStringLiteral("vendite\\docbloccadettaglio"));
    // The command that runs is not the menu key itself: the action's name loses its "doc" and the
    // fiscal year follows, then further text that this check leaves open.
    EXPECT_TRUE(host_.ran.last().startsWith(QStringLiteral("vendite\\bloccadettaglio\\2\\")));
}

TEST_P(DocPrintTest, TheEInvoiceActionsExportTheDocumentShownInTheEditor) {
    document(3, "FATT", 12, "A");
    exec("UPDATE MovMagTestata SET Stato = 5");  // read-only: nothing to save first
    frmDoc& w = openEditor("FATT", 12, "A");
    host_.exportWarnings = QStringLiteral("PEC destinatario non impostata o non valida.\r\n");
    prompter_.answer(PromptAnswer::Ok);
    w.ExecAzione(QStringLiteral("doc\\doc2XML"));
    // The export is asked for with the fiscal year and the register number, {2, 3}, not with the
    // printed number 12. The test gives the two different values so that a mix-up would show.
    EXPECT_EQ(host_.exported, (QList<std::pair<int, long long>>{{2, 3}}));
    // The host's warning ends in a line break, and the message shows it trimmed.
    EXPECT_EQ(prompter_.asked().back().text, QStringLiteral("PEC destinatario non impostata o non valida."));
    // "Genera XML...": the export dialog for the document's ID.
    w.GeneraXML();
    auto* dialog = w.findChild<frmDocFTEL*>();
    ASSERT_NE(dialog, nullptr);
    const long long id =
        db_.connection().query(QStringLiteral("SELECT ID FROM MovMagTestata WHERE Numero = 3")).integer(QStringLiteral("ID"));
    EXPECT_EQ(dialog->IDDocs, std::vector<long long>{id});
    EXPECT_EQ(dialog->message()->text(), QStringLiteral("Documenti da elaborare:  1"));
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();
}

TEST_P(DocPrintTest, MailTextsOfADocument) {
    // The template spells the same placeholder in two ways to show that upper and lower case do
    // not matter. Both "{NUMERODOC}" and "{NumeroDoc}" become "12/A".
    exec("UPDATE TipiDocExt SET Str255 = '{tipodocumento} n. {NUMERODOC} - {NumeroDoc} del {DataDoc}' "
         "WHERE Codice = 'NOTA' AND Tipo = 'DOC'");
    const DocMailFields withSeries{QStringLiteral("Notula"), DocNumberText(12, QStringLiteral("A")),
                                   QStringLiteral("30/04/2026"), QStringLiteral("Studio Bianchi")};
    EXPECT_EQ(DocNumberText(12, QString()), QStringLiteral("12"));
    EXPECT_EQ(FillDocMailTemplate(ReadDocMailTemplates(db_.connection(), QStringLiteral("NOTA")).subject, withSeries),
              QStringLiteral("Notula n. 12/A - 12/A del 30/04/2026"));
    // FATT has no text of its own here, so the standard subject and body are used. The fields
    // still say "Notula", because the type's name comes from them and not from the code used to
    // look up the template.
    const DocMailTemplates standard = ReadDocMailTemplates(db_.connection(), QStringLiteral("FATT"));
    EXPECT_EQ(FillDocMailTemplate(standard.subject, withSeries), QStringLiteral("Notula N. 12/A del 30/04/2026"));
    EXPECT_EQ(FillDocMailTemplate(standard.body, withSeries),
              QStringLiteral("In allegato copia del documento in oggetto.\r\nDistinti saluti.\r\n\r\nStudio Bianchi"));
    // The client has no e-mail address at first, so the recipient is a text inviting the user to
    // type one. Once the address is stored, the same call returns it.
    EXPECT_EQ(DocRecipient(db_.connection(), QStringLiteral("C"), QStringLiteral("C001")),
              QStringLiteral("[immettere l'indirizzo del destinatario]"));
    exec("UPDATE TbClient SET cmclemail = 'amministrazione@rossi.it'");
    EXPECT_EQ(DocRecipient(db_.connection(), QStringLiteral("C"), QStringLiteral("C001")),
              QStringLiteral("amministrazione@rossi.it"));
    // Names from data make no folders; each year keeps its own file.
    EXPECT_EQ(DocOutputName(QStringLiteral("Nota di credito/storno"), 2026, QStringLiteral("A"), 7),
              QStringLiteral("Nota di credito_storno 2026-A0007"));
    EXPECT_NE(DocOutputName(QStringLiteral("Fattura"), 2025, QString(), 7),
              DocOutputName(QStringLiteral("Fattura"), 2026, QString(), 7));
}

TEST_P(DocPrintTest, ThePrintButtonPrintsToPdfThroughTheOutputDialog) {
    document(3, "FATT", 12, "A");
    exec("UPDATE TbClient SET cmclemail = 'amministrazione@rossi.it'");
    exec("UPDATE MovMagTestata SET Stato = 5");  // read-only: printed without a save
    frmDoc& w = openEditor("FATT", 12, "A");
    // Field txt(1) shows the register number, 3, and not the printed number 12. The check makes
    // sure the stored document was really loaded before it is printed.
    ASSERT_EQ(w.text(QStringLiteral("txt(1)")), QStringLiteral("3"));
    host_.Session().PrinterDeviceName = QStringLiteral("Stampante ufficio");
    host_.Session().PrinterCopies = 1;
    const QString pdf = out_.filePath(QStringLiteral("fattura.pdf"));
    QString proposedName;
    // Answers the modal output dialog in place of a user. It must be set up before StampaDoc(),
    // because the call does not return while that dialog is open.
    ScopedModalRunner runner([&](QDialog& dialog) {
        auto& print = dynamic_cast<reports::frmPrint&>(dialog);
        print.chooseTile(3);
        // The proposed name is read before it is overwritten with the test's own path, since the
        // proposal is checked later.
        proposedName = print.pdfPathField().text();
        print.pdfPathField().setText(pdf);
        // Unticked so that the test does not launch a viewer for the finished file.
        print.openPdfBox().setChecked(false);
        print.confirm();
        return dialog.result();
    });
    test::ScriptedPopups popups;
    // Picks the layout from the popup that comes before the output dialog. The OK queued below is
    // for the message naming the saved file.
    popups.choose(QStringLiteral("001"));
    prompter_.answer(PromptAnswer::Ok);
    w.StampaDoc();
    EXPECT_EQ(prompter_.asked().back().text, QStringLiteral("Il file PDF è stato salvato in:\n") + pdf);
    EXPECT_TRUE(proposedName.endsWith(QStringLiteral("Fattura 2026-A0012.pdf"))) << proposedName.toStdString();
    // The mail fields are filled in even for a print to PDF, so they are ready if the user chooses
    // to send from the same dialog.
    EXPECT_EQ(report_->Mail_Subject, QStringLiteral("Fattura N. 12/A del 30/04/2026"));
    EXPECT_EQ(report_->Mail_Recipient, QStringLiteral("amministrazione@rossi.it"));
    EXPECT_EQ(report_->Mail_Sender, QStringLiteral("mario@studiobianchi.it"));
    const QString text = test::PdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("N. 12/A del 30/04/2026"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Netto a pagare 1.098,80")));
    // The folder of the chosen file is remembered per document type, so FATT has an entry and NOTA
    // has none. Printing to PDF leaves the session's printer and copies as they were.
    EXPECT_EQ(host_.settings.value(QStringLiteral("documenti\\FATT\\Defaults|DefaultPath")), out_.path());
    EXPECT_FALSE(host_.settings.contains(QStringLiteral("documenti\\NOTA\\Defaults|DefaultPath")));
    EXPECT_EQ(host_.Session().PrinterDeviceName, QStringLiteral("Stampante ufficio"));
    EXPECT_EQ(host_.Session().PrinterCopies, 1);
}

TEST(DetailFile, LinesByPositionIntoEditableColumnsOnly) {
    // Each entry holds the key, whether the column is a number, and whether it may be imported.
    // The last two are numbers that are exported but not taken back.
    const std::vector<DetailColumn> columns{{"articolo", false, true},
                                            {"descrizione", false, true},
                                            {"Qta", true, true},
                                            {"imponibile", true, false},
                                            {"IDServizio", true, false}};
    // A line break and the euro sign survive; empty rows are left out.
    const std::vector<QStringList> rows{{"CONS", "Consulenza\r\nsu due righe €", "2,00", "1.000,00", "7"},
                                        {"", "", "0,00", "", "0"},
                                        {"SPESE", "Bollo", "1,00", "2,00", ""}};
    const QByteArray bytes = ExportDetail(rows, columns);
    // Every field ends with character 1, the last one too, and a line break inside a field becomes
    // character 2, so that "\r\n" can only mean the end of a row. The literals are split after
    // "\x01" because a hexadecimal escape swallows any hex digit that follows: "\x01C" would be
    // one character.
    EXPECT_EQ(bytes, EncodeAnsi(QStringLiteral("CONS\x01" "Consulenza\x02su due righe €\x01" "2,00\x01" "1.000,00\x01" "7\x01\r\n"
                                               "SPESE\x01" "Bollo\x01" "1,00\x01" "2,00\x01\x01\r\n")));
    // In Windows-1252 the euro sign is the single byte 0x80, which shows that the file is written
    // in that encoding and not in UTF-8.
    EXPECT_TRUE(bytes.contains(char(0x80)));
    EXPECT_TRUE(ExportDetail({{"", "", "", "", ""}}, columns).isEmpty());
    const DetailImport back = ParseDetail(bytes, columns);
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    ASSERT_EQ(back.lines.size(), 2u);
    // Each imported cell is optional. A value, even an empty one, is to be put in the grid, while
    // no value means that the cell keeps what it has.
    EXPECT_EQ(*back.lines[0][1], QStringLiteral("Consulenza\r\nsu due righe €"));
    EXPECT_EQ(*back.lines[0][2], QStringLiteral("2,00"));
    EXPECT_FALSE(back.lines[0][3]) << "a computed column keeps its value";
    EXPECT_FALSE(back.lines[0][4]) << "a service link is never imported";
    // Another type's file, shorter by position: missing columns keep their values.
    const DetailImport shorter = ParseDetail(EncodeAnsi(QStringLiteral("ART\x01" "Testo\x01\r\n")), columns);
    ASSERT_TRUE(shorter.ok());
    EXPECT_EQ(*shorter.lines[0][0], QStringLiteral("ART"));
    EXPECT_EQ(*shorter.lines[0][1], QStringLiteral("Testo"));
    EXPECT_EQ(*shorter.lines[0][2], QString()) << "the trailing separator's empty field";
    EXPECT_FALSE(shorter.lines[0][3]);
    // Text in a number refuses the whole file, naming line and column.
    const DetailImport bad = ParseDetail(EncodeAnsi(QStringLiteral("A\x01" "x\x01" "1\x01\r\nB\x01" "y\x01" "due\x01\r\n")), columns);
    EXPECT_FALSE(bad.ok());
    EXPECT_TRUE(bad.lines.empty());
    EXPECT_EQ(bad.error, QStringLiteral("Riga 2, colonna Qta: \"due\" non è un numero."));
    // Protected and computed columns of the editor's grid are never imported.
    const QStringList neverImported{"IDServizio", "RifEsercizio", "RifNumero", "RifNumRiga", "Stato",
                                    "TipoZaru",   "imponibile",   "totale"};
    // Runs over the editor's real grid columns and not the short list above, so a protected column
    // that became importable would be caught here.
    for (const DetailColumn& c : DetailColumns(DocGridColumns(TipoDocInfo{}, false))) {
        if (neverImported.contains(c.key)) {
            EXPECT_FALSE(c.importable) << c.key.toStdString();
        }
    }
}

TEST_P(DocPrintTest, DetailFileFromTheEditor) {
    document(1, "FATT", 12, "", false);
    frmDoc& w = openEditor("FATT", 12);
    FlexGrid& g = *w.grid();
    const int desc = g.ColByName(QStringLiteral("descrizione")), qta = g.ColByName(QStringLiteral("Qta"));
    ASSERT_EQ(g.TextMatrix(1, desc), QStringLiteral("Consulenza societaria"));
    test::ScriptedFileDialogs files;
    const QString path = out_.filePath(QStringLiteral("dettaglio.csv"));
    files.answer(path);
    prompter_.answer(PromptAnswer::Ok);
    w.ExecAzione(QStringLiteral("doc\\expdetail"));
    QFile exported(path);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    // Four stored rows give four line ends, the cancelled row included. The count is reliable
    // because a break inside a cell is never written as "\r\n".
    EXPECT_EQ(exported.readAll().count("\r\n"), 4);
    exported.close();

    // Two lines at the current row 2 overwrite rows 2 and 3; rows 1 and 4 stay; amounts are recomputed.
    g.innerGrid()->setFocus();  // the user works in the grid
    QApplication::processEvents();
    g.setRow(2);
    ASSERT_EQ(g.Row(), 2);
    const int price = g.ColByName(QStringLiteral("prezzo"));
    QFile two(out_.filePath(QStringLiteral("due.csv")));
    ASSERT_TRUE(two.open(QIODevice::WriteOnly));
    QStringList lines;
    for (const char* text : {"Prima\x02riga", "Seconda"}) {
        QStringList cells;
        // Builds one field for every grid column, because the import goes by position. Only
        // description, quantity and price are filled, and the rest stay empty. The taxable column
        // is therefore blank in the file, and the 90,00 checked later must have been computed.
        for (int c = 0; c < g.Cols(); ++c)
            cells << (c == desc    ? QString::fromLatin1(text)
                      : c == qta   ? QStringLiteral("3")
                      : c == price ? QStringLiteral("30,00")
                                   : QString());
        lines << cells.join(QChar(1)) + QChar(1);
    }
    two.write(EncodeAnsi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    two.close();
    files.answer(two.fileName());
    prompter_.answer(PromptAnswer::Ok);
    w.ExecAzione(QStringLiteral("doc\\impdetail"));
    const int article = g.ColByName(QStringLiteral("articolo")), taxable = g.ColByName(QStringLiteral("imponibile"));
    EXPECT_EQ(g.TextMatrix(1, desc), QStringLiteral("Consulenza societaria"));
    EXPECT_EQ(g.TextMatrix(2, desc), QStringLiteral("Prima\r\nriga"));
    EXPECT_EQ(g.TextMatrix(3, desc), QStringLiteral("Seconda"));
    EXPECT_EQ(g.TextMatrix(4, desc), QStringLiteral("Riga annullata"));
    EXPECT_EQ(g.TextMatrix(2, article), QString()) << "an empty field empties the cell";
    EXPECT_EQ(g.TextMatrix(3, qta), QStringLiteral("3")) << "put as it is";
    EXPECT_EQ(g.TextMatrix(3, taxable), QStringLiteral("90,00")) << "3 x 30,00 recomputed, not imported";
    EXPECT_EQ(prompter_.asked().back().text, QStringLiteral("Importazione dettaglio eseguita correttamente"));

    QFile file(out_.filePath(QStringLiteral("errata.csv")));
    // A text in a number: refused, the grid as it was.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QStringList bad;
    // Every column gets a text, but only the one in Qta is refused as not a number. If the refusal
    // came after the first cells were written, the "X" would show up in the grid.
    for (int c = 0; c < g.Cols(); ++c) bad << (c == qta ? QStringLiteral("tre") : QStringLiteral("X"));
    file.write(EncodeAnsi(bad.join(QChar(1)) + QStringLiteral("\r\n")));
    file.close();
    files.answer(file.fileName());
    prompter_.answer(PromptAnswer::Ok);
    w.ExecAzione(QStringLiteral("doc\\impdetail"));
    EXPECT_EQ(g.TextMatrix(2, desc), QStringLiteral("Prima\r\nriga"));
    EXPECT_EQ(g.TextMatrix(1, article), QStringLiteral("CONS"));
    EXPECT_TRUE(prompter_.asked().back().text.contains(QStringLiteral("colonna Qta")));
}

// The document e-mailed from the editor through a plain SMTP server on
// loopback, the compose window answered by a script.
TEST_P(DocPrintTest, EmailFromTheEditorSendsThePdfAndLogsOnlyASend) {
    QTemporaryDir spool, secretsDir;
    test::LocalServer smtp(QStringLiteral("smtp_server.py"),
                           {QStringLiteral("--spool"), spool.path(), QStringLiteral("--tls"), QStringLiteral("none")});
    ASSERT_TRUE(smtp.started()) << smtp.error().toStdString();
    // The settings and the secret store are declared before the mailer, and the mailer before the
    // report object that uses it, so they are destroyed in the right order at the end of the test.
    MailSettings settings;
    settings.timeoutSeconds = 20;
    settings.accounts.push_back({QStringLiteral("mario@studiobianchi.it"), QStringLiteral("Studio Bianchi"),
                                 QStringLiteral("127.0.0.1"), smtp.port(), MailTlsMode::None, QString()});
    FileSecretStore secrets(secretsDir.path());
    Mailer mailer(settings, secrets);
    // Read by the compose handler each time it runs. The handler holds these variables by
    // reference, so changing this one later switches the same mailer from sending to closing.
    bool sendIt = true;
    MailDraft offered;
    QStringList attached;
    // Stands in for the user at the compose window. What was offered is copied first, as the
    // composer is not available to the test afterwards.
    mailer.setComposeHandler([&](MailComposer& composer) {
        offered = composer.draft();
        attached = composer.attachmentNames();
        if (!sendIt) return composer.close();
        // Sending goes on in the background, so a local event loop holds the handler until the
        // composer reports that it is done. The signal is connected before the send starts.
        QEventLoop wait;
        QObject::connect(&composer, &MailComposer::done, &wait, &QEventLoop::quit);
        composer.send();
        wait.exec();
    });
    auto mailing = reports::CreateReportObject(db_.connection(), db_.settings().path, &mailer, nullptr);
    host_.report = mailing.get();
    // Reads the nth message stored by the server, numbered from 1. A file that does not exist
    // gives an empty object, which the last check of the test uses as proof that nothing arrived.
    const auto received = [&](int n) {
        QFile f(spool.filePath(QStringLiteral("%1.json").arg(n)));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    };

    exec("UPDATE TipiDocExt SET Str255 = '{tipodocumento} n. {NUMERODOC} del {DataDoc}', "
         "memo1 = 'Gentile cliente, {TIPODOCUMENTO} {numerodoc}.' WHERE Codice = 'NOTA' AND Tipo = 'DOC'");
    exec("UPDATE TbClient SET cmclemail = 'amministrazione@rossi.it'");
    struct Case {
        long long numero;
        const char* type;
        long long numDoc;
        const char* serie;
        const char* subject;
        const char* body;
        const char* file;
    };
    // Only NOTA was given texts of its own above, so the first case checks customised templates
    // and the second the standard ones.
    const Case cases[] = {
        {1, "NOTA", 12, "", "Notula n. 12 del 30/04/2026", "Gentile cliente, Notula 12.", "Notula 2026-0012.pdf"},
        {3, "FATT", 12, "A", "Fattura N. 12/A del 30/04/2026", "In allegato copia del documento in oggetto.",
         "Fattura 2026-A0012.pdf"},
    };
    int sent = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        document(k.numero, k.type, k.numDoc, k.serie);
        exec("UPDATE MovMagTestata SET Stato = 5");  // read-only: e-mailed without a save
        frmDoc& w = openEditor(k.type, k.numDoc, k.serie);
        w.ExecAzione(QStringLiteral("doc\\mailto"));
        // The loop opens an editor per case, while TearDown deletes only the one held at the end.
        // The pointer is reset so that a failure before the next openEditor() cannot cause a
        // second delete.
        delete editor_;
        editor_ = nullptr;
        EXPECT_EQ(offered.recipients, QStringLiteral("amministrazione@rossi.it"));
        EXPECT_EQ(attached, QStringList{QString::fromUtf8(k.file)});
        // One message is expected per case, so the running count is also the number of the file to
        // read.
        const QJsonObject m = received(++sent);
        EXPECT_EQ(m.value("subject").toString(), QString::fromUtf8(k.subject));
        EXPECT_EQ(m.value("rcpt_tos").toArray(), QJsonArray({"amministrazione@rossi.it"}));
        const QJsonArray parts = m.value("parts").toArray();
        // The message has exactly two parts, the text and then the PDF, both read back from
        // base64. The PDF is recognised by its leading "%PDF".
        ASSERT_EQ(parts.size(), 2);
        EXPECT_TRUE(QString::fromUtf8(QByteArray::fromBase64(parts[0].toObject().value("data").toString().toLatin1()))
                        .contains(QString::fromUtf8(k.body)));
        EXPECT_EQ(parts[1].toObject().value("filename").toString(), QString::fromUtf8(k.file));
        EXPECT_TRUE(QByteArray::fromBase64(parts[1].toObject().value("data").toString().toLatin1()).startsWith("%PDF"));
        // The send log refers to the document by the header's ID, so the join is what ties the row
        // to the register number.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Doc_MailLOG l JOIN MovMagTestata h ON h.ID = l.IDRec "
                                       "WHERE l.Tipo = 'MAIL' AND h.Numero = ? AND l.InviatoA = 'amministrazione@rossi.it'"),
                        {Value(k.numero)}),
                  1);
    }
    EXPECT_TRUE(prompter_.asked().empty());

    // Closed without sending: not a send, yet the after-print hook comes; a
    // client without address gets the placeholder recipient.
    exec("DELETE FROM Doc_MailLOG");
    exec("UPDATE TbClient SET cmclemail = NULL");
    sendIt = false;
    host_.events.clear();
    frmDoc& w = openEditor("NOTA", 12);
    // Closing the compose window counts as an error code of its own, so callers can tell it from a
    // send, and no log row is written for it.
    EXPECT_EQ(w.SendMail(), ErrMailCancelled);
    EXPECT_EQ(offered.recipients, QStringLiteral("[immettere l'indirizzo del destinatario]"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Doc_MailLOG")), 0);
    ASSERT_FALSE(host_.events.isEmpty());
    EXPECT_EQ(host_.events.last().value(0).toString(), QStringLiteral("DOCAFTERPRINT"));
    EXPECT_EQ(received(sent + 1), QJsonObject());
    // The local report object dies when this test ends, before TearDown deletes the editor.
    // Putting the fixture's own back keeps the host from pointing to a destroyed object.
    host_.report = report_.get();
}

// The client's services imported as rows at the current row, the
// contribution row moved after the last filled row and computed anew.
TEST_P(DocPrintTest, ServicesImportPlacesTheContributionRowAfterThem) {
    document(1, "NOTA", 12, "", false);
    // Removes the cancelled row, which leaves CONS, CPA and SPESE in rows 1 to 3 and row 4 free.
    exec("DELETE FROM MovimentiMagazzino WHERE Stato = 99");
    // The company's default withholding code. The second service has no article, and its row gets
    // this code.
    exec("UPDATE Ditta SET dftZaruRitOn = ?", {Value(schema::kDemoWithholdingFull)});
    exec("INSERT INTO TbClient (cmclcodcli, cmclragsoc) VALUES ('C002', 'Altro cliente')");
    struct Service {
        const char* party;
        const char* article;
        const char* text;
        const char* qta;
        const char* price;
        int state;
        bool suspended;
    };
    // Each of the last three is barred for one reason of its own: already in state 10, suspended,
    // or belonging to another client. The fourth and fifth are otherwise like the first, so each
    // reason is checked by itself.
    const Service services[] = {
        {"C001", "CONS", "Consulenza di aprile", "2", "100", 0, false},
        {"C001", "", "Pratica catastale", "1", "250", 0, false},
        {"C001", "CONS", "Già fatturato", "1", "70", 10, false},
        {"C001", "CONS", "Sospeso", "1", "60", 0, true},
        {"C002", "CONS", "Di un altro cliente", "1", "50", 0, false},
    };
    std::vector<long long> ids;
    for (const Service& s : services) {
        exec("INSERT INTO Servizi (Tipo, Codice, Data, CodArt, Des, UM, Qta, Prz, CodIVA, Aliquota, Stato, Sospeso, "
             "TipoZaru) VALUES ('C', ?, ?, ?, ?, 'NR', ?, ?, '22', ?, ?, ?, 0)",
             {Value(s.party), Value(QDate(2026, 4, 15)), Value(s.article), Value(QString::fromUtf8(s.text)),
              Value(dec(s.qta)), Value(dec(s.price)), Value(dec("22")), Value(s.state), Value(s.suspended)});
        // Reads the id just generated. The highest one is the new row, since nothing else inserts
        // services meanwhile.
        ids.push_back(count(QStringLiteral("SELECT MAX(ID) FROM Servizi")));
    }
    // The picker's answer is checked again: only the first two can be billed here.
    host_.chosenServices = {ids[2], ids[0], ids[3], ids[4], ids[1]};
    frmDoc& w = openEditor("NOTA", 12);
    FlexGrid& g = *w.grid();
    const auto cell = [&](int r, const char* key) { return g.TextMatrix(r, g.ColByName(QString::fromLatin1(key))); };
    ASSERT_EQ(cell(2, "articolo"), QStringLiteral("CPA"));
    g.innerGrid()->setFocus();  // the user works in the grid
    QApplication::processEvents();
    g.setRow(3);
    ASSERT_EQ(g.Row(), 3);
    w.ExecAzione(QStringLiteral("doc\\impservizi"));
    EXPECT_EQ(host_.pickerAsked, QStringList{QStringLiteral("C/C001")});
    // Before the import the rows are CONS, CPA, SPESE. The contribution row is taken out, so SPESE
    // moves up to row 2, the services take rows 3 and 4, and the contribution comes back in row 5.
    // The empty article in row 4 is the service without one, while row 6 is simply free.
    const char* articles[] = {"CONS", "SPESE", "CONS", "", "CPA", ""};
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(cell(r, "articolo"), QString::fromLatin1(articles[r - 1])) << r;
    EXPECT_EQ(cell(3, "descrizione"), QStringLiteral("Consulenza di aprile"));
    EXPECT_EQ(cell(3, "imponibile"), QStringLiteral("200,00"));
    // The row keeps the id of the service it came from. The contribution row belongs to no service
    // and gives 0.
    EXPECT_EQ(w.serviceLink(3), ids[0]);
    EXPECT_EQ(cell(4, "descrizione"), QStringLiteral("Pratica catastale"));
    EXPECT_EQ(cell(4, "codrit"), QString::fromLatin1(schema::kDemoWithholdingFull)) << "the company's fee withholding";
    EXPECT_EQ(cell(4, "aliqrit"), QStringLiteral("20,0"));
    EXPECT_EQ(w.serviceLink(4), ids[1]);
    EXPECT_EQ(w.serviceLink(5), 0);
    // 4 % of the fees above it: 1.000 + 200 + 250.
    EXPECT_EQ(cell(5, "Qta"), QStringLiteral("1,00"));
    EXPECT_EQ(cell(5, "imponibile"), QStringLiteral("58,00"));
    EXPECT_EQ(w.totalValue(1)->text(), QStringLiteral("1.538,00"));
    EXPECT_EQ(g.Row(), 3) << "the cursor on the first imported row";
    EXPECT_TRUE(w.isModified());

    // F5 computes the contribution of its row again.
    g.setTextMatrix(5, g.ColByName(QStringLiteral("prezzo")), QStringLiteral("0"));
    g.setRow(5);
    int f5 = 116;
    emit g.KeyDown(f5, 0);
    EXPECT_EQ(cell(5, "imponibile"), QStringLiteral("58,00"));

    // Without a contribution article: told, no contribution row.
    exec("UPDATE Articoli SET TipoZaru = 0 WHERE CodArt = 'CPA'");
    host_.chosenServices = {ids[0]};
    g.setRow(6);
    prompter_.answer(PromptAnswer::Ok);
    w.ExecAzione(QStringLiteral("doc\\impservizi"));
    ASSERT_FALSE(prompter_.asked().empty());
    EXPECT_TRUE(prompter_.asked().back().text.contains(QStringLiteral("non è stato trovato nell'anagrafica servizi")));
    // The service itself is still imported after the message. Row 7, where the contribution would
    // follow, stays empty.
    EXPECT_EQ(cell(6, "descrizione"), QStringLiteral("Consulenza di aprile"));
    EXPECT_EQ(cell(7, "articolo"), QString());
}

TEST_P(DocPrintTest, ServicesImportNeedsAClient) {
    // A new document has no client yet, so the action must stop with its message before the picker
    // is opened.
    frmDoc& w = openEditor("NOTA");
    prompter_.answer(PromptAnswer::Ok);
    w.ExecAzione(QStringLiteral("doc\\impservizi"));
    ASSERT_EQ(prompter_.asked().size(), 1u);
    EXPECT_EQ(prompter_.asked()[0].text,
              QStringLiteral("E' necessario selezionare un cliente per poter importare i servizi prestati!"));
    EXPECT_TRUE(host_.pickerAsked.isEmpty());
}

TEST_P(DocPrintTest, DeletingTheDueDatesFromTheActionMenuShowsTheDocumentAgain) {
    document(1, "FATT", 12, "");
    frmDoc& w = openEditor("FATT", 12);
    ASSERT_EQ(w.text(QStringLiteral("txt(1)")), QStringLiteral("1"));
    test::ScriptedPopups popups;
    // The document was stored with its instalments, and the due-date entry appears in the menu
    // only when there are some. Choosing it leads to one request to the host, for fiscal year 2
    // and register number 1.
    popups.choose(QStringLiteral("vendite\\docdeletescad"));
    w.ExecAzione(QString());
    EXPECT_EQ(host_.dueDatesDeleted, QStringList{QStringLiteral("2/1")});
    // The editor must come back to the same stored document. An emptied form would show another
    // number here or count as a new document.
    EXPECT_EQ(w.text(QStringLiteral("txt(1)")), QStringLiteral("1")) << "the document shown again";
    EXPECT_FALSE(w.isNewDocument());
}

// Parameterised tests run only once their suite is instantiated. This line supplies the engines
// that GetParam() passes to the fixture's database, so every TEST_P above runs once per engine,
// while the plain TESTs run once.
VELMARP_ON_BOTH_ENGINES(DocPrintTest);

}  // namespace
}  // namespace velmarp::documents
