// The document editor window on a company database of either engine: opening
// a stored document (cells, formats, states, frozen amounts, attachments, the
// e-invoice mark, service links), a missing number, a failing read, the
// navigation, closing, keys and lists.

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <functional>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "ProgramHost.h"
#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "records/DocumentStates.h"
#include "db/Connection.h"
#include "db/LookupConnection.h"
#include "documents/DocumentsDatabase.h"
#include "editor/EditorPickLists.h"
#include "editor/frmDoc.h"
#include "fileview/FileView.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/FieldListOpener.h"
#include "forms/FieldError.h"
#include "forms/FieldLooks.h"
#include "forms/FormControls.h"
#include "grid/FlexGrid.h"
#include "seeds/ShippedDocumentTypes.h"
#include "support/ScriptedPopups.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::documents {
namespace {

// The host the window under test talks to. It answers from plain fields, so a test steers the
// rights, the worked instalments and the database by assigning them before it opens a window, and
// afterwards reads in `ran` which commands the window asked for.
class EditorHost : public host::ProgramHost {
public:
    // Not owned. SetUp points it at the fixture's database, and the two year lookups below use it
    // without a check, so it has to be set before a window opens.
    db::Connection* connection = nullptr;
    QString level = QStringLiteral("FULL");
    // The answer to VerificaScadenzeDoc for whatever document is asked about. Left at 0 the
    // amounts stay editable; at 1 the window opens the document with its amounts frozen, so a test
    // sets it before calling open().
    int instalments = 0;
    QStringList ran;
    // Runs nothing: it notes the key and reports success, so a test can compare the exact command
    // text, such as the article or client code at its end.
    bool RunCommand(const QString& key) override {
        ran << key;
        return true;
    }
    // The same rights for every key: the level first, then two empty entries.
    QStringList KeyRights(const QString&) override { return {level, QString(), QString()}; }
    db::Connection* CompanyConnection() override { return connection; }
    // Calendar year to fiscal year number, read from the table: with the rows SetUp adds, 2026
    // gives 2. GetAnnoEsercizio is the inverse, 2 giving 2026.
    int EsercizioDaAnno(int year) override {
        return int(connection->query(QStringLiteral("SELECT escznum FROM TbEsercizi WHERE esczanno = ?"), {Value(year)})
                       .value(0).toInt());
    }
    int GetAnnoEsercizio(int number) override {
        return int(connection->query(QStringLiteral("SELECT esczanno FROM TbEsercizi WHERE escznum = ?"), {Value(number)})
                       .value(0).toInt());
    }
    // Ignores the document it is asked about, so one value holds for each window opened until the
    // test changes it.
    int VerificaScadenzeDoc(const DocumentContext&, int, long long) override { return instalments; }
};

// Both parsers are dereferenced unchecked, so the text must be a well-formed number with a decimal
// point, "1234.5". The Italian form, "1.234,50", is what the window displays and is what the
// expectations use.
Decimal8 dec(const char* text) { return *Decimal8::parse(text); }
Money money(const char* text) { return *Money::parse(text); }
// 22 percent worked out on whole units, multiplying before dividing so that a fraction is lost
// only below the smallest unit. A taxable 2469 gives 543.18, and 15 gives 3.30; the expected
// totals rest on these amounts.
Money vat(const char* taxable) { return Money::fromUnits(money(taxable).units() * 22 / 100); }

// One run of a test on one engine, with its own database, host, clock and prompter. `window_`
// holds the window opened last; a test that opens a second one deletes the first itself, and
// TearDown disposes of whatever is left.
class EditorWindow : public ::testing::TestWithParam<db::Engine> {
protected:
    // Fiscal year 1 is 2025 and 2 is 2026, and the session is placed in the second, so a window
    // opened without a year works on 2026. Client C001 is the counterpart that header() gives its
    // documents; he has no VAT number and no tax code, which one test relies on to get a warning.
    void SetUp() override {
        SetClock(&clock_);
        schema::AddShippedDocumentTypes(db_.connection());
        db_.addFiscalYear(1, 2025);
        db_.addFiscalYear(2, 2026);
        host_.connection = &db_.connection();
        host_.Context().AnnoEsercizio = 2026;
        host_.Context().Esercizio = 2;
        host_.Context().CodValuta = QStringLiteral("EUR");
        host_.Session().UserName = QStringLiteral("mario");
        // The program host, the lookup connection and the clock are global pointers to members of
        // this fixture, so TearDown has to take them back before the fixture is destroyed.
        host::SetProgramHost(&host_);
        db::SetLookupConnection(&db_.connection());
        exec("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclindirizzo, cmclcap, cmclcitta) "
             "VALUES ('C001', 'Studio Rossi', 'Via Roma 1', '00100', 'Roma')");
    }
    // The window is closed and deleted while the host, the lookup connection and the clock are
    // still installed, because closing may still use them. A document left changed asks a question
    // on closing, which is why many tests end by queuing a Yes.
    void TearDown() override {
        if (window_) window_->close();
        delete window_;
        db::SetLookupConnection(nullptr);
        host::SetProgramHost(nullptr);
        SetClock(nullptr);
    }
    // The parameters fill the question marks from left to right, so the vector has to follow the
    // order of the placeholders in the statement, not that of the column list when some columns
    // are given as literals.
    void exec(const char* sql, const std::vector<Value>& params = {}) {
        db_.connection().execute(QString::fromUtf8(sql), params);
    }
    // A header of fiscal year 2 (registration `numero`) with its document number.
    void header(long long numero, long long numDoc, int state = 0, const char* type = "FATT", const char* serie = "") {
        // Each header is a sale (causal VEN) to client C001, dated 2 March 2026, in EUR at rate 1.
        // `numero` is the registration, which together with the fiscal year ties the rows to it;
        // `numDoc` is the number typed in the window. Tests that need another column filled update
        // it afterwards.
        exec("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, Causale, Stato, "
             "TipoControparte, Contropartita, CodVal, Cambio, Note) VALUES (2, ?, ?, ?, ?, ?, 'VEN', ?, 'C', 'C001', "
             "'EUR', ?, 'Note stampate')",
             {Value(numero), Value(type), Value(serie), Value(numDoc), Value(QDate(2026, 3, 2)), Value(state),
              Value(Decimal8::fromInt(1))});
    }
    void row(long long numero, int numRiga, const char* article, const char* qta, const char* price, const char* taxable,
             int state = 0, const char* scInc1 = "0") {
        // Nothing is computed from quantity and price: the caller gives the taxable amount and
        // keeps it consistent, as with 2 x 1234.5 = 2469, or 100 less 10 percent = 90. The VAT and
        // the row total are derived from that amount, here 543.18 and 3012.18 for the first.
        exec("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, Articolo, Descrizione, Quantita, "
             "Costounitario, scInc1, CodIVA, Aliquota, TotImp, TotIVA, TotRiga, Stato) "
             "VALUES (2, ?, ?, ?, 'Consulenza', ?, ?, ?, '22', ?, ?, ?, ?, ?)",
             {Value(numero), Value(numRiga), Value(article), Value(dec(qta)), Value(dec(price)), Value(dec(scInc1)),
              Value(dec("22")), Value(money(taxable)), Value(vat(taxable)),
              Value(Money::fromUnits(money(taxable).units() + vat(taxable).units())), Value(state)});
    }
    // Type, number and year are set before Init, which acts on them. Number 0 opens the empty
    // editor, year 0 leaves the session's year. The pointer is overwritten without deleting the
    // former window, so the caller deletes that one first.
    frmDoc& open(const char* type = "FATT", long long numDoc = 0, int year = 0) {
        window_ = new frmDoc;
        // With the attribute on, close() would have Qt destroy the window while `window_` still
        // pointed at it, and the later delete would free it a second time.
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
        window_->TipoDoc = QString::fromLatin1(type);
        window_->NumDoc = numDoc;
        window_->setAnnoDoc(year);
        window_->resize(1366, 700);
        window_->Init();
        return *window_;
    }
    // Stands for typing a number in txt(4) and leaving it: the text is set and the validation
    // called directly, so no focus has to move. This is how a stored document is looked up in a
    // window that is already open.
    void typeNumber(frmDoc& w, long long number) {
        forms::SetControlText(w.control(QStringLiteral("txt(4)")), QString::number(number));
        w.Validate(0, w.control(QStringLiteral("txt(4)")));
    }
    // A header field typed and left.
    static bool accept(frmDoc& w, const char* key, const char* value) {
        // Returns what Validate returned, so a test can tell an accepted code (true) from a
        // refused one (false). Questions raised on the way must have their answers queued
        // beforehand.
        QWidget* field = w.control(QString::fromLatin1(key));
        forms::SetControlText(field, QString::fromLatin1(value));
        return w.Validate(forms::ValidateField, field);
    }
    // An article typed into a row's cell and left for the description.
    static void typeArticle(frmDoc& w, int r, const char* code) {
        // The order counts: the value is set while the article cell is current, and the second
        // MoveTo leaves that cell, which is when the window looks the article up and writes the
        // row's defaults.
        FlexGrid* g = w.grid();
        const int article = g->ColByName(QStringLiteral("articolo"));
        g->MoveTo(r, article);
        g->SetValue(r, article, QString::fromLatin1(code));
        g->MoveTo(r, g->ColByName(QStringLiteral("descrizione")));
    }
    // The text as displayed, in Italian format, not the stored value. `r` is the grid's own row, 1
    // for the first document row, while the inner table widget counts the same row as 0.
    QString cell(frmDoc& w, int r, const char* key) {
        return w.grid()->TextMatrix(r, w.grid()->ColByName(QString::fromLatin1(key)));
    }
    // Delivered straight to the target before the call returns, so it works without the focus or
    // an active window. Just the press is sent, no release.
    static void key(QWidget* target, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(target, &press);
    }

