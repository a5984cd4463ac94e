// The services register as the program reaches it: a whole session on the
// demonstration company, the keys "zaru\servizi\..." and "zaru\servizibyid\..."
// through the dispatcher, the editor's rules, the save, the rights and the picker.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

#include <QTemporaryDir>
#include <QTest>

#include "PrintDialogAnswers.h"
#include "ClientDocuments.h"
#include "ProgramHost.h"
#include "ProgramSession.h"
#include "editor/frmNoteDoc.h"
#include "app/cApplication.h"
#include "db/schema/SchemaTools.h"
#include "dialogs/ModalRunner.h"
#include "forms/FieldError.h"
#include "forms/FieldListOpener.h"
#include "support/EventWait.h"
#include "support/PdfText.h"
#include "support/ScriptedPopups.h"
#include "windows/frmPrint.h"
#include "grid/DataGrid.h"
#include "lists/frmList2.h"
#include "mainwindow/TaskPanel.h"
#include "register/frmServizi.h"
#include "windows/frmScadView.h"

namespace velmarp::test {
namespace {

using services::frmServizi;

// Drives the services register through a logged-in session and checks what it shows, asks and
// stores. Each test starts from four seeded services and usually opens the register with a
// dispatcher key. It then fills fields by control name, calls the form's own methods or clicks its
// buttons, and reads back the form, the prompts or the Servizi table. Prompts are answered from a
// queue filled beforehand, while popups, modal dialogs and list openers are replaced by scripted
// ones, so no test waits for a user. The seeded rows and their IDs are shared by the tests, and
// several expectations depend on their dates, states and number.
class ServicesRegisterWindow : public ProgramSession {
protected:
    // The order matters: the base set-up and the login come first, because company() dereferences
    // the application's connection, and the rows must exist before a register is opened on them.
    void SetUp() override {
        ProgramSession::SetUp();
        login();
        db::Connection& c = company();
        // The client and the supplier share the code REG1 on purpose. The code alone does not
        // identify a party; the type, C or F, has to go with it in each lookup.
        c.execute("INSERT INTO TbClient (cmclcodcli, Stato, cmclragsoc) VALUES ('REG1', 0, 'ROSSI SRL')");
        c.execute("INSERT INTO TbFornitori (cmfocodfor, Stato, cmforagsoc) VALUES ('REG1', 0, 'FORNITORE REG1')");
        // State 10 marks the billed service, which the register leaves out by default. That is why
        // most tests expect only "Aperta" and "Sospesa" for this client.
        billed_ = add("C", QDate(2026, 2, 1), "Fatturata", 10, false);
        // Dated one day before the suspended service, so it is row 0 of the grid and the suspended
        // one row 1. Tests that select or style rows by number rely on this order.
        open_ = add("C", QDate(2026, 3, 1), "Aperta", 0, false);
        suspended_ = add("C", QDate(2026, 3, 2), "Sospesa", 0, true);
        add("F", QDate(2026, 3, 3), "Del fornitore", 0, false);
    }
    // Inserts one service for REG1 and returns the ID the database gave it. Quantity is fixed at 1
    // and price at 100, so a sheet that prints a single service totals 100,00.
    long long add(const char* tipo, const QDate& date, const char* des, int stato, bool sospeso) {
        db::Connection& c = company();
        // The dialect supplies the clause that hands back the new ID. The INSERT is therefore run
        // as a query and its result row read, which lets the same helper serve both engines.
        return c.query(QStringLiteral("INSERT INTO Servizi (Tipo, Codice, Data, Des, UM, Qta, Prz, CodIVA, Stato, "
                                      "Sospeso) VALUES (?, 'REG1', ?, ?, 'NR', ?, ?, '22', ?, ?)") +
                           c.dialect().returning({QStringLiteral("ID")}),
                       {Value(QString::fromLatin1(tipo)), Value(date), Value(QString::fromLatin1(des)),
                        Value(Decimal8::fromInt(1)), Value(Decimal8::fromInt(100)), Value(stato), Value(sospeso)})
            .integer("ID");
    }
    db::Connection& company() { return *app().cnn; }
    // Runs a key and returns the register it leads to, or null when there is none, so callers
    // assert on the result before using it. The count also makes every call check that the key
    // left exactly one register open, whether it created the window or reused it.
    frmServizi* open(const QString& key) {
        EXPECT_TRUE(dispatcher().RunCommand(key));
        // Work the command posted to the event queue has to run before the windows are counted and
        // their fields read.
        QCoreApplication::processEvents();
        frmServizi* found = nullptr;
        int count = 0;
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* form = qobject_cast<frmServizi*>(sub->widget())) {
                found = form;
                ++count;
            }
        EXPECT_EQ(count, 1);
        return found;
    }
    // Reads the rows the form holds rather than the painted cells, in the form's own order.
    // Comparing the whole vector therefore checks the filter and the sorting together.
    std::vector<QString> descriptions(frmServizi& f) {
        std::vector<QString> out;
        for (const auto& r : f.services().rows) out.push_back(r.des);
        return out;
    }
    // Gives null when the control exists but is not a line edit, so it suits only the text fields.
    QLineEdit* field(frmServizi& f, const char* key) { return qobject_cast<QLineEdit*>(f.control(QString::fromLatin1(key))); }
    // The documents (registration numbers) the reminders page of the schedule view lists for client REG1.
    std::vector<long long> remindedDocuments() {
        EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("contab\\scadview")));
        collections::frmScadView* view = collections::OpenScheduleViewWindow();
        EXPECT_TRUE(view);
        // The expectation above only records a failure, and an ASSERT cannot be used in a function
        // that returns a value, so this explicit return prevents the null dereference.
        if (!view) return {};
        view->ShowPage(QStringLiteral("solleciti"));
        DataGrid& reminders = view->remindersGrid();
        // dbIndex is the column's place in the grid's data array, which is what arrayValue takes,
        // not its place on screen.
        const int client = reminders.column(QStringLiteral("codanag"))->dbIndex;
        const int document = reminders.column(QStringLiteral("docnumreg"))->dbIndex;
        std::vector<long long> reminded;
        for (int r = 0; r < reminders.displayRowCount(); ++r) {
            // Display rows and data rows are numbered separately, so each displayed row is
            // translated before its values are read. Only rows the grid displays are counted as
            // reminded.
            const int data = reminders.rowDataIndex(r);
            if (reminders.arrayValue(data, client).toText() == QLatin1String("REG1"))
                reminded.push_back(reminders.arrayValue(data, document).toInt());
        }
        return reminded;
    }

    // The database assigns these IDs, so tests bind them as parameters or put them into a key
    // instead of assuming numbers.
    long long billed_ = 0, open_ = 0, suspended_ = 0;
};