    // Falls in fiscal year 2 but differs from the 2 March that header() stores, so a 04/05/2026 in
    // a field can only have come from the clock.
    FixedClock clock_{LocalDateTime(QDate(2026, 5, 4), QTime(9, 30))};
    // Declared before the host, which keeps a pointer to its connection: members are destroyed in
    // reverse order, so the database outlives the host.
    test::DocumentsDatabase db_{GetParam()};
    EditorHost host_;
    // Answers are queued before the step that asks and are used in the order given; asked() keeps
    // the questions, so a test can check both their text and how many there were.
    test::ScriptedPrompter prompter_;
    frmDoc* window_ = nullptr;
};

// With no document stored, both the document number, txt(4), and the registration, txt(1), are
// proposed as 1. The date is the fixed clock's and the year the session's. A new document can be
// confirmed (button 0), but there is nothing stored to delete (button 3).
TEST_P(EditorWindow, OpensEmptyWithTheNextNumbersAndTheCurrentYear) {
    frmDoc& w = open();
    EXPECT_TRUE(w.IsLoaded);
    EXPECT_EQ(w.text(QStringLiteral("txtAnno")), QStringLiteral("2026"));
    EXPECT_EQ(w.fiscalYear(), 2);
    EXPECT_EQ(w.text(QStringLiteral("txt(4)")), QStringLiteral("1"));
    EXPECT_EQ(w.text(QStringLiteral("txt(1)")), QStringLiteral("1"));
    EXPECT_EQ(w.text(QStringLiteral("txt(3)")), QStringLiteral("04/05/2026"));
    EXPECT_EQ(w.text(QStringLiteral("txt(6)")), QStringLiteral("VEN"));
    EXPECT_EQ(w.text(QStringLiteral("pnl(0)")), QStringLiteral("Vendita prestazioni"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fattura"));
    EXPECT_TRUE(w.isNewDocument());
    EXPECT_TRUE(w.button(0)->isEnabled());
    EXPECT_FALSE(w.button(3)->isEnabled());
    EXPECT_FALSE(w.button(4)->isEnabled());
}

// The year handed to the window may be a fiscal year number instead of a calendar year: 1 is
// looked up and becomes 2025.
TEST_P(EditorWindow, AFiscalYearNumberOpensItsCalendarYear) {
    header(10, 4, 0, "FATT");
    // header() writes fiscal year 2, so the document is moved to year 1. Left in year 2 it would
    // not be found, and the window would not show it as a stored document to change.
    exec("UPDATE MovMagTestata SET Esercizio = 1");
    frmDoc& w = open("FATT", 4, 1);
    EXPECT_EQ(w.AnnoDoc(), 2025);
    EXPECT_EQ(w.fiscalYear(), 1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fattura - Variazione"));
}

TEST_P(EditorWindow, LoadsCellsFormatsStatesTotalsAttachmentsAndServiceLinks) {
    // The two numbers differ on purpose: registration 7 is document 3. Rows, service and log
    // entries refer to 7, while the window is opened with 3, so mixing them up would find nothing.
    header(7, 3);
    row(7, 1, "CONS", "2", "1234.5", "2469");
    row(7, 2, "SPESE", "1.5", "10", "15", RowStateCancelled);
    // The service points at fiscal year 2, registration 7, row 2. That is why serviceLink(2) is
    // set further down and serviceLink(1) stays 0.
    exec("INSERT INTO Servizi (Tipo, Codice, Data, Des, Stato, RifEsercizio, RifNumero, RifNumRiga) "
         "VALUES ('C', 'C001', ?, 'Spese', 10, 2, 7, 2)", {Value(QDate(2026, 3, 1))});
    // The attachments hang on the header's generated ID, not on year and registration, so it has
    // to be read back after the insert.
    const long long id = db_.connection().query(QStringLiteral("SELECT ID FROM MovMagTestata WHERE Numero = 7")).value(0).toInt();
    // Stored as 003 first and 002 second, so an attachment list that followed the order of
    // insertion would fail the check below, which expects 002 before 003.
    for (const char* code : {"003", "002"})
        exec("INSERT INTO MovMagExt (IDRec, Tipo, Codice, str50a, str255a) VALUES (?, 'FILE', ?, ?, ?)",
             {Value(id), Value(code), Value(QStringLiteral("Allegato ") + code), Value(QStringLiteral("/tmp/a") + code)});
    // Two exports of the same document, on 3 and 4 March. The label must name the second,
    // IT02.xml, with its folder taken off.
    for (int i = 1; i <= 2; ++i)
        exec("INSERT INTO LOG (Data, Tipo, Operazione, log, RifN1, RifN2) VALUES (?, 'DOC', 'DOCFTEL', ?, 2, 7)",
             {Value(QDateTime(QDate(2026, 3, i + 2), QTime(10, 15))), Value(QStringLiteral("C:\\ftel\\IT0%1.xml").arg(i))});
    frmDoc& w = open("FATT", 3);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fattura - Variazione"));
    EXPECT_FALSE(w.isNewDocument());
    EXPECT_EQ(w.text(QStringLiteral("txt(1)")), QStringLiteral("7"));
    EXPECT_EQ(w.text(QStringLiteral("txt(8)")), QStringLiteral("C001"));
    EXPECT_TRUE(w.text(QStringLiteral("pnl(2)")).startsWith(QStringLiteral("Studio Rossi")));
    EXPECT_EQ(w.text(QStringLiteral("txtStato")), QStringLiteral("0: Nuovo"));
    EXPECT_EQ(w.text(QStringLiteral("txt(11)")), QStringLiteral("Note stampate"));
    EXPECT_EQ(cell(w, 1, "articolo"), QStringLiteral("CONS"));
    EXPECT_EQ(cell(w, 1, "Qta"), QStringLiteral("2,00"));
    EXPECT_EQ(cell(w, 1, "prezzo"), QStringLiteral("1.234,50"));
    EXPECT_EQ(cell(w, 1, "%iva"), QStringLiteral("22,0"));
    EXPECT_EQ(cell(w, 1, "imponibile"), QStringLiteral("2.469,00"));
    // 2469.00 plus 22 percent, 543.18.
    EXPECT_EQ(cell(w, 1, "totale"), QStringLiteral("3.012,18"));
    // A discount that was not set shows as an empty cell, whereas RifNumero, a few lines down,
    // shows its 0.
    EXPECT_EQ(cell(w, 1, "sc1"), QString());
    EXPECT_EQ(cell(w, 2, "Qta"), QStringLiteral("1,50"));
    EXPECT_EQ(cell(w, 1, "RifNumero"), QStringLiteral("0"));
    // 2469 + 15: the cancelled row still counts in the totals. With VAT it is 3012.18 + 18.30 =
    // 3030.48.
    EXPECT_EQ(w.totalValue(1)->text(), QStringLiteral("2.484,00"));
    EXPECT_EQ(w.totalValue(3)->text(), QStringLiteral("3.030,48"));
    // Row 2 was cancelled: red on yellow in every column; it billed a service.
    QTableWidgetItem* cancelled = w.grid()->innerGrid()->item(1, w.grid()->ColByName(QStringLiteral("UM")));  // grid row 2
    // Inner row 0 is document row 1, which was not cancelled and so keeps an unpainted background.
    EXPECT_EQ(w.grid()->innerGrid()->item(0, 0)->background().style(), Qt::NoBrush);
    ASSERT_NE(cancelled, nullptr);
    EXPECT_EQ(cancelled->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(cancelled->background().color(), QColor(255, 255, 0));
    // The link is kept per grid row: 0 where no service refers to the row, otherwise the service's
    // ID, which the IDServizio cell repeats.
    EXPECT_EQ(w.serviceLink(1), 0);
    EXPECT_GT(w.serviceLink(2), 0);
    EXPECT_EQ(cell(w, 2, "IDServizio"), QString::number(w.serviceLink(2)));
    // Attachments in stored order, the later of the two exports.
    const QList<Attachment> files = w.attachments()->Buffer();
    // Three entries for the two stored attachments, which take places 1 and 2. The size is
    // asserted first because the next lines index the list.
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[1].title, QStringLiteral("Allegato 002"));
    EXPECT_EQ(files[2].title, QStringLiteral("Allegato 003"));
    EXPECT_EQ(w.xmlLabel()->text(), QStringLiteral("XML generato: IT02.xml  (04/03/2026 10:15)"));
    EXPECT_TRUE(w.button(0)->isEnabled());
    EXPECT_TRUE(w.button(3)->isEnabled());
    EXPECT_TRUE(w.button(4)->isEnabled());
    EXPECT_TRUE(w.button(20)->isEnabled());
}

// A stored document shows what its party, currency and payment imply, with
// its own rate and bank; emptying the editor takes those away again.
TEST_P(EditorWindow, LoadingFollowsThePartyCurrencyAndPaymentAndClearingUndoesIt) {
    // The note is what opens the notes window and the discount what ticks chkSconti. Neither is
    // stored in the document, so seeing them shows that loading reads the party too.
    exec("UPDATE TbClient SET NoteDoc = 'Pagamento sempre anticipato', cmclscont1 = ? WHERE cmclcodcli = 'C001'",
         {Value(dec("10"))});
    // The table's rate for USD works out at 1 / 1.25 = 0.8. The document is given 1.5, so the
    // field tells which of the two was used.
    exec("INSERT INTO TabValut (Codice_Valuta, Descrizione, Cambio, CambioEur, Formato) VALUES ('USD', 'Dollaro', ?, ?, "
         "'#,##0.00')",
         {Value(dec("1")), Value(dec("1.25"))});
    // The payment's type, BO, is what changes the caption beside the bank field to "Banca ns.";
    // after Clear it is plain "Banca" again.
    exec("INSERT INTO Tabelle (Cat, Cod, str1) VALUES ('CP', 'BO1', 'BO')");
    exec("INSERT INTO TabBanch (Codice_Banca, Descrizione_Banca) VALUES ('B1', 'Banca Uno')");
    header(7, 3);
    exec("UPDATE MovMagTestata SET CodVal = 'USD', Cambio = ?, CodPag = 'BO1', CodBanca = 'B1' WHERE Numero = 7",
         {Value(dec("1.5"))});
    frmDoc& w = open("FATT", 3);
    ASSERT_FALSE(w.isNewDocument());
    auto* discounts = qobject_cast<QCheckBox*>(w.control(QStringLiteral("chkSconti")));
    EXPECT_TRUE(discounts->isEnabled());
    EXPECT_TRUE(discounts->isChecked());
    ASSERT_NE(w.notesWindow(), nullptr);
    EXPECT_TRUE(w.notesWindow()->isVisible());
    EXPECT_EQ(w.text(QStringLiteral("txt(10)")), QStringLiteral("USD"));
    EXPECT_EQ(w.text(QStringLiteral("txt(28)")), QStringLiteral("1,5")) << "the stored rate, not the table's 0,8";
    EXPECT_EQ(w.text(QStringLiteral("txt(16)")), QStringLiteral("B1"));
    auto* bankLabel = qobject_cast<QLabel*>(w.control(QStringLiteral("lbl(1)")));
    ASSERT_NE(bankLabel, nullptr);
    EXPECT_EQ(bankLabel->text(), QStringLiteral("Banca ns."));

    // Clear may destroy the notes window or just hide it. A QPointer turns null when the object
    // dies, so the check can accept either outcome without touching freed memory.
    const QPointer<frmNoteDoc> notes = w.notesWindow();
    w.Clear(0);
    EXPECT_TRUE(!notes || !notes->isVisible());
    EXPECT_EQ(w.notesWindow(), nullptr) << "the window closed is forgotten";
    EXPECT_EQ(bankLabel->text(), QStringLiteral("Banca"));
}

TEST_P(EditorWindow, ManyRowsGrowTheGridFiftyAtATime) {
    header(8, 9);
    for (int i = 1; i <= 120; ++i) row(8, i, "CONS", "1", "10", "10");
    frmDoc& w = open("FATT", 9);
    // 120 rows need three blocks of fifty, 150 rows, and the heading row makes 151. The engine, by
    // contrast, holds just the 120 rows that exist.
    EXPECT_EQ(w.grid()->Rows(), 151);
    EXPECT_EQ(cell(w, 120, "articolo"), QStringLiteral("CONS"));
    EXPECT_EQ(w.engine().rows().size(), 120u);
    EXPECT_EQ(w.totalValue(1)->text(), QStringLiteral("1.200,00"));
}

TEST_P(EditorWindow, CompletedDocumentsOpenReadOnly) {
    // Both states pass through the same test on one database, so the state is added to the
    // registration and to the document number to keep the two documents apart.
    for (int state : {DocStatePartial, DocStateCompleted}) {
        header(20 + state, 30 + state, state);
        frmDoc& w = open("FATT", 30 + state);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Fattura - Visualizzazione (documento NON MODIFICABILE)")) << state;
        EXPECT_FALSE(w.button(0)->isEnabled()) << state;
        EXPECT_FALSE(w.button(3)->isEnabled()) << state;
        EXPECT_TRUE(w.button(20)->isEnabled()) << state << ": a locked document is exported too";
        EXPECT_TRUE(w.button(4)->isEnabled()) << state;
        // Shift+Enter on the number opens it deletable, the number locked.
        QWidget* number = w.control(QStringLiteral("txt(4)"));
        key(number, Qt::Key_Return, Qt::ShiftModifier);
        // If the key press has not already led to the number being accepted, the validation is run
        // by hand. Either way the number must end up locked and the delete button enabled.
        if (number->isEnabled()) w.Validate(0, number);
        EXPECT_TRUE(w.button(3)->isEnabled()) << state;
        EXPECT_FALSE(number->isEnabled()) << state;
        // The next turn's open() overwrites the pointer, so the window goes here; it is set to
        // null because TearDown would otherwise delete it again after the last turn.
        window_->close();
        delete window_;
        window_ = nullptr;
    }
}

TEST_P(EditorWindow, WorkedInstalmentsFreezeTheAmountsButNotTheNotes) {
    header(11, 5);
    row(11, 1, "CONS", "1", "100", "100");
    // Set before opening, since the window asks for it while it loads the document and decides
    // then what to lock.
    host_.instalments = 1;
    frmDoc& w = open("FATT", 5);
    EXPECT_EQ(w.windowTitle(),
              QStringLiteral("Fattura - Visualizzazione (IMPORTI NON MODIFICABILI - SCADENZE MODIFICATE)"));
    EXPECT_TRUE(w.amountsFrozen());
    // The columns that make up an amount are locked, the article included, as choosing another
    // would bring its own values. Description, reference date and contra account do not alter the
    // amount and stay open.
    for (const char* k : {"prezzo", "Qta", "sc1", "codiva", "articolo"})
        EXPECT_TRUE(w.grid()->ColLocked(w.grid()->ColByName(QString::fromLatin1(k)))) << k;
    for (const char* k : {"descrizione", "datarif", "contropartita"})
        EXPECT_FALSE(w.grid()->ColLocked(w.grid()->ColByName(QString::fromLatin1(k)))) << k;
    EXPECT_FALSE(w.grid()->AllowDelete());
    EXPECT_TRUE(forms::IsLocked(w.control(QStringLiteral("txt(15)"))));
    EXPECT_FALSE(forms::IsLocked(w.control(QStringLiteral("txt(11)"))));
    // The freeze belongs to the document, not to the window: after clearing, the price column and
    // row deletion must be available for the next document.
    w.Clear(0);
    EXPECT_FALSE(w.grid()->ColLocked(w.grid()->ColByName(QStringLiteral("prezzo"))));
    EXPECT_TRUE(w.grid()->AllowDelete());
}

TEST_P(EditorWindow, UnconditionalDiscountsShowTheirColumns) {
    header(12, 6);
    // A row of 100 with a 10 percent scInc1 discount, hence the taxable 90. This stored value is
    // what makes the column appear; with the window cleared it is hidden again.
    row(12, 1, "CONS", "1", "100", "90", 0, "10");
    frmDoc& w = open("FATT", 6);
    EXPECT_TRUE(w.grid()->colVisible(w.grid()->ColByName(QStringLiteral("scInc1"))));
    EXPECT_EQ(cell(w, 1, "scInc1"), QStringLiteral("10,00"));
    w.Clear(0);
    EXPECT_FALSE(w.grid()->colVisible(w.grid()->ColByName(QStringLiteral("scInc1"))));
}

TEST_P(EditorWindow, AMissingNumberBecomesANewDocumentWithTheCounterNumber) {
    frmDoc& w = open();
    // No document 77 exists. The number typed is not kept: the new document takes the next one
    // from the counter, which is 1 as nothing is stored.
    typeNumber(w, 77);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fattura - Inserimento"));
    EXPECT_TRUE(w.isNewDocument());
    EXPECT_EQ(w.text(QStringLiteral("txt(4)")), QStringLiteral("1"));
}

TEST_P(EditorWindow, AFailingReadLeavesTheWindowEmptyAndConfermaDisabled) {
    header(13, 2);
    row(13, 1, "CONS", "1", "100", "100");
    frmDoc& w = open();
    // Renamed after the window has opened, so opening succeeds and the failure strikes while
    // document 2 is being read. Header and rows are there, which makes a half-filled window
    // possible and worth checking for.
    exec("ALTER TABLE Servizi RENAME TO ServiziAltrove");
    prompter_.answer(PromptAnswer::No);
    typeNumber(w, 2);
    // One question for the whole failed read, answered No. After it neither the row nor the client
    // may be visible, and button 0 is disabled so that the empty state cannot be confirmed.
    EXPECT_EQ(prompter_.asked().size(), 1u);
    EXPECT_EQ(cell(w, 1, "articolo"), QString());
    EXPECT_EQ(w.text(QStringLiteral("txt(8)")), QString());
    EXPECT_FALSE(w.button(0)->isEnabled());
    // Put back so that what runs after the test, the close in TearDown included, finds the table
    // again.
    exec("ALTER TABLE ServiziAltrove RENAME TO Servizi");
}

TEST_P(EditorWindow, MoveButtonsWalkTheSeriesAndStopAtTheEnds) {
    header(31, 1);
    header(32, 2);
    header(35, 5);
    header(36, 4, 0, "NOTA");
    frmDoc& w = open();
    // 0 goes to the first document, 1 back, 2 forward, 3 to the last. The steps run on from one
    // another: 1, still 1 at the start, 2, 5, still 5 at the end, then back to 2. Number 4 belongs
    // to type NOTA and 3 does not exist, so both are skipped.
    const struct {
        int move;
        const char* number;
    } steps[] = {{0, "1"}, {1, "1"}, {2, "2"}, {3, "5"}, {2, "5"}, {1, "2"}};
    for (const auto& s : steps) {
        w.MoveDocument(s.move);
        EXPECT_EQ(w.text(QStringLiteral("txt(4)")), QString::fromLatin1(s.number)) << s.move;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Fattura - Variazione"));
    }
    // A series without documents: the buttons do nothing.
    forms::SetControlText(w.control(QStringLiteral("txt(5)")), QStringLiteral("Z"));
    w.Validate(0, w.control(QStringLiteral("txt(5)")));
    // Whatever number the window proposes for series Z is taken as it is; the test is that moving
    // to the last document leaves it alone.
    const QString proposed = w.text(QStringLiteral("txt(4)"));
    w.MoveDocument(3);
    EXPECT_EQ(w.text(QStringLiteral("txt(4)")), proposed);
}

TEST_P(EditorWindow, ClosingAsksOnlyAfterTyping) {
    frmDoc& w = open();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(prompter_.asked().empty());
    // open() on the next line assigns the pointer anew, so it need not be set to null here.
    delete window_;
    frmDoc& again = open();
    // A real key event instead of a text set by code, because it is typing that must mark the
    // document as changed.
    key(again.control(QStringLiteral("txt(26)")), Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    prompter_.answer(PromptAnswer::No);
    // No keeps the window open and the change pending, so the second close asks again and Yes lets
    // it go.
    EXPECT_FALSE(again.close());
    ASSERT_EQ(prompter_.asked().size(), 1u);
    EXPECT_EQ(prompter_.asked()[0].text, QStringLiteral("Il documento risulta modificato. Uscire senza salvare le modifiche?"));
    prompter_.answer(PromptAnswer::Yes);
    EXPECT_TRUE(again.close());
}

TEST_P(EditorWindow, GridMenuInsertsDeletesAndOpensTheCatalogueButNotOnFrozenAmounts) {
    header(11, 5);
    row(11, 1, "CONS", "1", "100", "100");
    row(11, 2, "DICH", "2", "50", "100");
    exec("INSERT INTO Articoli (CodArt, Descrizione) VALUES ('CONS', 'Consulenza')");
    exec("INSERT INTO Articoli (CodArt, Descrizione) VALUES ('DICH', 'Dichiarazione')");
    frmDoc& w = open("FATT", 5);
    FlexGrid* g = w.grid();
    g->innerGrid()->setFocus();
    QApplication::processEvents();
    test::ScriptedPopups popups;
    // The menu works on the current row, so the row is chosen first; the inserted row goes above
    // it and pushes CONS to 2 and DICH to 3.
    g->setRow(1);
    popups.choose(QStringLiteral("rowins"));
    w.GridPopupMenu();
    EXPECT_EQ(cell(w, 1, "articolo"), QString());
    EXPECT_EQ(cell(w, 2, "articolo"), QStringLiteral("CONS"));
    EXPECT_EQ(cell(w, 3, "articolo"), QStringLiteral("DICH"));
    // Looks an entry up in the menu shown last. A name that is missing fails the test, and an
    // empty entry is returned only so that the lambda has a value to give.
    const auto entry = [&](const char* name) {
        for (const test::ShownPopupEntry& e : popups.shown().back())
            if (e.name == QLatin1String(name)) return e;
        ADD_FAILURE() << name;
        return test::ShownPopupEntry{};
    };
    EXPECT_TRUE(entry("rowdel").enabled);
    EXPECT_TRUE(entry("pop\\paste").enabled);
    // The current row is still 1, the blank one just inserted, so deleting it brings back the
    // former order. The total is then 100 + 100.
    popups.choose(QStringLiteral("rowdel"));
    w.GridPopupMenu();
    EXPECT_EQ(cell(w, 1, "articolo"), QStringLiteral("CONS"));
    EXPECT_EQ(cell(w, 2, "articolo"), QStringLiteral("DICH"));
    EXPECT_EQ(w.totalValue(1)->text(), QStringLiteral("200,00"));
    g->setRow(2);
    popups.choose(QStringLiteral("anagservizi"));
    w.GridPopupMenu();
    // The command carries the article code of the current row, DICH in row 2.
    EXPECT_EQ(host_.ran.last(), QStringLiteral("zaru\\anagservizi\\DICH"));
    // F11 on the price takes the VAT out of it: 100 / 1,22.
    g->MoveTo(1, g->ColByName(QStringLiteral("prezzo")));
    // 122 is the key code of F11. The signal takes the key by reference, hence a variable and not
    // a literal: a handler can set it to 0 to mark the key as used.
    int f11 = 122;
    emit g->KeyDown(f11, 0);
    EXPECT_EQ(cell(w, 1, "prezzo"), QStringLiteral("81,97"));
    prompter_.answer(PromptAnswer::Yes);  // leaving the changed document
    w.close();
    delete window_;
    window_ = nullptr;

    // Frozen amounts: insert and the catalogue stay, delete and the clipboard go.
    host_.instalments = 1;
    frmDoc& frozen = open("FATT", 5);
    ASSERT_TRUE(frozen.amountsFrozen());
    frozen.grid()->setRow(1);
    // The menu is shown and closed with no choice made, which is enough to look at which entries
    // were enabled.
    popups.dismiss();
    frozen.GridPopupMenu();
    EXPECT_FALSE(entry("rowdel").enabled);
    EXPECT_FALSE(entry("pop\\cut").enabled);
    EXPECT_FALSE(entry("pop\\copy").enabled);
    EXPECT_FALSE(entry("pop\\paste").enabled);
    EXPECT_TRUE(entry("rowins").enabled);
    EXPECT_TRUE(entry("anagservizi").enabled);
    // 116 is F5, the key that recomputes amounts. On a frozen document the window still takes the
    // key, so it comes back as 0, but the price must not move.
    int f5 = 116;
    emit frozen.grid()->KeyDown(f5, 0);
    EXPECT_EQ(f5, 0) << "F5 is the editor's";
    EXPECT_EQ(cell(frozen, 1, "prezzo"), QStringLiteral("100,00")) << "frozen amounts are not recomputed";
}

TEST_P(EditorWindow, AcceptedClientBringsRecipientNotesWarningAndRowDefaults) {
    // The client is given a note, an agent, a zone and a discount, each of which has to turn up
    // somewhere in the window once he is accepted.
    exec("UPDATE TbClient SET NoteDoc = 'Pagamento sempre anticipato', cmclcoagent = 'AG1', CodZona = 'Z1', "
         "cmclscont1 = ? WHERE cmclcodcli = 'C001'",
         {Value(dec("10"))});
    // The second client has both tax numbers and no note: the opposite of the first, for the end
    // of the test.
    exec("INSERT INTO TbClient (cmclcodcli, cmclragsoc, cmclpiva, cmclcfiscale) "
         "VALUES ('C002', 'Bianchi Srl', '01234567890', '01234567890')");
    exec("INSERT INTO Destinazioni (TipoAnag, CodAnag, CodDest, RagSoc, Indirizzo, CAP, Loc, TipoDest) "
         "VALUES ('C', 'C001', 2, 'Sede operativa', 'Via Milano 5', '20100', 'Milano', 'P')");
    exec("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc, cmfoFlagAgente, pctprovv) VALUES ('AG1', 'Agente', ?, ?)",
         {Value(true), Value(dec("0"))});
    // The column's name contains a percent sign and spaces, so it has to be quoted, and the
    // dialect does that in the manner of the engine in use.
    const QString zonePct = db_.connection().dialect().identifier(QStringLiteral("% Provvigione 1"));
    db_.connection().execute(
        QStringLiteral("INSERT INTO TabZone (Codice_Zona, Descrizione_Zona, %1) VALUES ('Z1', 'Nord', ?)").arg(zonePct),
        {Value(dec("3"))});
    exec("INSERT INTO Articoli (CodArt, Descrizione, DescAgg, PercProv, CodUMVen) "
         "VALUES ('CONS', 'Consulenza', 'mensile', ?, 'NR')",
         {Value(dec("7"))});
    frmDoc& w = open();
    FlexGrid* g = w.grid();
    // Moving the focus away makes the window accept the proposed number now. Left for later, that
    // would happen in the middle of the steps the test wants to look at.
    g->setFocus();  // leaving the number accepts it first
    QApplication::processEvents();
    forms::SetControlText(w.control(QStringLiteral("pnl(6)")), QStringLiteral("C"));
    prompter_.answer(PromptAnswer::Ok);  // the missing VAT number and tax code
    ASSERT_TRUE(accept(w, "txt(8)", "C001"));
    ASSERT_EQ(prompter_.asked().size(), 1u);
    EXPECT_EQ(prompter_.asked()[0].text, QStringLiteral("Attenzione: verificare l'anagrafica per il codice C001\n"
                                                        " - Partita I.V.A. mancante!\n - Codice Fiscale mancante!"));
    EXPECT_EQ(w.text(QStringLiteral("txt(9)")), QStringLiteral("C001"));
    // Destination 2 is proposed by itself as the recipient's address, without the test typing it.
    EXPECT_EQ(w.text(QStringLiteral("txt(27)")), QStringLiteral("2"));
    EXPECT_EQ(w.text(QStringLiteral("pnl(3)")), QStringLiteral("Sede operativa - Via Milano 5 20100 Milano"));
    ASSERT_NE(w.notesWindow(), nullptr);
    EXPECT_EQ(w.notesWindow()->windowTitle(), QStringLiteral("Note cliente C001"));
    EXPECT_EQ(w.notesWindow()->note(), QStringLiteral("Pagamento sempre anticipato"));
    EXPECT_TRUE(w.notesWindow()->isVisible());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(w.control(QStringLiteral("chkSconti")))->isChecked());
    // An empty destination number is the main address.
    ASSERT_TRUE(accept(w, "txt(27)", ""));
    EXPECT_EQ(w.text(QStringLiteral("txt(27)")), QStringLiteral("0"));
    EXPECT_EQ(w.text(QStringLiteral("pnl(3)")), QStringLiteral("Studio Rossi - Via Roma 1 00100 Roma"));

    // An article: its description with the addition, the zone's commission
    // (the agent has none), the client's row discount, the delivery date typed before.
    const int article = g->ColByName(QStringLiteral("articolo"));
    // The description joins Descrizione and DescAgg. The commission is the zone's 3, as the
    // agent's is 0, and it beats the article's 7; the 10 percent is the client's discount.
    g->SetValue(1, article, QStringLiteral("CONS"));
    g->MoveTo(1, g->ColByName(QStringLiteral("descrizione")));
    EXPECT_EQ(cell(w, 1, "descrizione"), QStringLiteral("Consulenza mensile"));
    EXPECT_EQ(cell(w, 1, "pctprovv"), QStringLiteral("3,00"));
    EXPECT_EQ(cell(w, 1, "sc1"), QStringLiteral("10,00"));
    // Emptying the zone takes its commission away from the header, so the next row falls through
    // to the article's 7. The agent, at 0, still gives nothing.
    ASSERT_TRUE(accept(w, "txt(13)", ""));
    EXPECT_TRUE(w.text(QStringLiteral("pnl(28)")).isEmpty()) << "no zone, no zone commission";
    g->MoveTo(2, article);
    g->SetValue(2, article, QStringLiteral("CONS"));
    g->MoveTo(2, g->ColByName(QStringLiteral("descrizione")));
    EXPECT_EQ(cell(w, 2, "pctprovv"), QStringLiteral("7,00")) << "the article's own, without agent or zone";

    // A client without notes closes the window; a complete one is not warned.
    prompter_.answer(PromptAnswer::Yes);  // the rows typed for another client stay
    // Changing the client with rows already typed asks a question, for which the Yes is queued.
    // The result is not checked here; what counts is that the old note is gone and that no
    // question names C002.
    accept(w, "txt(8)", "C002");
    EXPECT_TRUE(w.notesWindow() == nullptr || !w.notesWindow()->isVisible());
    for (const PromptRequest& p : prompter_.asked()) EXPECT_FALSE(p.text.contains(QStringLiteral("C002")));
    prompter_.answer(PromptAnswer::Yes);  // leaving the changed document
}

TEST_P(EditorWindow, ACausalSetsColumnsPricesWithVatAndItsPriceList) {
    // Two causals that differ in party type and in the two numeric settings. The first must fix
    // prices as VAT included and hide the price column, the second must hide the quantity and show
    // a third discount and the net price.
    exec("INSERT INTO TabCauMagaz (Codice, Descrizione, ValoreProp, Visualizza, TipoControparte, TipoMov, CodLis) "
         "VALUES ('CIV', 'Vendita IVA inclusa', 10, 1, 'C', 'V', NULL)");
    exec("INSERT INTO TabCauMagaz (Codice, Descrizione, ValoreProp, Visualizza, TipoControparte, TipoMov) "
         "VALUES ('CCO', 'Da costi', 8, 2, 'F', 'A')");
    frmDoc& w = open();
    FlexGrid* g = w.grid();
    g->setFocus();  // leaving the number accepts it first
    QApplication::processEvents();
    const auto visible = [&](const char* key) { return g->colVisible(g->ColByName(QString::fromLatin1(key))); };
    forms::SetControlText(w.control(QStringLiteral("txt(6)")), QStringLiteral("CIV"));
    // Exec carries out what follows from the causal in txt(6). The text alone, set by code,
    // changes neither columns nor checkboxes.
    w.Exec(QStringLiteral("txt(6)"));
    auto* vatIncluded = qobject_cast<QCheckBox*>(w.control(QStringLiteral("chkIVAInc")));
    EXPECT_TRUE(vatIncluded->isChecked());
    // The causal decides, so the box is ticked and also disabled: the user cannot undo it for this
    // document.
    EXPECT_FALSE(vatIncluded->isEnabled());
    EXPECT_EQ(w.text(QStringLiteral("pnl(6)")), QStringLiteral("C"));
    EXPECT_FALSE(visible("prezzo"));
    EXPECT_TRUE(visible("Qta"));
    EXPECT_TRUE(qobject_cast<QCheckBox*>(w.control(QStringLiteral("chkSconti")))->isChecked());
    // The second causal is applied over the first without clearing, so whatever the first one set
    // has to be replaced too: the party type goes from C to F, and chkSconti loses its tick.
    forms::SetControlText(w.control(QStringLiteral("txt(6)")), QStringLiteral("CCO"));
    w.Exec(QStringLiteral("txt(6)"));
    EXPECT_EQ(w.text(QStringLiteral("pnl(6)")), QStringLiteral("F"));
    EXPECT_FALSE(visible("Qta"));
    EXPECT_TRUE(visible("sc3"));
    EXPECT_TRUE(visible("PrzNetto"));
    EXPECT_FALSE(qobject_cast<QCheckBox*>(w.control(QStringLiteral("chkSconti")))->isChecked());
}

TEST_P(EditorWindow, PackagesGiveTheQuantityAndTheRowAmountFollowsEachCell) {
    // Packages are a setting of the document type, so it is changed before the window opens.
    exec("UPDATE TipiDoc SET FlgImballi = ? WHERE Codice = 'FATT'", {Value(true)});
    exec("INSERT INTO Tabelle (Cat, Cod) VALUES ('IM', 'SCAT')");
    exec("INSERT INTO Articoli (CodArt, Descrizione, CodUMVen, CodImbVen, qtaimbven) "
         "VALUES ('CONS', 'Consulenza', 'NR', 'SCAT', ?)",
         {Value(dec("12"))});
    frmDoc& w = open();
    FlexGrid* g = w.grid();
    g->setFocus();  // leaving the number accepts it first
    QApplication::processEvents();
    const auto col = [&](const char* key) { return g->ColByName(QString::fromLatin1(key)); };
    g->MoveTo(1, col("articolo"));
    g->SetValue(1, col("articolo"), QStringLiteral("CONS"));
    g->MoveTo(1, col("qtaImb"));
    EXPECT_EQ(cell(w, 1, "umImb"), QStringLiteral("SCAT")) << "the article's packaging unit";
    // Leaving the package cell multiplies: 2 packages of 12 give 24. Leaving the price cell then
    // gives 24 x 10 = 240, and the document total follows at once, without a recalculation being
    // asked for.
    g->SetValue(1, col("qtaImb"), QStringLiteral("2"));
    g->MoveTo(1, col("prezzo"));
    EXPECT_EQ(cell(w, 1, "Qta"), QStringLiteral("24,00")) << "2 packages of 12";
    g->SetValue(1, col("prezzo"), QStringLiteral("10"));
    g->MoveTo(1, col("sc1"));
    EXPECT_EQ(cell(w, 1, "imponibile"), QStringLiteral("240,00"));
    EXPECT_EQ(w.totalValue(1)->text(), QStringLiteral("240,00"));
    prompter_.answer(PromptAnswer::Yes);  // leaving the changed document
}

TEST_P(EditorWindow, TheContributionRowIsComputedWhenEnteredAndFollowsTheFees) {
    exec("INSERT INTO Articoli (CodArt, Descrizione, CodUMVen, TipoZaru) VALUES ('CONS', 'Consulenza', 'NR', 0)");
    // The contribution article is marked by TipoZaru 2 and carries its percentage, 4; the fee has
    // TipoZaru 0 and is what that percentage is applied to.
    exec("INSERT INTO Articoli (CodArt, Descrizione, TipoZaru, PctRicalcolo) VALUES ('CPA', 'Contributo 4%', 2, ?)",
         {Value(dec("4"))});
    frmDoc& w = open();
    FlexGrid* g = w.grid();
    g->setFocus();  // leaving the number accepts it first
    QApplication::processEvents();
    const auto col = [&](const char* key) { return g->ColByName(QString::fromLatin1(key)); };
    // Types one cell and moves on to `next`. The move is what makes the window take the value and
    // compute, so each step names a cell to go to.
    const auto type = [&](int r, const char* key, const char* text, const char* next) {
        g->MoveTo(r, col(key));
        g->SetValue(r, col(key), QString::fromLatin1(text));
        g->MoveTo(r, col(next));
    };
    type(1, "articolo", "CONS", "descrizione");
    type(1, "Qta", "1", "prezzo");
    type(1, "prezzo", "100", "sc1");
    // The price is not typed: entering the article is enough to get 4 percent of 100.
    type(2, "articolo", "CPA", "descrizione");
    EXPECT_EQ(cell(w, 2, "prezzo"), QStringLiteral("4,00")) << "computed as F5 computes it";
    EXPECT_EQ(cell(w, 2, "imponibile"), QStringLiteral("4,00"));
    // A fee changed: the contribution follows, also with the editor open on its own price cell.
    g->MoveTo(1, col("prezzo"));
    // The fee goes to 250 and the current cell becomes the contribution's own price. Its editor
    // must show the new 10,00: an editor still holding 4,00 would write that back on leaving the
    // cell and undo the computation.
    g->SetValue(1, col("prezzo"), QStringLiteral("250"));
    g->MoveTo(2, col("prezzo"));
    EXPECT_EQ(cell(w, 2, "prezzo"), QStringLiteral("10,00"));
    EXPECT_EQ(g->editor()->text(), QStringLiteral("10,00")) << "the open editor shows the computed amount";
    g->MoveTo(2, col("descrizione"));
    EXPECT_EQ(cell(w, 2, "prezzo"), QStringLiteral("10,00")) << "leaving the cell writes back the computed amount";
    EXPECT_EQ(w.totalValue(1)->text(), QStringLiteral("260,00"));
    prompter_.answer(PromptAnswer::Yes);  // leaving the changed document
}

TEST_P(EditorWindow, AgentAndAdministratorFields) {
    exec("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc, cmfoFlagAgente, pctprovv) VALUES ('AG1', 'Agente', ?, ?)",
         {Value(true), Value(dec("5"))});
    // A supplier without the agent flag: the code exists in the same table and must still be
    // refused as an agent.
    exec("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc, cmfoFlagAgente) VALUES ('F01', 'Fornitore', ?)",
         {Value(false)});
    exec("INSERT INTO Anagrafiche (TipoAnag, CodAnag, Nr, RagSoc, Stato) VALUES ('A', 'AM1', 0, 'Amministratore', -1)");
    frmDoc& w = open();
    w.grid()->setFocus();  // leaving the number accepts it first
    QApplication::processEvents();
    ASSERT_TRUE(accept(w, "txt(12)", "AG1"));
    EXPECT_EQ(w.text(QStringLiteral("pnl(13)")), QStringLiteral("Agente"));
    EXPECT_FALSE(w.text(QStringLiteral("pnl(27)")).isEmpty()) << "the agent's commission";
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(accept(w, "txt(12)", "F01")) << "a supplier that is no agent";
    // A blocked administrator: asked, No refuses the code.
    prompter_.answer(PromptAnswer::No).answer(PromptAnswer::Ok);
    EXPECT_FALSE(accept(w, "txt(37)", "AM1"));
    // The warning about the block is the last question but one and the refusal the last, hence the
    // index counted from the end.
    ASSERT_GE(prompter_.asked().size(), 2u);
    EXPECT_TRUE(prompter_.asked()[prompter_.asked().size() - 2].text.startsWith(
        QStringLiteral("Attenzione: il codice amministratore risulta ")));
    EXPECT_EQ(prompter_.asked().back().text, QStringLiteral("Codice anagrafico non utilizzabile"));
    prompter_.answer(PromptAnswer::Yes);
    EXPECT_TRUE(accept(w, "txt(37)", "AM1"));
    EXPECT_EQ(w.text(QStringLiteral("pnl(5)")), QStringLiteral("Amministratore"));
}

TEST_P(EditorWindow, TheDocumentDateBringsTheAutomaticNotesIntoEmptyNotesOnly) {
    // The note holds from 1 to 31 December 2026 for the types listed in memo2. The clock stands in
    // May, so it can appear only if the document's date is used and not today's.
    exec("INSERT INTO Tabelle (Cat, Cod, memo1, memo2, flg1, dt1, dt2) VALUES ('DA', '01', 'Auguri di buone feste', "
         "'FATT;', ?, ?, ?)",
         {Value(true), Value(QDate(2026, 12, 1)), Value(QDate(2026, 12, 31))});
    frmDoc& w = open();
    w.grid()->setFocus();  // leaving the number accepts it first
    QApplication::processEvents();
    QWidget* date = w.control(QStringLiteral("txt(3)"));
    QWidget* notes = w.control(QStringLiteral("txt(11)"));
    // The notes are emptied first, since the automatic text goes into empty notes. With "Note mie"
    // in them, validating the same date again leaves them as they are.
    forms::SetControlText(notes, QString());
    forms::SetControlText(date, QStringLiteral("15/12/2026"));
    ASSERT_TRUE(w.Validate(forms::ValidateField, date));
    EXPECT_TRUE(w.text(QStringLiteral("txt(11)")).startsWith(QStringLiteral("Auguri di buone feste")));
    forms::SetControlText(notes, QStringLiteral("Note mie"));
    ASSERT_TRUE(w.Validate(forms::ValidateField, date));
    EXPECT_EQ(w.text(QStringLiteral("txt(11)")), QStringLiteral("Note mie"));
    prompter_.answer(PromptAnswer::Yes);  // leaving the changed document
}

TEST_P(EditorWindow, AnAcceptedCurrencyGivesTheAmountsItsDecimals) {
    // A currency without decimals. 1 x 100.4 must be rounded to 100 and shown with no decimal
    // part, in the row and in the total alike.
    exec("INSERT INTO TabValut (Codice_Valuta, Descrizione, Decimali, Cambio, Formato) VALUES ('JPY', 'Yen', 0, ?, "
         "'#,##0')",
         {Value(dec("150"))});
    frmDoc& w = open();
    FlexGrid* g = w.grid();
    g->setFocus();  // leaving the number accepts it first
    QApplication::processEvents();
    QWidget* currency = w.control(QStringLiteral("txt(10)"));
    forms::SetControlText(currency, QStringLiteral("JPY"));
    ASSERT_TRUE(w.Validate(forms::ValidateField, currency));
    const auto col = [&](const char* key) { return g->ColByName(QString::fromLatin1(key)); };
    g->MoveTo(1, col("Qta"));
    g->SetValue(1, col("Qta"), QStringLiteral("1"));
    g->MoveTo(1, col("prezzo"));
    g->SetValue(1, col("prezzo"), QStringLiteral("100,4"));
    g->MoveTo(1, col("sc1"));
    EXPECT_EQ(cell(w, 1, "imponibile"), QStringLiteral("100"));
    EXPECT_EQ(w.totalValue(1)->text(), QStringLiteral("100"));
    prompter_.answer(PromptAnswer::Yes);  // leaving the changed document
}

TEST_P(EditorWindow, KeysTabsNotesAndRowHeight) {
    // Changed before opening: with this setting off, the window hides its fourth total.
    exec("UPDATE TipiDoc SET GestioneRit = ? WHERE Codice = 'PROF'", {Value(false)});
    frmDoc& w = open("PROF");
    EXPECT_TRUE(w.totalValue(4)->isHidden());
    ASSERT_EQ(w.tabs()->count(), 3);
    QWidget* field = w.control(QStringLiteral("txt(26)"));
    // F6 goes round the three tabs from the first one shown: 1, 2 and back to 0.
    for (int expected : {1, 2, 0}) {
        key(field, Qt::Key_F6);
        EXPECT_EQ(w.tabs()->currentIndex(), expected);
    }
    // At 40 Ctrl+minus has no effect. Ctrl+plus adds 50, giving 90, and minus takes it off again.
    w.grid()->setRowsHeight(40);
    key(field, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(w.grid()->RowsHeight(), 40);
    key(field, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(w.grid()->RowsHeight(), 90);
    key(field, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(w.grid()->RowsHeight(), 40);
    // In the notes Ctrl+Enter starts a new line, and so does Enter while the page is expanded.
    auto* notes = qobject_cast<QPlainTextEdit*>(w.control(QStringLiteral("txt(11)")));
    ASSERT_NE(notes, nullptr);
    notes->setPlainText(QStringLiteral("a"));
    // setPlainText leaves the cursor at the start, where the new line would come before the "a".
    notes->moveCursor(QTextCursor::End);
    key(notes, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("a\n"));
    // The same plain Enter that moves on to the next field in the normal page writes a new line
    // while the page is expanded.
    w.notesExpander()->setChecked(true);
    key(notes, Qt::Key_Return);
    EXPECT_EQ(notes->toPlainText(), QStringLiteral("a\n\n"));
    w.notesExpander()->setChecked(false);
    prompter_.answer(PromptAnswer::Yes);  // closing with the notes typed
    // The notes page grows over the grid; choosing a tab collapses it first.
    w.notesExpander()->setChecked(true);
    EXPECT_TRUE(w.grid()->isHidden());
    // The signal is emitted directly, in place of a click on the first tab. Collapsing must also
    // bring back the grid, which the expanded notes had hidden.
    emit w.tabs()->tabBarClicked(0);
    EXPECT_FALSE(w.notesExpander()->isChecked());
    EXPECT_FALSE(w.grid()->isHidden());
    EXPECT_EQ(w.currentPage(), 1);
}

TEST_P(EditorWindow, GridListsWriteTheChoiceAndF9WithoutExtensionChangesNothing) {
    // The article typed is in the catalogue: leaving its cell accepts it.
    db_.connection().execute(QStringLiteral("INSERT INTO Articoli (CodArt, Descrizione) VALUES ('ABC', 'Servizio ABC')"));
    frmDoc& w = open();
    FlexGrid* g = w.grid();
    const int article = g->ColByName(QStringLiteral("articolo"));
    g->setFocus();  // leaving the number accepts it first
    QApplication::processEvents();
    g->SetValue(1, article, QStringLiteral("ABC"));
    // The company has no extension here, so the custom list has nothing to do: the text stays, and
    // the document does not count as changed.
    w.BrowseCustom(g, 1, article);
    EXPECT_EQ(g->TextMatrix(1, article), QStringLiteral("ABC"));
    EXPECT_FALSE(w.isModified());
    forms::FieldList opened;
    // Takes the place of the list window: it notes which list was asked for, writes "22" as though
    // that row had been picked, and returns true for a choice made. It captures a local variable,
    // so it is removed as soon as Browse has returned.
    forms::SetFieldListOpener([&](QWidget* control, const forms::FieldList& list, int row, int col) {
        opened = list;
        static_cast<FlexGrid*>(control)->setTextMatrix(row, col, QStringLiteral("22"));
        return true;
    });
    const int vat = g->ColByName(QStringLiteral("codiva"));
    g->MoveTo(1, vat);  // the article's cell is left (and its defaults written) before the list opens
    w.Browse(g, 1, vat);
    forms::SetFieldListOpener(nullptr);
    EXPECT_EQ(opened.title, QStringLiteral("Codici I.V.A."));
    EXPECT_EQ(g->TextMatrix(1, vat), QStringLiteral("22"));
    EXPECT_TRUE(w.isModified());
    // A locked column offers no list.
    opened = {};
    w.Browse(g, 1, g->ColByName(QStringLiteral("imponibile")));
    EXPECT_FALSE(opened.isSet());
    prompter_.answer(PromptAnswer::Yes);  // leaving the typed choice unsaved
}

TEST_P(EditorWindow, TransportPageShowsItsColumnsAndTakesTheTimeNow) {
    // This flag is what adds the Trasporto tab, the second of four.
    exec("UPDATE TipiDocExt SET flg1 = ? WHERE Codice = 'FATT' AND Tipo = 'DOC'", {Value(true)});
    header(15, 12);
    // Date and time are stored in one column and shown in two fields, txt(21) and txt(22).
    exec("UPDATE MovMagTestata SET Porto = 'Franco', Vettore = 'V01', Targa = 'AB123CD', DataTrasporto = ?, "
         "NumColli = 3, PesoLordo = ?, CodAdmin = 'AMM1', TipoFatt = 'TF' WHERE Numero = 15",
         {Value(QDateTime(QDate(2026, 3, 2), QTime(14, 45))), Value(dec("12.5"))});
    frmDoc& w = open("FATT", 12);
    ASSERT_EQ(w.tabs()->count(), 4);
    EXPECT_EQ(w.tabs()->tabText(1), QStringLiteral("Trasporto"));
    const struct {
        const char* key;
        const char* shown;
    } fields[] = {{"cbo(0)", "Franco"}, {"txt(20)", "V01"},   {"txt(31)", "AB123CD"}, {"txt(21)", "02/03/2026"},
                  {"txt(22)", "14:45"}, {"txt(18)", "3"},     {"txt(37)", "AMM1"},    {"txt(39)", "TF"}};
    for (const auto& f : fields) EXPECT_EQ(w.text(QString::fromLatin1(f.key)), QString::fromLatin1(f.shown)) << f.key;
    // Compared by its beginning, so that the number of decimals shown for a weight does not
    // matter.
    EXPECT_TRUE(w.text(QStringLiteral("txt(19)")).startsWith(QStringLiteral("12,5"))) << w.text(QStringLiteral("txt(19)")).toStdString();
    // Takes the moment from the program's clock, which the fixture fixes at 4 May 2026, 9:30,
    // replacing the stored 2 March.
    w.SetDataOraTrasporto();
    EXPECT_EQ(w.text(QStringLiteral("txt(21)")), QStringLiteral("04/05/2026"));
    EXPECT_EQ(w.text(QStringLiteral("txt(22)")), QStringLiteral("09:30"));
    prompter_.answer(PromptAnswer::Yes);  // closing with the time changed
}

TEST_P(EditorWindow, TheCounterpartLabelOpensTheRegistryOfClientsAndOtherPartiesOnly) {
    header(14, 8);
    frmDoc& w = open("FATT", 8);
    auto* label = qobject_cast<QLabel*>(w.control(QStringLiteral("pnl(4)")));
    ASSERT_NE(label, nullptr);
    // A null key means that clicking must run no command. Those types also have their caption in
    // brackets, while a client and another party open their own registry at the document's code.
    const struct {
        const char* type;
        const char* caption;
        const char* key;
    } cases[] = {{"C", "Cliente", "archivi\\clienti\\C001"},
                 {"X", "Codice", "archivi\\anag_x\\C001"},
                 {"F", "(Fornitore)", nullptr},
                 {"M", "(Magazzino)", nullptr}};
    for (const auto& c : cases) {
        // Emptied for each case so that the comparison sees just this click and not the command of
        // the case before.
        host_.ran.clear();
        forms::SetControlText(w.control(QStringLiteral("pnl(6)")), QString::fromLatin1(c.type));
        int code = 0;
        w.Lookup(w.control(QStringLiteral("pnl(6)")), code);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.caption)) << c.type;
        // The release alone, inside the label, is enough to count as a click here.
        QMouseEvent click(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(label, &click);
        EXPECT_EQ(host_.ran, c.key ? QStringList{QString::fromLatin1(c.key)} : QStringList()) << c.type;
    }
}

// The commission a row proposes is the one the agent field brought when not
// 0, else the zone field's, else the article's; a stored document's fields
// bring theirs when it is opened.
TEST_P(EditorWindow, TheRowCommissionComesFromTheAgentThenTheZoneField) {
    // Both are flagged as agents, so both codes are accepted; they differ in the commission, and
    // AG0's 0 must count as having none.
    exec("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc, cmfoFlagAgente, pctprovv) VALUES ('AG5', 'Agente', ?, ?), "
         "('AG0', 'Agente senza', ?, ?)",
         {Value(true), Value(dec("5")), Value(true), Value(dec("0"))});
    const QString zonePct = db_.connection().dialect().identifier(QStringLiteral("% Provvigione 1"));
    db_.connection().execute(QStringLiteral("INSERT INTO TabZone (Codice_Zona, Descrizione_Zona, %1) VALUES "
                                            "('Z1', 'Nord', ?), ('Z0', 'Sud', ?)")
                                 .arg(zonePct),
                             {Value(dec("2.5")), Value(dec("0"))});
    exec("INSERT INTO Articoli (CodArt, Descrizione, PercProv) VALUES ('CONS', 'Consulenza', ?)", {Value(dec("7"))});
    frmDoc& w = open();
    w.grid()->setFocus();  // leaving the number accepts it first
    QApplication::processEvents();
    const struct {
        const char* name;
        const char* agent;
        const char* zone;
        const char* commission;
    } cases[] = {
        {"the agent's first", "AG5", "Z1", "5,00"},
        {"an agent without one leaves the zone's", "AG0", "Z1", "2,50"},
        {"a zone without one leaves the article's", "", "Z0", "7,00"},
        {"neither agent nor zone", "", "", "7,00"},
    };
    // Each case types into a new row, so a commission written for an earlier case cannot pass for
    // this one's. The fields keep their content between cases, which is why agent and zone are
    // accepted anew each time, also when empty.
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(accept(w, "txt(12)", c.agent));
        ASSERT_TRUE(accept(w, "txt(13)", c.zone));
        typeArticle(w, ++row, "CONS");
        EXPECT_EQ(cell(w, row, "pctprovv"), QString::fromLatin1(c.commission));
    }
    ASSERT_TRUE(accept(w, "txt(13)", "Z1"));
    EXPECT_EQ(w.text(QStringLiteral("pnl(14)")), QStringLiteral("Nord"));
    // Compared as a number, so it does not matter how many decimals the field shows.
    EXPECT_EQ(Decimal8::parseItalian(w.text(QStringLiteral("pnl(28)"))), dec("2.5")) << "the zone's commission";
    prompter_.answer(PromptAnswer::Yes);  // leaving the changed document
    window_->close();

    // A stored document of the zone: a row added takes the zone's commission.
    header(14, 8);
    // header() stores no zone, so it is added afterwards. Nobody types the zone in the window this
    // time: the row can get 2,50 only if opening the document read the zone's commission.
    exec("UPDATE MovMagTestata SET CodZona = 'Z1' WHERE Numero = 14");
    delete window_;
    window_ = nullptr;
    frmDoc& stored = open("FATT", 8);
    ASSERT_FALSE(stored.isNewDocument());
    typeArticle(stored, 1, "CONS");
    EXPECT_EQ(cell(stored, 1, "pctprovv"), QStringLiteral("2,50"));
    prompter_.answer(PromptAnswer::Yes);  // leaving the changed document
}

// A supplier, a warehouse (type M, or no type) or another party accepted as
// counterpart is its own recipient at its main address; the header shows its
// address, and a warehouse's is its description and address lines; none of
// them keeps the VAT default of the party shown before. Retyping
// the same code keeps the recipient chosen, and opening a stored document
// proposes nothing.
TEST_P(EditorWindow, ACounterpartOtherThanAClientIsItsOwnRecipient) {
    // Desc is a reserved word in SQL, so as a column name it has to be quoted in the engine's own
    // way.
    const QString desc = db_.connection().dialect().identifier(QStringLiteral("Desc"));
    // The second warehouse has no address lines: its address must then be the description alone,
    // with no dangling separator.
    db_.connection().execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1, str1, str2) VALUES "
                                            "('MG', 'MAG2', 'Deposito Nord', 'Via Po 3', '10100 Torino'), "
                                            "('MG', 'MAG3', 'Deposito Sud', NULL, NULL)")
                                 .arg(desc));
    exec("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc, cmfoindirizzo, cmfocap, cmfocitta, cmfopiva, cmfocfiscale) "
         "VALUES ('F01', 'Fornitore Uno', 'Via Verdi 2', '20100', 'Milano', '01234567890', '01234567890')");
    exec("INSERT INTO Anagrafiche (TipoAnag, CodAnag, Nr, RagSoc, Ind, CAP, Loc) "
         "VALUES ('X', 'X01', 0, 'Contatto', 'Via Dante 4', '50100', 'Firenze')");
    frmDoc& w = open();
    w.grid()->setFocus();  // leaving the number accepts it first
    QApplication::processEvents();
    const struct {
        const char* name;
        const char* type;
        const char* code;
        const char* address;
    } cases[] = {
        {"warehouse", "M", "MAG2", "Deposito Nord - Via Po 3 10100 Torino"},
        {"no type is a warehouse", "", "MAG3", "Deposito Sud"},
        {"supplier", "F", "F01", "Fornitore Uno - Via Verdi 2 20100 Milano"},
        {"other party", "X", "X01", "Contatto - Via Dante 4 50100 Firenze"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The type is set before the code, because it decides in which registry the code is looked
        // up. Destination 3 and VAT code 22 are then planted as leftovers of another party, to
        // prove that accepting the counterpart removes them.
        forms::SetControlText(w.control(QStringLiteral("pnl(6)")), QString::fromLatin1(c.type));
        forms::SetControlText(w.control(QStringLiteral("txt(27)")), QStringLiteral("3"));  // another party's
        forms::SetControlText(w.control(QStringLiteral("pnl(30)")), QStringLiteral("22"));  // another party's
        ASSERT_TRUE(accept(w, "txt(8)", c.code));
        EXPECT_TRUE(w.text(QStringLiteral("pnl(30)")).isEmpty()) << "no default VAT code of its own";
        EXPECT_EQ(w.text(QStringLiteral("txt(9)")), QString::fromLatin1(c.code));
        EXPECT_EQ(w.text(QStringLiteral("txt(27)")), QStringLiteral("0"));
        EXPECT_EQ(w.text(QStringLiteral("pnl(2)")), QString::fromLatin1(c.address));
        EXPECT_EQ(w.text(QStringLiteral("pnl(3)")), QString::fromLatin1(c.address));
    }
    // Another warehouse as recipient stays when the counterpart is retyped.
    forms::SetControlText(w.control(QStringLiteral("pnl(6)")), QStringLiteral("M"));
    // MAG2 is accepted first and would be its own recipient; MAG3 is then chosen by hand. Retyping
    // "mag2" in small letters is still the same counterpart, so the choice stays.
    ASSERT_TRUE(accept(w, "txt(8)", "MAG2"));
    ASSERT_TRUE(accept(w, "txt(9)", "MAG3"));
    EXPECT_EQ(w.text(QStringLiteral("pnl(3)")), QStringLiteral("Deposito Sud"));
    ASSERT_TRUE(accept(w, "txt(8)", "mag2"));
    EXPECT_EQ(w.text(QStringLiteral("txt(9)")), QStringLiteral("MAG3"));
    EXPECT_EQ(w.text(QStringLiteral("pnl(3)")), QStringLiteral("Deposito Sud"));
    prompter_.answer(PromptAnswer::Yes);  // leaving the changed document
    window_->close();

    // Stored without a recipient: opened as it is.
    header(14, 8);
    // No recipient is stored. If opening ran the same proposal as typing does, txt(9) would be
    // filled with MAG2 and the document altered by just looking at it.
    exec("UPDATE MovMagTestata SET TipoControparte = 'M', Contropartita = 'MAG2' WHERE Numero = 14");
    delete window_;
    window_ = nullptr;
    frmDoc& stored = open("FATT", 8);
    ASSERT_FALSE(stored.isNewDocument());
    EXPECT_EQ(stored.text(QStringLiteral("pnl(2)")), QStringLiteral("Deposito Nord - Via Po 3 10100 Torino"));
    EXPECT_TRUE(stored.text(QStringLiteral("txt(9)")).isEmpty());
    EXPECT_TRUE(stored.text(QStringLiteral("pnl(3)")).isEmpty());
}

// On a purchase causal an article's row takes the supplier's default VAT
// code, else the article's purchase code; the counterpart's default is read
// again for each new counterpart and when a stored document is opened.
TEST_P(EditorWindow, APurchaseRowTakesTheSuppliersOrTheArticlesPurchaseVatCode) {
    // Three rates, one for each possible source: 22 is the article's sale code, 10 its purchase
    // code and 4 the supplier's. The code found in the row therefore tells where it came from.
    exec("INSERT INTO TabIVA (Codice_IVA, Descrizione, Aliquota) VALUES ('22', 'Ordinaria', ?), ('10', 'Ridotta', ?), "
         "('4', 'Minima', ?)",
         {Value(dec("22")), Value(dec("10")), Value(dec("4"))});
    exec("INSERT INTO TabCauMagaz (Codice, Descrizione, ValoreProp, Visualizza, TipoControparte, TipoMov) "
         "VALUES ('ACQ', 'Acquisto', 0, 0, 'F', 'A')");
    exec("INSERT INTO Articoli (CodArt, Descrizione, CodIVAVen, CodIVAAcq) VALUES ('CONS', 'Consulenza', '22', '10')");
    exec("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc, cmfocoivdf, cmfopiva, cmfocfiscale) VALUES "
         "('F04', 'Fornitore al 4', '4', '01234567890', '01234567890'), ('F01', 'Fornitore', NULL, '01234567890', "
         "'01234567890')");
    frmDoc& w = open();
    w.grid()->setFocus();  // leaving the number accepts it first
    QApplication::processEvents();
    forms::SetControlText(w.control(QStringLiteral("txt(6)")), QStringLiteral("ACQ"));
    w.Exec(QStringLiteral("txt(6)"));
    // Asserted because the codes below are suppliers': unless the causal has set the party type to
    // F, they would be looked up in the wrong registry.
    ASSERT_EQ(w.text(QStringLiteral("pnl(6)")), QStringLiteral("F"));
    const struct {
        const char* name;
        const char* supplier;
        const char* vatCode;
        const char* rate;
    } cases[] = {
        {"the supplier's own VAT code", "F04", "4", "4,00"},
        {"a supplier without one leaves the article's purchase code", "F01", "10", "10,00"},
    };
    int row = 0;
    // The order is part of the test: F01 has no code of its own and comes after F04, so a 4 kept
    // from the previous supplier would show up in place of the article's 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(accept(w, "txt(8)", c.supplier));
        typeArticle(w, ++row, "CONS");
        EXPECT_EQ(cell(w, row, "codiva"), QString::fromLatin1(c.vatCode));
        EXPECT_EQ(cell(w, row, "%iva"), QString::fromLatin1(c.rate));
    }
    prompter_.answer(PromptAnswer::Yes);  // leaving the changed document
    window_->close();

    // A stored sale of a client with a default VAT code: a row added takes it.
    exec("UPDATE TbClient SET cmclcoivdf = '4' WHERE cmclcodcli = 'C001'");
    header(14, 8);
    delete window_;
    window_ = nullptr;
    frmDoc& stored = open("FATT", 8);
    ASSERT_FALSE(stored.isNewDocument());
    typeArticle(stored, 1, "CONS");
    EXPECT_EQ(cell(stored, 1, "codiva"), QStringLiteral("4"));
    prompter_.answer(PromptAnswer::Yes);  // leaving the changed document
}

// A TEST_P suite runs only through an instantiation, which this supplies.
VELMARP_ON_BOTH_ENGINES(EditorWindow);

// Tests the builder of the lists by itself, with no window, host or clock: a PickListState
// describes what the editor would hold, and the statement that comes back is run on the database.
class EditorPickLists : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override { schema::AddShippedDocumentTypes(db_.connection()); }
    void exec(const char* sql, const std::vector<Value>& params = {}) {
        db_.connection().execute(QString::fromUtf8(sql), params);
    }
    // Runs the list's own statement and returns one column in the order the rows arrive, so
    // comparing with it checks the sorting as well as the content.
    QStringList codes(const forms::FieldList& list, const char* column = "Codice") {
        QStringList out;
        db::Recordset r = db_.connection().query(list.source);
        for (; !r.eof(); r.moveNext()) out << r.text(QString::fromLatin1(column));
        return out;
    }
    test::DocumentsDatabase db_{GetParam()};
};

TEST_P(EditorPickLists, CausalsAllowedForTheType) {
    exec("INSERT INTO TabCauMagaz (Codice, Descrizione) VALUES ('ACQ', 'Acquisto'), ('RES', 'Reso')");
    PickListState s;
    // The allowed causals stand between bars. ACQ is in the table but not among them and must be
    // left out; RES comes before VEN in the result although the text names them the other way
    // round.
    s.cauAmmesse = QStringLiteral("|VEN|RES|");
    const forms::FieldList list = EditorPickList(db_.connection(), QStringLiteral("txt(6)"), s);
    EXPECT_EQ(list.title, QStringLiteral("Causali di magazzino"));
    EXPECT_EQ(codes(list), (QStringList{"RES", "VEN"}));
}

TEST_P(EditorPickLists, BanksFollowThePaymentTypeAndTheCounterpart) {
    exec("INSERT INTO TabBanch (Codice_Banca, Descrizione_Banca, BancaPropria) VALUES ('OWN', 'Nostra', ?), "
         "('CLI', 'Del cliente', ?), ('SUP', 'Del fornitore', ?)",
         {Value(true), Value(false), Value(false)});
    exec("INSERT INTO BancheCliFor (Tipo, CodAnag, CodBanca) VALUES ('C', 'C001', 'CLI'), ('F', 'F001', 'SUP')");
    // Payment type and party type together decide. RB shows a client's own banks and BO the
    // company's; for a supplier it is the other way round. RD makes no distinction and lists all
    // three.
    const struct {
        const char* payment;
        const char* type;
        const char* party;
        const char* title;
        QStringList banks;
    } cases[] = {
        {"RB", "C", "C001", "Banche d'appoggio", {"CLI"}},
        {"BO", "C", "C001", "Banche proprie", {"OWN"}},
        {"RB", "F", "F001", "Banche proprie", {"OWN"}},
        {"BO", "F", "F001", "Banche d'appoggio", {"SUP"}},
        {"RD", "C", "C001", "Banche", {"CLI", "OWN", "SUP"}},
    };
    for (const auto& c : cases) {
        PickListState s;
        s.tipoPag = QString::fromLatin1(c.payment);
        s.tipoControparte = QString::fromLatin1(c.type);
        s.controparte = QString::fromLatin1(c.party);
        const forms::FieldList list = EditorPickList(db_.connection(), QStringLiteral("txt(16)"), s);
        EXPECT_EQ(list.title, QString::fromUtf8(c.title)) << c.payment << c.type;
        EXPECT_EQ(codes(list), c.banks) << c.payment << c.type;
    }
}

TEST_P(EditorPickLists, TheCompanysOwnDocumentQueryOnlyForASafeCode) {
    // Of three documents numbered 1, one has another type and one another fiscal year, so a list
    // that ignored either filter would return more than registration 1.
    exec("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc) VALUES "
         "(1, 1, 'FATT', '', 1), (1, 2, 'NOTA', '', 1), (2, 3, 'FATT', '', 1)");
    exec("CREATE VIEW ACMEbrDoc AS SELECT TipoDoc, Esercizio, SerieDoc AS Serie, NumDoc AS Numero, "
         "Numero AS Registrazione FROM MovMagTestata");
    PickListState s;
    s.tipoDoc = QStringLiteral("FATT");
    s.esercizio = 1;
    // The code is put in front of the view's name to form part of the statement, and its case
    // makes no difference.
    for (const char* code : {"ACME", "acme"}) {
        s.codCustom = QString::fromLatin1(code);
        const forms::FieldList list = EditorPickList(db_.connection(), QStringLiteral("txt(4)"), s);
        EXPECT_TRUE(list.source.contains(QStringLiteral("brDoc"), Qt::CaseInsensitive)) << code;
        EXPECT_EQ(codes(list, "Registrazione"), QStringList{"1"}) << code;
    }
    // An empty code, or one with a blank, a semicolon or a quotation mark, cannot be part of a
    // plain SQL name. The standard list is used, and it must still give the right document.
    for (const char* code : {"", "AC ME", "ACME;--", "X\"Y"}) {
        s.codCustom = QString::fromLatin1(code);
        const forms::FieldList list = EditorPickList(db_.connection(), QStringLiteral("txt(4)"), s);
        EXPECT_FALSE(list.source.contains(QStringLiteral("brDoc"), Qt::CaseInsensitive)) << code;
        EXPECT_EQ(codes(list, "Numero"), QStringList{"1"}) << code;
    }
}

// The party and service lists are those every window shows: the active
// clients (no blocked one), and the company's own service query.
TEST_P(EditorPickLists, RegistryListsAsEveryWindowShowsThem) {
    // State -1 leaves the list, while -3 and a missing state stay. The missing one needs care in
    // SQL: a comparison with NULL is not true, so a bare "different from -1" would lose C4 as
    // well.
    exec("INSERT INTO TbClient (cmclcodcli, cmclragsoc, Stato) VALUES ('C1', 'Attivo', 0), ('C2', 'Bloccato', -1), "
         "('C3', 'Insolvente', -3), ('C4', 'Senza stato', NULL)");
    PickListState s;
    s.tipoAnag = QStringLiteral("C");
    const forms::FieldList clients = EditorPickList(db_.connection(), QStringLiteral("txt(8)"), s);
    EXPECT_EQ(clients.title, QStringLiteral("Clienti"));
    EXPECT_EQ(clients.targets, QStringLiteral("txt(8)"));
    EXPECT_EQ(codes(clients), (QStringList{"C1", "C3", "C4"}));
    // When the company has its own service query, the source is the view's bare name and not a
    // SELECT. A list for a grid cell also names no target fields, unlike the client list above.
    exec("CREATE VIEW X1qry_brArticoli AS SELECT CodArt AS Codice, Descrizione FROM Articoli");
    s.codCustom = QStringLiteral("X1");
    const forms::FieldList services = EditorPickList(db_.connection(), QStringLiteral("vfx:articolo"), s);
    EXPECT_EQ(services.title, QStringLiteral("Servizi"));
    EXPECT_EQ(services.source, QStringLiteral("X1qry_brArticoli"));
    EXPECT_TRUE(services.targets.isEmpty());
}

TEST_P(EditorPickLists, EveryListReadsOnBothEngines) {
    PickListState s;
    s.tipoDoc = QStringLiteral("FATT");
    s.esercizio = 1;
    s.tipoControparte = QStringLiteral("C");
    // The accounts come from the statement the session builds when a company opens.
    s.accountList = QStringLiteral("SELECT cmpccodice AS Unione, cmpcdescrizione AS Descrizione FROM TbPiacon "
                                   "ORDER BY cmpccodice");
    // The same field lists clients, suppliers, warehouses or other parties according to the type,
    // so each one's statement has to be tried.
    for (const char* anag : {"C", "F", "M", "X"}) {
        s.tipoAnag = QString::fromLatin1(anag);
        EXPECT_NO_THROW(db_.connection().query(EditorPickList(db_.connection(), QStringLiteral("txt(8)"), s).source))
            << anag;
    }
    for (const char* key : {"txt(4)", "txt(6)", "txt(23)", "txt(24)", "txt(7)", "txt(9)", "txt(27)", "txt(37)",
                            "txt(15)", "txt(16)", "txt(14)", "txt(34)", "txt(10)", "txt(12)", "txt(13)", "txt(17)",
                            "txt(20)", "txt(38)", "txt(39)", "txtdoccli", "vfx:articolo", "vfx:codartfor", "vfx:um",
                            "vfx:codiva", "vfx:codrit", "vfx:codnc", "vfx:contropartita"}) {
        const forms::FieldList list = EditorPickList(db_.connection(), QString::fromLatin1(key), s);
        // Asserted, since a list that is not set would have no statement to run in the lines
        // below.
        ASSERT_TRUE(list.isSet()) << key;
        EXPECT_FALSE(list.title.isEmpty()) << key;
        // A stored query's name (the standard service list) is read as the list window reads it.
        const QString sql = list.source.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)
                                ? list.source
                                : QStringLiteral("SELECT * FROM ") + list.source;
        EXPECT_NO_THROW(db_.connection().query(sql)) << key;
    }
    // The counter-check: a field with no list of its own must return one that is not set.
    EXPECT_FALSE(EditorPickList(db_.connection(), QStringLiteral("txt(26)"), s).isSet());
}