// In "zaru\servizi\1\000001" the third part is the tab, 0 for the services and 1 for the account,
// and the fourth is the party code. The code may be typed in lower case: "reg1" ends up as REG1 in
// the field.
TEST_P(ServicesRegisterWindow, KeysOpenTheirTabAndPartyAndASecondKeyMovesTheOpenRegisterToItsParty) {
    frmServizi* f = open("zaru\\servizi\\0\\reg1");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->tabs().currentIndex(), 0);
    EXPECT_EQ(f->text("txt(0)"), QStringLiteral("REG1"));
    EXPECT_EQ(f->text("pnl(0)"), QStringLiteral("ROSSI SRL"));
    EXPECT_EQ(descriptions(*f), (std::vector<QString>{"Aperta", "Sospesa"}));
    // The suspended row keeps its colour under the striping.
    EXPECT_EQ(f->servicesGrid().rowStyle(1), QStringLiteral("servizio_sospeso"));
    // Disabled when the key names the party. The test that opens the register through the party
    // list expects this same button enabled.
    EXPECT_FALSE(f->button("cmdMove(0)")->isEnabled());
    // The account tab has its totals and balance even without documents.
    ASSERT_EQ(f->account().lines.size(), 2u);
    EXPECT_EQ(f->account().lines.back().dateText, QStringLiteral("Saldo"));
    EXPECT_EQ(f->text("pnl(6)").trimmed(), QStringLiteral("0,00"));

    // The window open, a second key moves it to its own party and page; a key
    // naming no party only brings it forward.
    EXPECT_EQ(open("zaru\\servizi\\1\\000001"), f);
    EXPECT_EQ(f->text("txt(0)"), QStringLiteral("000001"));
    EXPECT_EQ(f->tabs().currentIndex(), 1);
    EXPECT_FALSE(f->text("pnl(0)").isEmpty());
    EXPECT_EQ(open("zaru\\servizi"), f);
    EXPECT_EQ(f->text("txt(0)"), QStringLiteral("000001"));
    EXPECT_EQ(f->tabs().currentIndex(), 1);
    // This form of the key carries a service ID instead of a party. The register has to find the
    // service's party, REG1, and go back from the account tab to the services tab.
    EXPECT_EQ(open(QStringLiteral("zaru\\servizibyid\\%1").arg(open_)), f);
    EXPECT_EQ(f->text("txt(0)"), QStringLiteral("REG1"));
    EXPECT_EQ(f->tabs().currentIndex(), 0);
    EXPECT_EQ(descriptions(*f), (std::vector<QString>{"Aperta", "Sospesa"}));

    // The party's caption opens its registry.
    QLabel* caption = nullptr;
    for (QLabel* label : f->findChildren<QLabel*>())
        if (label->text() == QLatin1String("Cliente")) caption = label;
    ASSERT_TRUE(caption);
    // A release event names the button that was let go but lists none as still held, hence
    // LeftButton followed by NoButton. The caption is expected to react to the release alone,
    // without a press before it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(caption, &release);
    Settle();
    // The register and the registry window just opened from the caption.
    EXPECT_EQ(window_.mdiArea()->subWindowList().size(), 2);
    for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
        if (sub->widget() != f) sub->close();
    Settle();
    // The register is closed and the events settled so that the next key has to build a new
    // window. Otherwise it would only move the old one, and opening straight on the account tab
    // would not be tested.
    f->close();
    Settle();

    frmServizi* account = open("zaru\\servizi\\1\\reg1");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->tabs().currentIndex(), 1);
    account->close();
    Settle();

    // A billed service opened by its ID while billed ones are left out: its party, no row chosen.
    frmServizi* byId = open(QStringLiteral("zaru\\servizibyid\\%1").arg(billed_));
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->text("txt(0)"), QStringLiteral("REG1"));
    EXPECT_EQ(descriptions(*byId), (std::vector<QString>{"Aperta", "Sospesa"}));
}

// The grid's menu disables its own entries, never the sort and filter ones:
// without services "Trova..." and moving a service to another client are off.
TEST_P(ServicesRegisterWindow, TheGridMenuDisablesOnlyItsOwnEntries) {
    // REG2 has no service at all, which is the case where the two entries must be off. REG1 is the
    // counter-check, where the list of disabled entries must be empty.
    company().execute("INSERT INTO TbClient (cmclcodcli, Stato, cmclragsoc) VALUES ('REG2', 0, 'SENZA SERVIZI')");
    for (const auto& [key, disabled] : {std::pair{"zaru\\servizi\\0\\reg2", QStringList{"find", "int\\moveto"}},
                                        std::pair{"zaru\\servizi\\0\\reg1", QStringList{}}}) {
        SCOPED_TRACE(key);
        frmServizi* f = open(QString::fromLatin1(key));
        ASSERT_TRUE(f);
        // The scripted popup is installed before the menu is requested and told to dismiss it, so
        // the menu is recorded without an entry being run. It lives for one pass of the loop, so
        // each party starts with an empty record.
        ScriptedPopups popups;
        popups.dismiss();
        // Emitting the signal requests the menu directly, without needing a visible window or a
        // real right click.
        emit f->servicesGrid().customContextMenuRequested(QPoint(1, 1));
        ASSERT_EQ(popups.shown().size(), 1u);
        QStringList off;
        for (const ShownPopupEntry& e : popups.shown()[0])
            if (!e.enabled) off << e.name;
        // The lists are compared in menu order, and any other disabled entry, a sort or filter one
        // included, would make them differ.
        EXPECT_EQ(off, disabled);
        f->close();
        Settle();
    }
}

TEST_P(ServicesRegisterWindow, TheTaskPanelKeyOpensThePartyListAtOnce) {
    forms::FieldList opened;
    forms::SetFieldListOpener([&](QWidget* control, const forms::FieldList& list, int, int) {
        opened = list;
        qobject_cast<QLineEdit*>(control)->setText(QStringLiteral("REG1"));
        return true;
    });
    frmServizi* f = open("zaru\\servizi\\0\\*");
    // The opener captured a local variable by reference, so it has to be removed before the test
    // ends. Doing it ahead of the assertion means it happens even when no register was opened.
    forms::SetFieldListOpener({});
    ASSERT_TRUE(f);
    EXPECT_EQ(opened.title, QStringLiteral("Clienti"));
    EXPECT_EQ(f->text("pnl(0)"), QStringLiteral("ROSSI SRL"));
    EXPECT_EQ(descriptions(*f), (std::vector<QString>{"Aperta", "Sospesa"}));
    EXPECT_TRUE(f->button("cmdMove(0)")->isEnabled());
}

// The service field lists the company's own service query, as every service list does.
TEST_P(ServicesRegisterWindow, TheServiceListIsTheCompanysOwnQuery) {
    // The view's name is the custom code X1 followed by the standard query name. With the code set
    // in the session, the field list is expected to take this view as its source.
    company().execute("CREATE VIEW X1qry_brArticoli AS SELECT CodArt AS Codice, Descrizione FROM Articoli");
    session_->session().CodCustom = QStringLiteral("X1");
    frmServizi* f = open("zaru\\servizi\\0\\reg1");
    ASSERT_TRUE(f);
    forms::FieldList opened;
    // Returning false reports that nothing was chosen. The test only needs the list's title and
    // source, which are copied while the opener runs.
    forms::SetFieldListOpener([&](QWidget*, const forms::FieldList& list, int, int) {
        opened = list;
        return false;
    });
    f->Browse(f->control("txt(2)"));
    forms::SetFieldListOpener({});
    EXPECT_EQ(opened.title, QStringLiteral("Servizi"));
    EXPECT_EQ(opened.source, QStringLiteral("X1qry_brArticoli"));
}

TEST_P(ServicesRegisterWindow, HoursGiveTheQuantityAnEndBeforeTheStartIsRefusedAndTheServiceIsSaved) {
    frmServizi* f = open("zaru\\servizi\\0\\reg1");
    ASSERT_TRUE(f);
    // Clear(1) empties the service editor but keeps the party: the service saved further down
    // still carries the code REG1.
    f->Clear(1);
    field(*f, "txt(3)")->setText("Consulenza oraria");
    field(*f, "txt(4)")->setText("hr");
    // Validating the unit is what opens the hour fields for typing, and the lower-case "hr" has to
    // be recognised as hours.
    f->Validate(0, f->control("txt(4)"));
    EXPECT_FALSE(field(*f, "txt(9)")->isReadOnly());
    field(*f, "txt(9)")->setText("08:30");
    field(*f, "txt(10)")->setText("10:15");
    // From 08:30 to 10:15 is 105 minutes, and 105 / 60 gives the quantity 1,75.
    ASSERT_TRUE(f->Validate(0, f->control("txt(10)")));
    EXPECT_EQ(f->text("txt(5)"), QStringLiteral("1,75"));

    // The number of prompts already shown is noted first, so that since() returns only those the
    // next step causes. The same pattern is used throughout these tests.
    const qsizetype before = prompter_.shown.size();
    field(*f, "txt(10)")->setText("07:00");
    EXPECT_FALSE(f->Validate(0, f->control("txt(10)")));
    EXPECT_EQ(prompter_.since(before), QStringList{QStringLiteral("L'ora finale non può precedere l'ora iniziale!")});
    // A refused hour must not touch the quantity, which stays at the value worked out from the
    // last valid pair.
    EXPECT_EQ(f->text("txt(5)"), QStringLiteral("1,75"));

    // A valid end hour is put back before saving, otherwise the refused one would still be in the
    // field.
    field(*f, "txt(10)")->setText("10:15");
    field(*f, "txt(6)")->setText("80");
    field(*f, "txt(13)")->setText("22");
    f->Conferma();
    const db::Recordset r =
        company().query("SELECT Qta, Tipo, Codice, Stato FROM Servizi WHERE Des = 'Consulenza oraria'");
    ASSERT_EQ(r.recordCount(), 1);
    // The field shows the Italian comma, while the stored value is compared as an exact decimal
    // and not as formatted text.
    EXPECT_EQ(r.decimal("Qta"), *Decimal8::parse("1.75"));
    EXPECT_EQ(r.text("Codice"), QStringLiteral("REG1"));
    // The two services listed at the start plus the new one: the list is refreshed by the save.
    EXPECT_EQ(descriptions(*f).size(), 3u);
}

TEST_P(ServicesRegisterWindow, WithoutAPartyNothingIsSaved) {
    // The key stops at the tab, so the register opens with an empty party field.
    frmServizi* f = open("zaru\\servizi\\0");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->text("txt(0)"), QString());
    field(*f, "txt(3)")->setText("Senza cliente");
    field(*f, "txt(13)")->setText("22");
    const qsizetype before = prompter_.shown.size();
    f->Conferma();
    // One message is required, whatever its wording. The count on the table then proves that
    // nothing was written behind it.
    EXPECT_EQ(prompter_.since(before).size(), 1);
    EXPECT_EQ(company().query("SELECT COUNT(*) AS N FROM Servizi WHERE Des = 'Senza cliente'").integer("N"), 0);
}

// A client's document notes stand beside the register while the client is
// shown, and close with it.
TEST_P(ServicesRegisterWindow, TheClientsNotesStandBesideTheRegister) {
    app().cnn->execute("UPDATE TbClient SET NoteDoc = 'Fatturare a fine trimestre' WHERE cmclcodcli = 'REG1'");
    frmServizi* f = open("zaru\\servizi\\0\\reg1");
    ASSERT_NE(f, nullptr);
    // The notes window is searched from the register's top-level window, because it stands beside
    // the register and is not one of the form's own controls.
    documents::frmNoteDoc* notes = f->window()->findChild<documents::frmNoteDoc*>();
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->isVisible());
    EXPECT_EQ(notes->note(), QStringLiteral("Fatturare a fine trimestre"));
    // Clear(0) lets the party go as well, unlike Clear(1), so the client's notes have to disappear
    // with it.
    f->Clear(0);
    EXPECT_FALSE(notes->isVisible());
}

// Moving to another client with notes: the window closed for the first
// client is deleted later, and the second client's notes stay shown.
TEST_P(ServicesRegisterWindow, TheNotesWindowStaysWhenAKeyMovesToAnotherClientWithNotes) {
    db::Connection& c = company();
    c.execute("UPDATE TbClient SET NoteDoc = 'Fatturare a fine trimestre' WHERE cmclcodcli = 'REG1'");
    c.execute("UPDATE TbClient SET NoteDoc = 'Solo bonifico' WHERE cmclcodcli = '000001'");
    frmServizi* f = open("zaru\\servizi\\0\\reg1");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(open("zaru\\servizi\\0\\000001"), f);
    // processEvents does not deliver deferred deletions, so they are flushed explicitly. Without
    // this the first client's closed window could still be found among the children and the count
    // below would be 2.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto shown = f->window()->findChildren<documents::frmNoteDoc*>();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first()->isVisible());
    EXPECT_EQ(shown.first()->note(), QStringLiteral("Solo bonifico"));
    EXPECT_EQ(shown.first()->windowTitle(), QStringLiteral("Note cliente 000001"));
}

// A key naming a party while a service is half typed asks first: No keeps
// the register on its party with the typing; Yes moves. An untouched editor
// moves without a question.
TEST_P(ServicesRegisterWindow, AKeyNamingAPartyAsksBeforeDroppingAHalfTypedService) {
    frmServizi* f = open("zaru\\servizi\\0\\reg1");
    ASSERT_NE(f, nullptr);
    QLineEdit* description = field(*f, "txt(3)");
    description->setFocus();
    // Real key events go through the line edit as a user's typing does. Setting the text from code
    // would clear its modified flag and emit no textEdited signal.
    QTest::keyClicks(description, QStringLiteral("Consulenza in corso"));
    const QString question = QStringLiteral("Il servizio corrente risulta modificato. Proseguire senza salvare le modifiche?");
    qsizetype before = prompter_.shown.size();
    // The answer is queued before the key runs, because the question is asked while the command is
    // still executing.
    prompter_.answers = {PromptAnswer::No};
    // After No the command still counts as run and returns the same window. Party, tab and typed
    // text must all be as they were, so the question has to come before any of them is changed.
    EXPECT_EQ(open("zaru\\servizi\\1\\000001"), f);
    EXPECT_EQ(prompter_.since(before), QStringList{question});
    EXPECT_EQ(f->text("txt(0)"), QStringLiteral("REG1"));
    EXPECT_EQ(f->tabs().currentIndex(), 0);
    EXPECT_EQ(f->text("txt(3)"), QStringLiteral("Consulenza in corso"));

    before = prompter_.shown.size();
    prompter_.answers = {PromptAnswer::Yes};
    EXPECT_EQ(open("zaru\\servizi\\1\\000001"), f);
    EXPECT_EQ(prompter_.since(before), QStringList{question});
    EXPECT_EQ(f->text("txt(0)"), QStringLiteral("000001"));
    EXPECT_EQ(f->tabs().currentIndex(), 1);
    EXPECT_EQ(f->text("txt(3)"), QString());

    before = prompter_.shown.size();
    // The move just made left an empty editor, so there is nothing to lose and no question is
    // expected.
    EXPECT_EQ(open(QStringLiteral("zaru\\servizibyid\\%1").arg(open_)), f);
    EXPECT_EQ(prompter_.since(before), QStringList{});
    EXPECT_EQ(f->text("txt(0)"), QStringLiteral("REG1"));
}