VELMARP_ON_BOTH_ENGINES(EditorPickLists);

}  // namespace
}  // namespace velmarp::documents

namespace velmarp::documents {
namespace {

// On a real display (the "gui" group under Xvfb): where the focus goes.
class EditorOnScreen : public EditorWindow {
protected:
    // Focus is given only inside the active window, and a window system activates it some time
    // after the request, so the tests wait before they look at the focus.
    frmDoc& openActive() {
        frmDoc& w = open();
        w.activateWindow();
        waitFor([&] { return QApplication::activeWindow() == &w; });
        return w;
    }
    // Lets events run until the condition holds, for three seconds at most. Running out of time is
    // not reported, so the caller checks the condition again with an expectation.
    static void waitFor(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 3000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // Without a target the key goes to the widget that has the focus, so one must have it. The
    // events are processed afterwards, so that a change of focus put off by the handler can take
    // place.
    static void press(int k, QWidget* target = nullptr) {
        QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(target ? target : QApplication::focusWidget(), &event);
        QApplication::processEvents();
    }
};

TEST_P(EditorOnScreen, TheNumberHasTheFocusAfterEveryClear) {
    frmDoc& w = openActive();
    QWidget* number = w.control(QStringLiteral("txt(4)"));
    waitFor([&] { return number->hasFocus(); });
    EXPECT_TRUE(number->hasFocus());
    // The focus is first moved elsewhere and seen to have gone; otherwise the last check would
    // pass even if clearing did nothing about it.
    w.control(QStringLiteral("txt(26)"))->setFocus();
    waitFor([&] { return !number->hasFocus(); });
    w.button(1)->click();  // Pulisci
    waitFor([&] { return number->hasFocus(); });
    EXPECT_TRUE(number->hasFocus());
}

TEST_P(EditorOnScreen, EnterMovesThroughTheHeader) {
    frmDoc& w = openActive();
    w.control(QStringLiteral("txtAnno"))->setFocus();
    waitFor([&] { return w.control(QStringLiteral("txtAnno"))->hasFocus(); });
    // From the year, Enter leads to the series, the number and then the date. Leaving the number
    // accepts it, and as nothing is stored the title turns to a new document.
    for (const char* next : {"txt(5)", "txt(4)", "txt(3)"}) {
        press(Qt::Key_Return);
        QWidget* expected = w.control(QString::fromLatin1(next));
        waitFor([&] { return expected->hasFocus(); });
        EXPECT_TRUE(expected->hasFocus()) << next;
    }
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fattura - Inserimento"));  // the number was accepted on the way
    // Enter in the notes goes on to the internal notes.
    emit w.tabs()->tabBarClicked(1);
    QWidget* notes = w.control(QStringLiteral("txt(11)"));
    notes->setFocus();
    waitFor([&] { return notes->hasFocus(); });
    press(Qt::Key_Return);
    QWidget* internal = w.control(QStringLiteral("txt(40)"));
    waitFor([&] { return internal->hasFocus(); });
    EXPECT_TRUE(internal->hasFocus());
    // Enter moved on and left no new line behind. The keys test covers the opposite, Enter with
    // the page expanded.
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(notes)->toPlainText(), QString());
    prompter_.answer(PromptAnswer::Yes);  // closing after typing
}

TEST_P(EditorOnScreen, F7OpensThePartysDocumentsOnlyFromAnUnlockedField) {
    frmDoc& w = openActive();
    QStringList titles;
    // Notes the title and returns false, as when the list is closed with nothing chosen. It refers
    // to a local variable, so it is taken away before the test ends.
    forms::SetFieldListOpener([&](QWidget*, const forms::FieldList& list, int, int) {
        titles << list.title;
        return false;
    });
    QWidget* reference = w.control(QStringLiteral("txt(26)"));
    reference->setFocus();
    waitFor([&] { return reference->hasFocus(); });
    press(Qt::Key_F7);
    EXPECT_EQ(titles, QStringList{QStringLiteral("Lista documenti per Cliente/Fornitore")});
    // From here on the count must stay at one: a field locked by code, a panel that is locked by
    // nature and a button each get F7 sent directly, and none may open the list.
    forms::SetLocked(reference, true);
    press(Qt::Key_F7, reference);
    press(Qt::Key_F7, w.control(QStringLiteral("txtStato")));  // a locked panel
    press(Qt::Key_F7, w.button(0));                              // not a text field
    forms::SetFieldListOpener(nullptr);
    EXPECT_EQ(titles.size(), 1);
}

// The focus tests run on SQLite alone. The derived fixture shares its helpers with EditorWindow,
// but the tests declared on that fixture are not repeated here.
INSTANTIATE_TEST_SUITE_P(SQLite, EditorOnScreen, ::testing::Values(db::Engine::SQLite), test::EngineTestName);

}  // namespace
}  // namespace velmarp::documents