TEST_P(ServicesRegisterWindow, ASupplierSharingTheCodeShowsItsOwnServicesAndName) {
    // The form is built by hand here. Type and code are set first, then the window is shown, and
    // Init() loads the party from those two members.
    auto* f = new frmServizi;
    f->TipoAnag = QStringLiteral("F");
    f->codanag = QStringLiteral("REG1");
    host::Host().ShowDataWindow(f);
    f->Init();
    // Both registries hold a REG1, so this name can come only from the suppliers' table, just as
    // the service below can come only from the rows of type F.
    EXPECT_EQ(f->text("pnl(0)"), QStringLiteral("FORNITORE REG1"));
    EXPECT_EQ(descriptions(*f), (std::vector<QString>{"Del fornitore"}));
    f->close();
}

// The party code is written with its type's mask and listed from its type's
// registry list; the account's document rows show the document image.
TEST_P(ServicesRegisterWindow, ThePartyCodeFollowsItsTypesMaskAndList) {
    db::Connection& c = company();
    const int year = app().context().Esercizio;
    const QDateTime day = LocalDateTime(QDate(2026, 3, 10));
    // The movement and the schedule row below are tied by registration number 9990, which
    // NumRegMag repeats. The account line then has a warehouse document behind it and can show its
    // image.
    c.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, Stato, TipoControparte, "
              "Contropartita) VALUES (?, 9990, 'NOTA', '', 9990, ?, 0, 'C', 'REG1')",
              {Value(year), Value(day)});
    c.execute("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag, Tipo, CodAnag, TotScad, c_TotScad, DataDoc, NumDoc, "
              "Documento) VALUES (?, 9990, 9990, 'C', 'REG1', ?, ?, ?, 9990, 'NOTA n. 9990')",
              {Value(year), Value(Money::fromInt(100)), Value(Money::fromInt(100)), Value(day)});
    frmServizi* f = open("zaru\\servizi\\1\\reg1");
    ASSERT_TRUE(f);
    DataGrid& account = f->accountGrid();
    const int kind = account.columnPosition(QStringLiteral("tipoinfo"));
    // The position is used as an index just below, so a column that was not found has to stop the
    // test here.
    ASSERT_GE(kind, 0);
    EXPECT_FALSE(account.columnAt(kind).hidden);
    QStringList pictures;
    for (int r = 0; r < account.displayRowCount(); ++r) pictures << account.cellPicture(r, kind);
    // Exactly one line carries the document image, the one for the document inserted above; the
    // totals and balance lines must not.
    EXPECT_EQ(pictures.count(QStringLiteral("docs")), 1) << pictures.join(",").toStdString();

    // The supplier mask is changed while the register is open, so the check passes only if the
    // mask is read after opening. It has four digits: "1" becomes 0001 for a supplier, while a
    // client's code is still filled to 000001.
    app().context().MaskFor = QStringLiteral("0000");
    c.execute("INSERT INTO TbFornitori (cmfocodfor, Stato, cmforagsoc) VALUES ('0001', 0, 'FORNITORE 0001')");
    // The type has to be chosen before the code is validated, since it decides both the mask and
    // the registry where the name is looked up.
    const auto typed = [&](const char* type, const char* code) {
        f->combo("cbotipo")->setCurrentText(QString::fromLatin1(type));
        f->setText("txt(0)", QString::fromLatin1(code));
        f->Validate(forms::ValidateField, f->control("txt(0)"));
        return f->text("txt(0)");
    };
    EXPECT_EQ(typed("C", "1"), QStringLiteral("000001"));
    EXPECT_EQ(typed("F", "1"), QStringLiteral("0001"));
    EXPECT_EQ(f->text("pnl(0)"), QStringLiteral("FORNITORE 0001"));

    QStringList titles;
    QStringList columns;
    // Takes the place of the modal loop: it receives the dialog, selects the REG1 row and accepts.
    // A dialog that is not a list is answered with 0, the rejected result.
    ScopedModalRunner chooser([&](QDialog& d) {
        auto* list = dynamic_cast<frmList2*>(&d);
        if (!list) return 0;
        titles << list->windowTitle();
        // Titles add up over both lists while the columns restart each time. After the two calls,
        // columns therefore describes the clients' list alone.
        columns.clear();
        for (int col = 0; col < list->grid()->columnCount(); ++col) columns << list->grid()->columnAt(col).caption;
        for (int r = 0; r < list->grid()->dataRowCount(); ++r)
            if (list->grid()->cellText(r, 0) == QLatin1String("REG1")) list->grid()->setCurrentCell(r, 0);
        list->accept();
        return 1;
    });
    f->Browse(f->control("txt(0)"));
    EXPECT_EQ(f->text("txt(0)"), QStringLiteral("REG1"));
    EXPECT_EQ(f->text("pnl(0)"), QStringLiteral("FORNITORE REG1"));
    f->combo("cbotipo")->setCurrentText(QStringLiteral("C"));
    f->Browse(f->control("txt(0)"));
    EXPECT_EQ(titles, (QStringList{"Fornitori", "Clienti"}));
    // The clients' list of the office: its VAT number under its caption.
    EXPECT_TRUE(columns.contains(QStringLiteral("Partita IVA"))) << columns.join(",").toStdString();
    EXPECT_EQ(f->text("pnl(0)"), QStringLiteral("ROSSI SRL"));
}

TEST_P(ServicesRegisterWindow, ARightToViewSavesAndDeletesNothing) {
    frmServizi* f = open("zaru\\servizi\\0\\reg1");
    ASSERT_TRUE(f);
    // The level is lowered on an open register, so the buttons must follow the change at once.
    f->setRightsLevel(QStringLiteral("VIEW"));
    EXPECT_FALSE(f->button("cmd(0)")->isEnabled());
    EXPECT_FALSE(f->button("cmd(3)")->isEnabled());
    field(*f, "txt(3)")->setText("Non salvato");
    field(*f, "txt(13)")->setText("22");
    // SaveData and Delete are called directly, past the disabled buttons, because the refusal has
    // to be in the methods themselves.
    EXPECT_FALSE(f->SaveData(1));
    // A service is selected and loaded first, so that Delete has something to delete and its
    // refusal can come only from the rights.
    f->servicesGrid().setCurrentCell(0, 2);
    f->LoadCurrentService();
    EXPECT_FALSE(f->Delete(0));
    // The query filters on the code alone, so the count is the client's three services plus the
    // supplier's one.
    EXPECT_EQ(company().query("SELECT COUNT(*) AS N FROM Servizi WHERE Codice = 'REG1'").integer("N"), 4);
}

TEST_P(ServicesRegisterWindow, PickerKeepsBilledOutAndLeavesSuspendedUnticked) {
    auto* f = new frmServizi;
    f->TipoAnag = QStringLiteral("C");
    f->codanag = QStringLiteral("REG1");
    // The picker mode is set before the window is shown and before Init(), which loads the
    // services. In this mode the filter that leaves billed services out is ticked and locked.
    f->setMode(1);
    host::Host().ShowDataWindow(f);
    f->Init();
    auto* exclude = f->findChild<QCheckBox*>("chkExclude");
    EXPECT_TRUE(exclude->isChecked());
    EXPECT_FALSE(exclude->isEnabled());
    f->importPicked();
    // The first element is always 0 here and the picked IDs follow it. Only the open service was
    // ticked on loading; the suspended one is listed but has to be ticked by hand.
    EXPECT_EQ(f->GetData(), (std::vector<long long>{0, open_}));
    EXPECT_TRUE(f->OK2Export);
    f->tickAll(false);
    f->importPicked();
    // With every tick removed, only the leading 0 is left, so an empty choice is a list of one
    // element and not an empty one.
    EXPECT_EQ(f->GetData(), (std::vector<long long>{0}));
    f->close();
}

TEST_P(ServicesRegisterWindow, SheetsToPdfAndACancelledDialogWritesNothing) {
    frmServizi* f = open("zaru\\servizi\\0\\reg1");
    ASSERT_TRUE(f);
    // Counts the rows this workstation wrote to a print table, identified by IDPC. A table that
    // does not exist counts as 0, so the helper can be used before anything has been printed. The
    // table name is put into the text because SQL cannot bind an identifier as a parameter.
    const auto rows = [&](const char* table) -> long long {
        if (!db::TableExists(company(), QString::fromLatin1(table))) return 0;
        return company()
            .query(QStringLiteral("SELECT COUNT(*) AS N FROM %1 WHERE IDPC = ?").arg(QLatin1String(table)),
                   {Value(app().session().IDPC)})
            .integer("N");
    };
    {
        // The braces end the scripted popup and the rejecting runner before the helper below
        // installs its own.
        ScriptedPopups popups;
        popups.choose(QStringLiteral("print00"));
        ScopedModalRunner runner([](QDialog& dialog) {
            dialog.reject();
            return int(QDialog::Rejected);
        });
        f->PrintData();
    }
    // Choosing the entry is not enough to fill the print table: it must still be empty once the
    // dialog has been refused.
    EXPECT_EQ(rows("zTEMP_StampaServizi"), 0);
    QTemporaryDir out;
    // Chooses one entry of the print menu and answers the print dialog with a PDF file. The
    // entries offered depend on the selected tab: print01 and print02 are used on the services,
    // print10 and print11 on the account.
    const auto print = [&](const char* key, const QString& pdf) {
        ScriptedPopups popups;
        popups.choose(QString::fromLatin1(key));
        const ScopedModalRunner runner = AnswerPdf(pdf);
        f->PrintData();
    };
    const QString services = out.filePath(QStringLiteral("servizi.pdf"));
    print("print01", services);
    EXPECT_EQ(rows("zTEMP_StampaServizi"), 1);  // the suspended one never, the billed one left out
    const QString text = PdfText(services).simplified();
    for (const char* expected : {"REG1 - ROSSI SRL", "01/03/2026", "Aperta", "Totale servizi"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Sospesa")));
    EXPECT_FALSE(text.contains(QStringLiteral("Fatturata")));

    const QString summary = out.filePath(QStringLiteral("sintetica.pdf"));
    print("print02", summary);
    const QString grouped = PdfText(summary).simplified();
    // The only service printed has no group and is worth 1 x 100, which gives both the heading and
    // the total.
    for (const char* expected : {"Senza gruppo", "Totale servizi 100,00"})
        EXPECT_TRUE(grouped.contains(QString::fromUtf8(expected))) << expected << "\n" << grouped.toStdString();

    f->selectTab(1);
    const QString bare = out.filePath(QStringLiteral("incassi.noint.pdf"));
    print("print11", bare);
    EXPECT_TRUE(PdfText(bare).simplified().contains(QStringLiteral("Totali 0,00 0,00 0,00")));
    // The same sheet without its heading. The following print of the account, which does have the
    // heading, shows that the text would be found if it were there.
    EXPECT_FALSE(PdfText(bare).contains(QStringLiteral("Scheda cliente")));
    const QString account = out.filePath(QStringLiteral("incassi.pdf"));
    print("print10", account);
    const QString sheet = PdfText(account).simplified();
    // A party without documents: the sheet with zero totals.
    for (const char* expected : {"Scheda cliente", "Totali 0,00 0,00 0,00"})
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(expected))) << expected << "\n" << sheet.toStdString();
}

// The account counts a document with its collections: "Escludi documenti
// totalmente incassati" leaves out a document paid at the period's end with
// every collection of it, before the period and in it, so "Totale scoperto"
// is what the client owed at the end, ticked or not; paid means the money
// came in or a credit note settled it, whatever state a run gave the
// document, and the reminders list only what is owed. A December invoice
// paid in January, an invoice left open, an invoice the documents run
// credited in full, and one paid after the end of March.
TEST_P(ServicesRegisterWindow, TheAccountCountsEachDocumentWithItsCollectionsWhateverThePeriod) {
    db::Connection& c = company();
    ClientDocuments documents(c, app().context().Esercizio);
    const long long december = documents.store({"REG1", QDate(2025, 12, 20), {"R20"}, "1000"});
    // The whole amount due is collected in January, so this document is open on 31 December and
    // settled by the end of the first quarter.
    documents.pay(december, documents.due(december), QDate(2026, 1, 15));
    documents.setState(december, 10);
    const long long unpaid = documents.store({"REG1", QDate(2026, 1, 10), {""}, "100"});
    const long long credited = documents.store({"REG1", QDate(2026, 2, 5), {"R20"}, "1000"});
    const long long credit = documents.store({"REG1", QDate(2026, 2, 6), {"R20"}, "1000", "NC"});
    documents.credits(credit, credited);
    documents.setState(credited, 10);
    const long long april = documents.store({"REG1", QDate(2026, 3, 10), {""}, "100"});
    documents.pay(april, documents.due(april), QDate(2026, 4, 10));
    documents.setState(april, 10);

    // What the documents dated up to `end` ask, less what came in up to it (no end: everything).
    const auto owedAt = [&](const QDate& end) {
        Money owed;
        const auto upToEnd = [&](const Value& day) { return !end.isValid() || db::DateTimeOf(day).date() <= end; };
        c.forEachRow(QStringLiteral("SELECT c_TotScad, DataDoc FROM Scadenze WHERE Tipo = 'C' AND CodAnag = 'REG1'"), {},
                     [&](const db::RowView& r) {
                         if (upToEnd(r.value(1))) owed += db::MoneyOf(r.value(0));
                         return true;
                     });
        // Year and number together link a collection to its document, so the join needs both.
        c.forEachRow(QStringLiteral("SELECT r.c_Pagato, r.DataPag FROM ScadRighe r INNER JOIN Scadenze s ON "
                                    "s.Esercizio = r.Esercizio AND s.Numero = r.Numero WHERE s.Tipo = 'C' AND "
                                    "s.CodAnag = 'REG1' AND r.c_Pagato <> 0"),
                     {}, [&](const db::RowView& r) {
                         if (upToEnd(r.value(1))) owed -= db::MoneyOf(r.value(0));
                         return true;
                     });
        return owed;
    };
    const Money unpaidDue = documents.due(unpaid);

    frmServizi* f = open("zaru\\servizi\\0\\reg1");
    ASSERT_TRUE(f);
    f->selectTab(1);
    auto* exclude = qobject_cast<QCheckBox*>(f->control(QStringLiteral("chk(3)")));
    auto* filterDates = qobject_cast<QCheckBox*>(f->control(QStringLiteral("chk(2)")));
    ASSERT_TRUE(exclude && filterDates);
    // Clicked once for all the cases, whose results depend on the dates. A period with one or both
    // dates empty is simply open on that side.
    filterDates->click();
    // The tick clicked as the user does: each click reloads the account.
    const auto show = [&](const QDate& from, const QDate& to, bool excluded) {
        field(*f, "txt(25)")->setText(from.isValid() ? from.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        field(*f, "txt(26)")->setText(to.isValid() ? to.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        exclude->click();
        if (exclude->isChecked() != excluded) exclude->click();
    };
    struct Case {
        const char* what;
        QDate from, to;
        bool excluded;
        std::vector<long long> documents;  // the documents shown, by registration number
        Money opening;                     // the balance brought forward, Dare less Avere
    };
    const QDate first(2026, 1, 1), end(2026, 3, 31), april1(2026, 4, 1);
    // The April payment shows the rule. At 31 March the invoice of 10 March is still open and is
    // listed; with no end date its collection counts and it disappears. December is left out of
    // the first quarter together with its opening balance, since it was paid on 15 January; with
    // everything shown, its full amount is brought forward because the payment falls inside the
    // period.
    const std::vector<Case> cases = {
        {"no period, paid left out", {}, {}, true, {unpaid}, {}},
        {"no period, all", {}, {}, false, {december, unpaid, credited, credit, april}, {}},
        {"first quarter, paid left out", first, end, true, {unpaid, april}, {}},
        {"first quarter, all", first, end, false, {unpaid, credited, credit, april}, documents.due(december)},
        {"from April, paid left out", april1, {}, true, {}, unpaidDue},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        show(k.from, k.to, k.excluded);
        std::vector<long long> shown;
        // Stays at zero unless the account has a "Saldo al" line, so a case with no balance
        // brought forward expects zero.
        Money opening;
        for (const auto& line : f->account().lines) {
            if (line.row.tipoInfo == QLatin1String("DOC")) shown.push_back(line.row.rifNumReg);
            if (line.descrizione == QLatin1String("Saldo al")) opening = line.row.dare - line.row.avere;
        }
        EXPECT_EQ(shown, k.documents);
        EXPECT_EQ(opening, k.opening);
        // The expected figure depends only on the end date, not on the tick or the start date, so
        // the two first-quarter cases must show the same balance.
        EXPECT_EQ(f->text(QStringLiteral("pnl(6)")), owedAt(k.to).toItalian(2));
    }
    // Paid, credited or unpaid as their money says, not as the run's state says.
    show({}, {}, false);
    // Keyed by registration number, so the comparison checks each document's state and ignores the
    // order of the lines. The credit note never had its state set, yet it must read as settled.
    std::map<long long, QString> states;
    for (const auto& line : f->account().lines)
        if (line.row.tipoInfo == QLatin1String("DOC")) states[line.row.rifNumReg] = line.statoDes;
    EXPECT_EQ(states, (std::map<long long, QString>{{december, "incassato"},
                                                    {unpaid, "da incassare"},
                                                    {credited, "incassato"},
                                                    {credit, "incassato"},
                                                    {april, "incassato"}}));

    // The statement sent to the client: the first quarter without the paid documents.
    show(first, end, true);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("scheda.pdf"));
    {
        ScriptedPopups popups;
        popups.choose(QStringLiteral("print10"));
        const ScopedModalRunner runner = AnswerPdf(pdf);
        f->PrintData();
    }
    const QString sheet = PdfText(pdf).simplified();
    // The only earlier document was paid within the quarter and is left out, so nothing is brought
    // forward and the line must be missing.
    EXPECT_FALSE(sheet.contains(QStringLiteral("Saldo precedente"))) << sheet.toStdString();
    const QString owed = owedAt(end).toItalian(2);
    // arg() replaces both %1 markers, so the same sum is expected on either side of the 0,00. A
    // collection belonging to a document left out would break this match.
    EXPECT_TRUE(sheet.contains(QStringLiteral("Totali %1 0,00 %1").arg(owed))) << sheet.toStdString();

    // The reminders of the overdue instalments: the unpaid invoice, not the credited one nor its credit note.
    EXPECT_EQ(remindedDocuments(), std::vector<long long>{unpaid});
}

// An invoice credited in full after part of its money came in leaves the
// client in credit with its credit note: neither is reminded (a letter would
// list them and ask a total below nothing), while the account keeps both
// open, showing what the office owes back. An invoice left open is reminded.
TEST_P(ServicesRegisterWindow, AnInvoiceItsCreditNoteSettledIsNotRemindedThoughPartOfItWasPaid) {
    db::Connection& c = company();
    ClientDocuments documents(c, app().context().Esercizio);
    const long long credited = documents.store({"REG1", QDate(2026, 2, 5), {"R20"}, "1000"});
    const Money paid = *Money::parse("300");
    // Only 300 of the invoice comes in before the credit note cancels the whole of it, so those
    // 300 are what the office has to give back.
    documents.pay(credited, paid, QDate(2026, 2, 10));
    const long long credit = documents.store({"REG1", QDate(2026, 2, 20), {"R20"}, "1000", "NC"});
    documents.credits(credit, credited);
    const long long unpaid = documents.store({"REG1", QDate(2026, 1, 10), {""}, "100"});

    EXPECT_EQ(remindedDocuments(), std::vector<long long>{unpaid});
    frmServizi* f = open("zaru\\servizi\\0\\reg1");
    ASSERT_TRUE(f);
    f->selectTab(1);
    // The invoice and its credit note cancel out whatever their amount. What is left is the open
    // invoice less the 300 already received.
    EXPECT_EQ(f->text(QStringLiteral("pnl(6)")), (documents.due(unpaid) - paid).toItalian(2));
}

TEST_P(ServicesRegisterWindow, PriceQuestionComesFirstAndTheSavedRowWidensThePeriod) {
    db::Connection& c = company();
    // The flag gives the client a price list of its own; the register shows it as the tick in
    // chk(1), and it leads to the question about the price below.
    c.execute("UPDATE TbClient SET cmcllistinoadhoc = ? WHERE cmclcodcli = 'REG1'", {Value(true)});
    c.execute("INSERT INTO Articoli (CodArt, Descrizione, TipoZaru, PrezzoStd, CodUMVen, CodIVAVen) "
              "VALUES ('REGCONS', 'Consulenza registro', 0, ?, 'NR', '22')",
              {Value(Decimal8::fromInt(90))});
    frmServizi* f = open("zaru\\servizi\\0\\reg1");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->check("chk(1)")->isChecked());
    // The date is set past the period shown, so that the saved row would stay out of the list
    // unless the period moved with it.
    f->setText("txt(1)", "10/01/2027");
    f->setText("txt(2)", "regcons");
    // Validating the code, typed in lower case, fills in the description and the standard price
    // and locks the kind, which now comes from the catalogue.
    ASSERT_TRUE(f->Validate(0, f->control("txt(2)")));
    EXPECT_EQ(f->text("txt(3)"), QStringLiteral("Consulenza registro"));
    EXPECT_EQ(f->text("txt(6)"), QStringLiteral("90,00"));
    EXPECT_FALSE(f->combo("cbo(2)")->isEnabled());
    // The price differs from the catalogue's 90, and this difference is what makes the save ask.
    f->setText("txt(6)", "95");
    const qsizetype before = prompter_.shown.size();
    prompter_.answers = {PromptAnswer::Yes};
    f->Conferma();
    const QStringList asked = prompter_.since(before);
    // Exactly one question: the save must add no other prompt after the one about the price.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.front().startsWith("Il prezzo unitario del servizio è stato modificato")) << asked.front().toStdString();
    EXPECT_TRUE(asked.front().endsWith("listino personalizzato del cliente?"));
    // The client's own list is named from the type and the code, C.REG1. After the Yes it has to
    // hold the new price of 95 for this item.
    EXPECT_EQ(c.query("SELECT COUNT(*) AS N FROM Listini WHERE CodLis = 'C.REG1' AND CodArt = 'REGCONS' AND Prezzo = ?",
                      {Value(Decimal8::fromInt(95))})
                  .integer("N"),
              1);
    // Dated after the fiscal year: the period widens and the row is listed.
    EXPECT_EQ(f->text("txt(12)"), QStringLiteral("10/01/2027"));
    EXPECT_EQ(descriptions(*f).back(), QStringLiteral("Consulenza registro"));
    // "&Nuovo" keeps the VAT code; the service half typed goes once the user says so.
    f->setText("txt(13)", "22");
    f->setText("txt(3)", "Da dimenticare");
    prompter_.answers = {PromptAnswer::Yes};
    f->button("cmd(2)")->click();
    // An answer left in the queue would be given to some later prompt, so the queue is emptied.
    prompter_.answers.clear();
    EXPECT_EQ(f->text("txt(13)"), QStringLiteral("22"));
    EXPECT_EQ(f->text("txt(3)"), QString());
}

TEST_P(ServicesRegisterWindow, OlderCollectionRowsHideTheEditorAndAStoredRecurrenceIsKept) {
    db::Connection& c = company();
    const long long manual = add("C", QDate(2026, 3, 5), "Incasso manuale", 0, false);
    // Kind 99 marks a collection row. The register lists it like the others but must not offer the
    // service editor for it.
    c.execute("UPDATE Servizi SET TipoZaru = 99 WHERE ID = ?", {Value(manual)});
    c.execute("UPDATE Servizi SET RicorrenzaTipo = 'ww', RicorrenzaNumero = 5 WHERE ID = ?", {Value(open_)});
    frmServizi* f = open("zaru\\servizi\\0\\reg1");
    ASSERT_TRUE(f);
    // Finds the row by description, uses its position as the grid row and loads it into the
    // editor. It relies on the grid showing the rows in the order the form holds them; an unknown
    // description leaves the selection as it was.
    const auto select = [&](const QString& des) {
        const auto& rows = f->services().rows;
        for (int i = 0; i < int(rows.size()); ++i)
            if (rows[size_t(i)].des == des) f->servicesGrid().setCurrentCell(i, 2);
        f->LoadCurrentService();
    };
    select("Incasso manuale");
    // isHidden reports whether the group itself was hidden. isVisible would also be false whenever
    // the main window is not shown, as in this test.
    EXPECT_TRUE(f->findChild<QGroupBox*>("pag(1)")->isHidden());
    select("Aperta");
    EXPECT_FALSE(f->findChild<QGroupBox*>("pag(1)")->isHidden());
    QComboBox* recurrence = f->combo("cbo(1)");
    EXPECT_TRUE(recurrence->currentText().contains("5")) << recurrence->currentText().toStdString();
    // Only the description is changed. The save writes the service back, so the recurrence has to
    // survive the trip through the combo box.
    f->setText("txt(3)", "Aperta e cambiata");
    f->Conferma();
    const db::Recordset r = c.query("SELECT Des, RicorrenzaTipo, RicorrenzaNumero FROM Servizi WHERE ID = ?", {Value(open_)});
    EXPECT_EQ(r.text("Des"), QStringLiteral("Aperta e cambiata"));
    EXPECT_EQ(r.text("RicorrenzaTipo"), QStringLiteral("ww"));
    EXPECT_EQ(r.integer("RicorrenzaNumero"), 5);
}

TEST_P(ServicesRegisterWindow, AServiceChangedElsewhereIsNotOverwritten) {
    frmServizi* f = open("zaru\\servizi\\0\\reg1");
    ASSERT_TRUE(f);
    f->servicesGrid().setCurrentCell(0, 2);
    f->LoadCurrentService();
    // Changes the row after the editor has loaded it and before the save, as another workstation
    // would. The save has to notice that the stored row is no longer the one it read.
    company().execute("UPDATE Servizi SET Stato = 10, RifNumero = 4 WHERE ID = ?", {Value(open_)});
    f->setText("txt(3)", "Sovrascritta");
    const qsizetype before = prompter_.shown.size();
    f->Conferma();
    EXPECT_TRUE(prompter_.since(before).contains(QStringLiteral(
        "Il servizio è stato modificato da un'altra postazione: ricaricarlo.")));
    EXPECT_EQ(company().query("SELECT Des FROM Servizi WHERE ID = ?", {Value(open_)}).text("Des"), QStringLiteral("Aperta"));
}

TEST_P(ServicesRegisterWindow, APartysZeroRateVatCodeReplacesTheServicesUnlessExemptOrOutside) {
    db::Connection& c = company();
    // The party's code E10 is expected to replace the ordinary 22, while NI8 and FC2 stay as the
    // item has them.
    c.execute("UPDATE TbClient SET cmclcoivdf = 'E10' WHERE cmclcodcli = 'REG1'");
    c.execute("INSERT INTO Articoli (CodArt, Descrizione, TipoZaru, CodUMVen, CodIVAVen) VALUES "
              "('REGA', 'Ordinario', 0, 'NR', '22'), ('REGB', 'Non imponibile', 0, 'NR', 'NI8'), "
              "('REGC', 'Fuori campo', 1, 'NR', 'FC2')");
    frmServizi* f = open("zaru\\servizi\\0\\reg1");
    ASSERT_TRUE(f);
    const struct {
        const char* code;
        const char* vat;
    } cases[] = {{"REGA", "E10"}, {"REGB", "NI8"}, {"REGC", "FC2"}};
    for (const auto& k : cases) {
        // Each item starts from a new service. The button keeps the VAT code, so REGB begins with
        // the E10 left by REGA and still has to end on NI8.
        f->button("cmd(2)")->click();
        f->setText("txt(2)", k.code);
        ASSERT_TRUE(f->Validate(0, f->control("txt(2)")));
        EXPECT_EQ(f->text("txt(13)"), QString::fromLatin1(k.vat)) << k.code;
    }
    // The loop ends on REGC, the one item inserted with kind 1.
    EXPECT_EQ(f->combo("cbo(2)")->currentIndex(), 1);  // the catalogue's kind
}

// On a real X display (the test command runs the SQLite "OnScreen" case under
// Xvfb, elsewhere it is skipped): leaving a refused end hour with Tab shows
// its message and gives it the focus back.
TEST_P(ServicesRegisterWindow, RefusedEndHourKeepsTheFocusOnScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    window_.show();
    frmServizi* f = open("zaru\\servizi\\0\\reg1");
    ASSERT_TRUE(f);
    f->setText("txt(4)", "HR");
    f->setText("txt(9)", "10:00");
    QWidget* end = f->control("txt(10)");
    window_.activateWindow();
    end->setFocus(Qt::TabFocusReason);
    // On X the window manager grants activation and focus asynchronously, so the test waits for
    // the field to have the focus before going on.
    ASSERT_TRUE(test::WaitUntil([end] { return QApplication::focusWidget() == end; }));
    qobject_cast<QLineEdit*>(end)->setText("09:00");
    const qsizetype before = prompter_.shown.size();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // The Tab goes through the ordinary event path, so the refusal is triggered by leaving the
    // field and not by calling Validate directly.
    QApplication::sendEvent(end, &tab);
    // The result of the wait is not checked here: if no prompt comes in time, the comparison below
    // fails and shows what was missing.
    test::WaitUntil([&] { return prompter_.shown.size() != before; });
    QApplication::processEvents();
    EXPECT_EQ(prompter_.since(before), QStringList{QStringLiteral("L'ora finale non può precedere l'ora iniziale!")});
    EXPECT_EQ(QApplication::focusWidget(), end);
}

// Enter moves to the next field as Tab does; after "&Conferma" the date has the
// focus with its text selected, so the next date typed replaces it.
TEST_P(ServicesRegisterWindow, EnterMovesOnAndTheDateIsSelectedAfterConfermaOnScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    window_.show();
    frmServizi* f = open("zaru\\servizi\\0\\reg1");
    ASSERT_TRUE(f);
    window_.activateWindow();
    QWidget* description = f->control("txt(3)");
    description->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::WaitUntil([description] { return QApplication::focusWidget() == description; }));
    // An empty tip would make the next comparison pass with an empty hint, so the field must
    // really have one.
    ASSERT_FALSE(description->toolTip().isEmpty());
    EXPECT_EQ(window_.taskPanel()->hint(), description->toolTip()) << "the task panel shows the field's hint";
    qobject_cast<QLineEdit*>(description)->setText("Consulenza a vista");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(description, &enter);
    QApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), description) << "Enter acts as Tab";
    field(*f, "txt(6)")->setText("80");
    field(*f, "txt(13)")->setText("22");
    f->button("cmd(0)")->click();
    QApplication::processEvents();
    EXPECT_EQ(company().query("SELECT COUNT(*) AS N FROM Servizi WHERE Des = 'Consulenza a vista'").integer("N"), 1);
    auto* date = field(*f, "txt(1)");
    ASSERT_TRUE(test::WaitUntil([date] { return QApplication::focusWidget() == date; }));
    // An empty date would equal its empty selection, so the text is checked first.
    EXPECT_FALSE(date->text().isEmpty());
    EXPECT_EQ(date->selectedText(), date->text());
}

TEST_P(ServicesRegisterWindow, TheHostsPickerWaitsForImportThenClosesTheRegister) {
    // PickServices does not return until the register is closed, so the click has to be scheduled
    // beforehand. The timer fires while the call is waiting, when the picker is already open.
    QTimer::singleShot(50, [&] {
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* form = qobject_cast<frmServizi*>(sub->widget())) {
                EXPECT_EQ(form->mode(), 1);
                form->button("cmd(5)")->click();
            }
    });
    const auto picked = host::Host().PickServices(QStringLiteral("C"), QStringLiteral("REG1"));
    ASSERT_TRUE(picked);
    // The host returns just the IDs, without the leading 0 that GetData has. The suspended service
    // is absent because it was not ticked.
    EXPECT_EQ(*picked, (std::vector<long long>{open_}));
    Settle();
    EXPECT_TRUE(window_.mdiArea()->subWindowList().isEmpty());

    // Closed without importing: nothing picked.
    QTimer::singleShot(50, [&] {
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList()) sub->close();
    });
    // Closing the picker still gives a result, an empty list, and not a missing value.
    EXPECT_EQ(host::Host().PickServices(QStringLiteral("C"), QStringLiteral("REG1")), std::vector<long long>{});
}

TEST_P(ServicesRegisterWindow, FitsTheScreen) {
    window_.show();
    window_.setGeometry(QRect(0, 0, 1366, 768));
    QCoreApplication::processEvents();
    // The space the register really gets in a 1366 x 768 main window, once the panels and bars
    // around the MDI area have taken theirs.
    const QSize area = window_.mdiArea()->viewport()->size();
    frmServizi* f = open("zaru\\servizi\\0\\reg1");
    ASSERT_TRUE(f);
    // The minimum size hint is the least the layout can shrink to. If it exceeded the area, part
    // of the form would be out of reach at this resolution.
    EXPECT_LE(f->minimumSizeHint().width(), area.width());
    EXPECT_LE(f->minimumSizeHint().height(), area.height());
    QPushButton* exit = f->button("cmd(99)");
    // The button's bottom right corner is converted to the viewport's coordinates, so the
    // comparison includes the window frame and every container around the button.
    const QPoint corner = exit->mapTo(window_.mdiArea()->viewport(), QPoint(exit->width(), exit->height()));
    EXPECT_LE(corner.y(), area.height());
    EXPECT_LE(corner.x(), area.width());
}

// The tests are parameterised, so they run only once they are instantiated here, and each one runs
// on both database engines.
VELMARP_ON_BOTH_ENGINES(ServicesRegisterWindow);

}  // namespace
}  // namespace velmarp::test
