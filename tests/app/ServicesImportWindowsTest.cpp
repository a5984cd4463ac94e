// The services imports as the program reaches them: a whole session on the
// demonstration company and the keys "zaru\serviziauto", "zaru\importentratel"
// and "zaru\utilita" through the dispatcher.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <functional>

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "core/FixedDecimal.h"
#include "dialogs/ModalRunner.h"
#include "dialogs/SessionServices.h"
#include "forms/FormPages.h"
#include "grid/DataGrid.h"
#include "imports/frmImpEntratel.h"
#include "imports/frmServiziAuto.h"
#include "imports/frmServiziOpt.h"
#include "lists/frmList2.h"
#include "mainwindow/TaskPanel.h"
#include "support/TestPaths.h"

namespace velmarp::test {
namespace {

class ServicesImportWindows : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        login();
        db::Connection& c = company();
        c.execute("INSERT INTO TbClient (cmclcodcli, Stato, cmclragsoc, cmclpiva, cmclcfiscale) "
                  "VALUES ('IMP1', 0, 'ROSSI SRL', '01234567890', ''), ('IMP2', 0, 'BIANCHI LAURA', '', "
                  "'BNCLRA85M41F205X')");
        c.execute("DELETE FROM Tabelle WHERE Cat = 'ENTR'");
        c.execute("INSERT INTO Tabelle (Cat, Cod, str1) VALUES ('ENTR', 'SPESOMETRO', 'CONS')");
        c.execute("DELETE FROM Listini WHERE Ricorrenza > 0");  // the demo's own recurring rows
        c.execute("INSERT INTO Listini (CodLis, CodArt, Prezzo, Qta, Ricorrenza, dt1) VALUES ('C.IMP1', 'CONS', ?, ?, 1, ?)",
                  {Value(Decimal8::fromInt(60)), Value(Decimal8::fromInt(1)), Value(QDate(2026, 1, 1))});
    }
    db::Connection& company() { return *app().cnn; }
    long long services(const QString& client) {
        return company().query("SELECT COUNT(*) AS N FROM Servizi WHERE Codice = ?", {Value(client)}).integer("N");
    }
    template <class Form>
    Form* open(const QString& key) {
        EXPECT_TRUE(dispatcher().RunCommand(key));
        QCoreApplication::processEvents();
        Form* found = nullptr;
        int count = 0;
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* form = qobject_cast<Form*>(sub->widget())) {
                found = form;
                ++count;
            }
        EXPECT_EQ(count, 1);
        return found;
    }
    void click(QWidget* form, const QString& button) {
        QPushButton* b = form->findChild<QPushButton*>(button);
        ASSERT_TRUE(b) << button.toStdString();
        b->click();
        QCoreApplication::processEvents();
    }
    void pressF6(QWidget* form) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
        QCoreApplication::sendEvent(form, &press);
    }
    // Types a value into a cell, as the grid's editor hands it over.
    void edit(DataGrid* grid, int row, int column, const QString& text) {
        ASSERT_TRUE(grid->model()->setData(grid->model()->index(row, column), text, Qt::EditRole));
    }
    // The payroll window on the summary fixture for 2025, previewed from line 2,
    // its column 6 mapped to CONS and its log written in `logFolder`.
    services::frmServiziOpt* openPayrollMappedToCons(const QString& logFolder) {
        auto* form = open<services::frmServiziOpt>("zaru\\utilita");
        if (!form) return nullptr;
        form->logFolder = logFolder;
        form->yearField->setText("2025");
        form->fileField->setText(FixturesDir() + "/payroll/riepilogo.csv");
        form->startLineField->setText("2");
        click(form, "Aggiorna anteprima file");
        form->selectColumn(6);
        form->serviceField->setText("cons");
        click(form, "Associa");
        return form;
    }
    QString lastShown() const { return prompter_.shown.isEmpty() ? QString() : prompter_.shown.last(); }
    void press(QWidget* field, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(field, &event);
    }
    void focusIn(QWidget* field) {
        QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(field, &event);
    }
};

// Plays the user in the lookup lists: notes each list's title and columns,
// then chooses the row whose first column is `choose` (nothing when empty).
class ListChooser {
public:
    QStringList titles;
    QStringList columns;
    QString choose;
    ListChooser()
        : runner_([this](QDialog& d) {
              auto* list = dynamic_cast<frmList2*>(&d);
              if (!list) return 0;
              titles << list->windowTitle();
              columns.clear();
              for (int c = 0; c < list->grid()->columnCount(); ++c) columns << list->grid()->columnAt(c).caption;
              if (choose.isEmpty()) return 0;
              for (int r = 0; r < list->grid()->dataRowCount(); ++r)
                  if (list->grid()->cellText(r, 0) == choose) list->grid()->setCurrentCell(r, 0);
              list->accept();
              return list->OKSelected ? 1 : 0;
          }) {}

private:
    ScopedModalRunner runner_;
};

// Answers Yes to the question that starts with `question`, once `meanwhile`
// ran (as another workstation would while the question waits); every other
// box goes to the session's prompter. Installed for the object's lifetime.
class AnswerYesAfter : public Prompter {
public:
    AnswerYesAfter(QString question, std::function<void()> meanwhile)
        : previous_(CurrentPrompter()), question_(std::move(question)), meanwhile_(std::move(meanwhile)) {
        SetPrompter(this);
    }
    ~AnswerYesAfter() override { SetPrompter(&previous_); }
    PromptAnswer ask(const PromptRequest& request) override {
        if (!request.text.startsWith(question_)) return previous_.ask(request);
        meanwhile_();
        return PromptAnswer::Yes;
    }

private:
    Prompter& previous_;
    QString question_;
    std::function<void()> meanwhile_;
};

TEST_P(ServicesImportWindows, PeriodicServicesAreProposedCheckedAndRegistered) {
    auto* form = open<services::frmServiziAuto>("zaru\\serviziauto");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->clientField->text(), "(tutti)");
    EXPECT_EQ(form->yearField->text(), "2026");
    EXPECT_EQ(form->monthList->currentText(), "maggio");
    for (const auto& [year, refused] : {std::pair{"1989", true}, {"2101", true}, {"1990", false}, {"2100", false}}) {
        form->yearField->setText(QString::fromLatin1(year));
        const qsizetype before = prompter_.shown.size();
        click(form, "Visualizza i servizi da generare");
        EXPECT_EQ(prompter_.since(before).contains("Anno non valido!"), refused) << year;
    }
    form->yearField->setText("2026");
    click(form, "Visualizza i servizi da generare");
    ASSERT_EQ(form->grid->dataRowCount(), 1);
    EXPECT_EQ(form->grid->arrayValue(0, 5).toText(), "Consulenza maggio 2026");
    // The amount follows an edited quantity or price; a price that is no number is refused.
    edit(form->grid, 0, 8, "2");
    edit(form->grid, 0, 9, "70,5");
    EXPECT_EQ(form->grid->arrayValue(0, 10), Value(*Money::parse("141")));
    edit(form->grid, 0, 9, "settanta");
    EXPECT_EQ(lastShown(), "E' richiesto un valore numerico.");
    EXPECT_EQ(form->grid->arrayValue(0, 9), Value(*Money::parse("70.5")));

    EXPECT_TRUE(form->popupAction("unselall"));
    click(form, "&Conferma");
    EXPECT_EQ(lastShown(), "E' necessario selezionare almeno un servizio da registrare!");
    EXPECT_TRUE(form->popupAction("selcli"));
    prompter_.answers = {PromptAnswer::Yes};
    click(form, "&Conferma");
    EXPECT_EQ(lastShown(), "E' stato registrato automaticamente 1 servizio.");
    EXPECT_EQ(services("IMP1"), 1);
    EXPECT_EQ(company().query("SELECT Prz FROM Servizi WHERE Codice = 'IMP1'").decimal("Prz"), *Decimal8::parse("70.5"));
    EXPECT_EQ(form->grid->dataRowCount(), 0);  // cleared

    // The same month again proposes nothing; the key brings the same window forward.
    click(form, "Visualizza i servizi da generare");
    EXPECT_EQ(lastShown(), "Nessun servizio deve essere auto-generato per il periodo selezionato.");
    EXPECT_EQ(open<services::frmServiziAuto>("zaru\\serviziauto"), form);
}

TEST_P(ServicesImportWindows, ChannelFilesAreScannedCheckedAndImported) {
    QTemporaryDir folder;
    for (const char* name : {"spesometro.NSP", "bom.NSP"})
        ASSERT_TRUE(QFile::copy(FixturesDir() + "/channel/good/" + name, folder.filePath(name)));
    ASSERT_TRUE(QFile::copy(FixturesDir() + "/channel/bad/troncato.NSP", folder.filePath("troncato.NSP")));
    auto* form = open<services::frmImpEntratel>("zaru\\importentratel");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->serviceFields[0]->text(), "CONS");

    form->folderField->setText(folder.path());
    click(form, "&Verifica");
    EXPECT_EQ(form->grid->dataRowCount(), 0);  // no date: nothing scanned
    form->dateField->setText("31/03/2026");
    form->folderField->setText(folder.filePath("manca"));
    click(form, "&Verifica");
    EXPECT_EQ(lastShown(), "E' necessario specificare una cartella di importazione valida!");
    form->folderField->setText(folder.path());
    click(form, "&Verifica");
    ASSERT_EQ(form->grid->dataRowCount(), 4);
    // bom.NSP: BIANCHI; spesometro.NSP: an unknown code, ROSSI; troncato.NSP refused naming its line.
    EXPECT_EQ(form->grid->arrayValue(0, 8).toText(), "IMP2");
    EXPECT_EQ(form->grid->arrayValue(1, 1).toInt(), 2);
    EXPECT_EQ(form->grid->arrayValue(3, 3).toText(), "Riga 3 non valida: record troncato");
    EXPECT_EQ(form->grid->rowStyle(3), "ko");

    form->grid->setArrayValue(1, 0, Value(true));
    click(form, "&Conferma");
    EXPECT_EQ(lastShown(), "Attenzione: Non è possibile importare la riga 2\nCliente non riconosciuto!");
    form->grid->setArrayValue(1, 0, Value(false));
    edit(form->grid, 2, 6, "0");  // ROSSI without a price
    prompter_.answers = {PromptAnswer::No};
    click(form, "&Conferma");
    EXPECT_TRUE(lastShown().startsWith("Attenzione: ci sono n. 1 servizi con prezzo unitario non definito!"));
    EXPECT_EQ(services("IMP1"), 0);
    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    click(form, "&Conferma");
    EXPECT_EQ(lastShown(), "Sono stati inseriti 2 servizi in 'Gestione servizi'.");
    EXPECT_EQ(services("IMP1"), 1);
    EXPECT_EQ(services("IMP2"), 1);

    // Options page: F6 reaches it, its Conferma saves the codes only.
    pressF6(form);
    EXPECT_EQ(form->pages().shownPage(), 2);
    form->serviceFields[3]->setText("cons");
    click(form, "&Conferma");
    EXPECT_EQ(lastShown(), "Salvataggio effettuato!");
    EXPECT_EQ(company().query("SELECT str1 FROM Tabelle WHERE Cat = 'ENTR' AND Cod = 'LI'").text("str1"), "CONS");
    pressF6(form);
    EXPECT_EQ(form->pages().shownPage(), 1);
    EXPECT_EQ(SessionSetting("ImportEntratel", "path"), folder.path());
}

TEST_P(ServicesImportWindows, PayrollIsCheckedImportedAndItsLogShown) {
    QTemporaryDir logs;
    auto* form = open<services::frmServiziOpt>("zaru\\utilita");
    ASSERT_TRUE(form);
    form->logFolder = logs.path();
    EXPECT_EQ(form->yearField->text(), "2026");  // May: the previous month's year
    for (const auto& [year, refused] : {std::pair{"1989", true}, {"2101", true}}) {
        form->yearField->setText(QString::fromLatin1(year));
        const qsizetype before = prompter_.shown.size();
        click(form, "&Conferma");
        EXPECT_EQ(prompter_.since(before).contains("Anno non valido!"), refused) << year;
    }
    form->yearField->setText("2025");
    form->fileField->setText(FixturesDir() + "/payroll/riepilogo.csv");
    form->startLineField->setText("1");
    click(form, "Aggiorna anteprima file");
    EXPECT_EQ(form->grid->dataRowCount(), 6);
    form->selectColumn(5);
    EXPECT_FALSE(form->serviceField->isEnabled());
    EXPECT_FALSE(form->associateButton->isEnabled());
    form->selectColumn(6);
    ASSERT_TRUE(form->serviceField->isEnabled());
    form->serviceField->setText("cons");
    click(form, "Associa");
    EXPECT_EQ(company().query("SELECT str1 FROM Tabelle WHERE Cat = 'TSVN' AND Cod = 'COL_06'").text("str1"), "CONS");

    // From line 1 the header is a data line: its period blocks the import.
    ModalCloser closer;
    click(form, "&Conferma");
    EXPECT_EQ(services("IMP1"), 0);
    QFile log(QDir(logs.path()).filePath("imp.tesvana.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("   Periodo non riconosciuto (Periodo)\r\n"));
    log.close();

    form->startLineField->setText("2");
    click(form, "Aggiorna anteprima file");
    prompter_.answers = {PromptAnswer::Yes};
    click(form, "&Conferma");
    EXPECT_EQ(services("IMP1"), 3);  // gennaio, febbraio, 13a
    EXPECT_EQ(services("IMP2"), 1);
    EXPECT_EQ(company().query("SELECT Data FROM Servizi WHERE Codice = 'IMP2'").dateTime("Data").date(), QDate(2025, 12, 31));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("CLIENTE IMP1-ROSSI SRL\r\n"));
}

// A quantity whose amount at the price typed is beyond what an amount holds
// is refused with a message, not a crash; the proposal keeps its values.
TEST_P(ServicesImportWindows, APeriodicAmountBeyondTheLimitsIsRefused) {
    auto* form = open<services::frmServiziAuto>("zaru\\serviziauto");
    ASSERT_TRUE(form);
    click(form, "Visualizza i servizi da generare");
    ASSERT_EQ(form->grid->dataRowCount(), 1);
    edit(form->grid, 0, 9, "1000000");
    edit(form->grid, 0, 8, "1000000000");
    EXPECT_EQ(lastShown(), "Valore non valido: importo fuori dai limiti consentiti.");
    EXPECT_EQ(form->grid->arrayValue(0, 8), Value(Decimal8::fromInt(1)));
    EXPECT_EQ(form->grid->arrayValue(0, 10), Value(*Money::parse("1000000")));
    prompter_.answers = {PromptAnswer::Yes};
    click(form, "&Conferma");
    EXPECT_EQ(company().query("SELECT Qta FROM Servizi WHERE Codice = 'IMP1'").decimal("Qta"), Decimal8::fromInt(1));
}

// Another workstation blocks a client while the payroll import waits for its
// confirmation: nothing is recorded, and the log says the import did not run
// instead of counting services.
TEST_P(ServicesImportWindows, APayrollClientBlockedBeforeTheConfirmationIsLoggedNotImported) {
    QTemporaryDir logs;
    auto* form = openPayrollMappedToCons(logs.path());
    ASSERT_TRUE(form);
    ModalCloser closer;
    {
        AnswerYesAfter blocked("Controllo completato con successo!",
                               [this] { company().execute("UPDATE TbClient SET Stato = 1 WHERE cmclcodcli = 'IMP2'"); });
        click(form, "&Conferma");
    }
    EXPECT_EQ(services("IMP1") + services("IMP2"), 0);
    QFile log(QDir(logs.path()).filePath("imp.tesvana.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("*** CLIENTE NON TROVATO in anagrafica (BIANCHI LAURA - P.IVA/CF BNCLRA85M41F205X)\r\n"));
    EXPECT_TRUE(text.contains("Errori rilevati: 1 - importazione non eseguita.\r\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("Servizi importati")) << text.toStdString();
}

// A price changed from a date leaves two recurring rows of one service: the
// month is proposed and charged once, at the price in force; a client whose
// own VAT code bills no VAT gets it on the service, as the register gives it.
TEST_P(ServicesImportWindows, APeriodicServiceIsChargedOnceAtThePriceInForceWithTheClientsVat) {
    company().execute("INSERT INTO Listini (CodLis, CodArt, Prezzo, Qta, Ricorrenza, dt1) VALUES ('C.IMP1', 'CONS', ?, ?, 1, ?)",
                      {Value(Decimal8::fromInt(75)), Value(Decimal8::fromInt(1)), Value(QDate(2026, 4, 1))});
    company().execute("UPDATE TbClient SET cmclcoivdf = 'FORF' WHERE cmclcodcli = 'IMP1'");
    auto* form = open<services::frmServiziAuto>("zaru\\serviziauto");
    ASSERT_TRUE(form);
    click(form, "Visualizza i servizi da generare");
    ASSERT_EQ(form->grid->dataRowCount(), 1);
    EXPECT_EQ(form->grid->arrayValue(0, 9), Value(*Money::parse("75")));
    prompter_.answers = {PromptAnswer::Yes};
    click(form, "&Conferma");
    EXPECT_EQ(lastShown(), "E' stato registrato automaticamente 1 servizio.");
    const db::Recordset s = company().query("SELECT Prz, CodIVA, Aliquota FROM Servizi WHERE Codice = 'IMP1'");
    ASSERT_EQ(s.recordCount(), 1);
    EXPECT_EQ(s.decimal("Prz"), Decimal8::fromInt(75));
    EXPECT_EQ(s.text("CodIVA"), "FORF");
    EXPECT_EQ(s.decimal("Aliquota"), Decimal8());
}

// The recurring rows of a client's service decide which periods are charged:
// each period (the month, or the quarter a quarterly row names) once,
// whichever rows fall due in it, at the price of the latest-dated row in
// force on the period's last day, whatever that row's periodicity. A service
// of the same code typed by hand stops the charge of its own month only. A
// period the window registered is not charged again, nor a period that meets
// it, whatever the rows say once edited; a typed service is no period's
// charge. Each case walks its months in the window, registering what it
// proposes, then edits the rows and walks on.
TEST_P(ServicesImportWindows, EachPeriodIsChargedOnceAtThePriceInForceAtItsEnd) {
    struct ListRow {
        const char* price;
        int ricorrenza;
        QDate dt1, dt2;
    };
    struct Month {
        int month, year;
        const char* proposed;  // "price|description", empty when nothing is proposed
    };
    const struct Case {
        const char* name;
        std::vector<ListRow> rows;
        std::vector<Month> months;
        std::vector<QDate> typed{};  // services of the same code typed by hand
        std::vector<ListRow> edited{};  // the rows the client's list then holds
        std::vector<Month> afterEdit{};
    } cases[] = {
        {"a new price with no periodicity",
         {{"100", 1, {2025, 1, 1}, {}}, {"120", 0, {2026, 1, 1}, {}}},
         {{12, 2025, "100|Consulenza dicembre 2025"},
          {1, 2026, "120|Consulenza gennaio 2026"},
          {2, 2026, "120|Consulenza febbraio 2026"}}},
        {"a discount for six months",
         {{"100", 1, {2025, 1, 1}, {}}, {"80", 1, {2026, 1, 1}, {2026, 6, 30}}},
         {{6, 2026, "80|Consulenza giugno 2026"},
          {7, 2026, "100|Consulenza luglio 2026"},
          {8, 2026, "100|Consulenza agosto 2026"}}},
        {"a quarterly price raised within the quarter",
         {{"300", 3, {2025, 1, 1}, {}}, {"330", 3, {2026, 2, 1}, {}}},
         {{1, 2026, "330|Consulenza 1° trim. 2026"},
          {2, 2026, ""},
          {3, 2026, ""},
          {4, 2026, "330|Consulenza 2° trim. 2026"},
          {5, 2026, ""}}},
        // Due in March, June, September and December.
        {"a quarterly fee beside services typed in its quarters",
         {{"300", 3, {2025, 3, 1}, {}}},
         {{2, 2026, ""}, {3, 2026, "300|Consulenza 1° trim. 2026"}, {6, 2026, ""}, {9, 2026, "300|Consulenza 3° trim. 2026"}},
         {{2026, 2, 10}, {2026, 6, 15}}},
        {"a yearly fee beside an extra job in May",
         {{"1200", 12, {2025, 12, 1}, {}}},
         {{5, 2026, ""}, {12, 2026, "1200|Consulenza anno 2026"}},
         {{2026, 5, 20}}},
        // Registered in January for January-March; the new start falls due in
        // February, May...: February would charge the first quarter again,
        // May charges the second at the new price.
        {"a quarter registered, then its row's start moved into it",
         {{"300", 3, {2026, 1, 1}, {}}},
         {{1, 2026, "300|Consulenza 1° trim. 2026"}},
         {},
         {{"330", 3, {2026, 2, 1}, {}}},
         {{2, 2026, ""}, {3, 2026, ""}, {5, 2026, "330|Consulenza 2° trim. 2026"}}},
        // February and March lie in the quarter registered in January.
        {"a quarter registered, then its row made monthly",
         {{"300", 3, {2026, 1, 1}, {}}},
         {{1, 2026, "300|Consulenza 1° trim. 2026"}},
         {},
         {{"100", 1, {2026, 2, 1}, {}}},
         {{2, 2026, ""}, {3, 2026, ""}, {4, 2026, "100|Consulenza aprile 2026"}}},
        // The typed service stops January; the rows charged the quarter in
        // January, so February proposes nothing until the start moves to it.
        {"a service typed in the quarter's first month",
         {{"300", 3, {2026, 1, 1}, {}}},
         {{1, 2026, ""}, {2, 2026, ""}},
         {{2026, 1, 15}},
         {{"300", 3, {2026, 2, 1}, {}}},
         {{2, 2026, "300|Consulenza 1° trim. 2026"}, {3, 2026, ""}}},
    };
    auto* form = open<services::frmServiziAuto>("zaru\\serviziauto");
    ASSERT_TRUE(form);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        company().execute("DELETE FROM Servizi WHERE Codice = 'IMP1'");
        const auto holdRows = [&](const std::vector<ListRow>& rows) {
            company().execute("DELETE FROM Listini WHERE CodLis = 'C.IMP1'");
            for (const ListRow& r : rows)
                company().execute("INSERT INTO Listini (CodLis, CodArt, Prezzo, Qta, Ricorrenza, dt1, dt2) VALUES "
                                  "('C.IMP1', 'CONS', ?, ?, ?, ?, ?)",
                                  {Value(*Decimal8::parse(r.price)), Value(Decimal8::fromInt(1)), Value(r.ricorrenza),
                                   Value(r.dt1), Value(r.dt2)});
        };
        int charged = int(k.typed.size());
        const auto walk = [&](const std::vector<Month>& months) {
            for (const Month& m : months) {
                form->monthList->setCurrentIndex(m.month - 1);
                form->yearField->setText(QString::number(m.year));
                click(form, "Visualizza i servizi da generare");
                QStringList proposed;
                for (int r = 0; r < form->grid->dataRowCount(); ++r)
                    proposed << form->grid->arrayValue(r, 9).toText() + "|" + form->grid->arrayValue(r, 5).toText();
                EXPECT_EQ(proposed.join(", "), QString::fromUtf8(m.proposed)) << m.month << "/" << m.year;
                if (proposed.isEmpty()) continue;
                prompter_.answers = {PromptAnswer::Yes};
                click(form, "&Conferma");
                charged += int(proposed.size());
            }
        };
        holdRows(k.rows);
        for (const QDate& day : k.typed)
            company().execute("INSERT INTO Servizi (Tipo, Codice, Data, CodArt, Des, Qta, Prz, Stato) VALUES "
                              "('C', 'IMP1', ?, 'CONS', 'Consulenza straordinaria', 1, 80, 0)",
                              {Value(day)});
        walk(k.months);
        if (!k.edited.empty()) {
            holdRows(k.edited);
            walk(k.afterEdit);
        }
        EXPECT_EQ(services("IMP1"), charged);
    }
}

TEST_P(ServicesImportWindows, AChannelServiceTakesTheClientsVatWhereItBillsNone) {
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(FixturesDir() + "/channel/good/spesometro.NSP", folder.filePath("spesometro.NSP")));
    ASSERT_TRUE(QFile::copy(FixturesDir() + "/channel/good/bom.NSP", folder.filePath("bom.NSP")));
    company().execute("UPDATE TbClient SET cmclcoivdf = 'FORF' WHERE cmclcodcli = 'IMP1'");
    auto* form = open<services::frmImpEntratel>("zaru\\importentratel");
    ASSERT_TRUE(form);
    form->folderField->setText(folder.path());
    form->dateField->setText("31/03/2026");
    click(form, "&Verifica");
    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    click(form, "&Conferma");
    EXPECT_EQ(lastShown(), "Sono stati inseriti 2 servizi in 'Gestione servizi'.");
    const db::Recordset s = company().query(
        "SELECT Codice, CodIVA, Aliquota FROM Servizi WHERE Codice IN ('IMP1', 'IMP2') ORDER BY Codice");
    ASSERT_EQ(s.recordCount(), 2);
    const QString vat = QStringLiteral("%1 %2 %3").arg(s.text("Codice"), s.text("CodIVA"), s.decimal("Aliquota").toItalian(0, false));
    EXPECT_EQ(vat, "IMP1 FORF 0");
}

// A client merged into another stays cancelled (state -2) with its VAT number:
// the payroll bills the active one; a number two active clients hold is listed
// in the log and blocks the import.
TEST_P(ServicesImportWindows, ThePayrollMatchesOnlyActiveClientsAndListsASharedNumber) {
    company().execute("INSERT INTO TbClient (cmclcodcli, Stato, cmclragsoc, cmclpiva) VALUES "
                      "('IMP0', -2, 'ROSSI SRL (unito)', '01234567890'), ('IMP3', 0, 'ROSSI DUE SRL', '01234567890')");
    QTemporaryDir logs;
    auto* form = openPayrollMappedToCons(logs.path());
    ASSERT_TRUE(form);

    ModalCloser closer;
    click(form, "&Conferma");
    QFile log(QDir(logs.path()).filePath("imp.tesvana.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("*** CLIENTE NON UNIVOCO in anagrafica (ROSSI SRL - P.IVA/CF 01234567890): "
                                       "clienti attivi IMP1-ROSSI SRL, IMP3-ROSSI DUE SRL\r\n"));
    log.close();
    EXPECT_EQ(services("IMP1") + services("IMP3") + services("IMP2"), 0);

    company().execute("UPDATE TbClient SET Stato = -2 WHERE cmclcodcli = 'IMP3'");
    prompter_.answers = {PromptAnswer::Yes};
    click(form, "&Conferma");
    EXPECT_EQ(services("IMP1"), 3);
    EXPECT_EQ(services("IMP0") + services("IMP3"), 0);
}

// The payroll takes the clients the registry counts as active: an insolvent
// client (-3) and one stored with no state are billed like an active one.
TEST_P(ServicesImportWindows, ThePayrollBillsInsolventAndStatelessClients) {
    company().execute("UPDATE TbClient SET Stato = -3 WHERE cmclcodcli = 'IMP1'");
    company().execute("UPDATE TbClient SET Stato = NULL WHERE cmclcodcli = 'IMP2'");
    QTemporaryDir logs;
    auto* form = openPayrollMappedToCons(logs.path());
    ASSERT_TRUE(form);
    ModalCloser closer;
    prompter_.answers = {PromptAnswer::Yes};
    click(form, "&Conferma");
    EXPECT_EQ(services("IMP1"), 3);
    EXPECT_EQ(services("IMP2"), 1);
}

// A client cancelled by another workstation while the channel import waits
// for its confirmation gets nothing; the others are imported and the message
// says why the rest was not.
TEST_P(ServicesImportWindows, AChannelClientCancelledBeforeTheConfirmationGetsNothing) {
    QTemporaryDir folder;
    for (const char* name : {"spesometro.NSP", "bom.NSP"})
        ASSERT_TRUE(QFile::copy(FixturesDir() + "/channel/good/" + name, folder.filePath(name)));
    auto* form = open<services::frmImpEntratel>("zaru\\importentratel");
    ASSERT_TRUE(form);
    form->dateField->setText("31/03/2026");
    form->folderField->setText(folder.path());
    click(form, "&Verifica");
    ASSERT_EQ(form->grid->arrayValue(0, 8).toText(), "IMP2");
    {
        AnswerYesAfter cancelled("Procedere con l'importazione", [this] {
            company().execute("UPDATE TbClient SET Stato = -2 WHERE cmclcodcli = 'IMP2'");
        });
        click(form, "&Conferma");
    }
    EXPECT_EQ(lastShown(), "Sono stati inseriti 1 servizi in 'Gestione servizi'.\n1 servizi non sono stati inseriti: "
                           "il cliente non risulta più attivo in anagrafica.");
    EXPECT_EQ(services("IMP1"), 1);
    EXPECT_EQ(services("IMP2"), 0);
}

// "Seleziona tutti i servizi per il cliente" takes the client of the current
// row as shown, under a filter too.
TEST_P(ServicesImportWindows, ThePopupsClientIsTheOneOfTheRowShown) {
    company().execute("INSERT INTO Listini (CodLis, CodArt, Prezzo, Qta, Ricorrenza, dt1) VALUES ('C.IMP2', 'CONS', ?, ?, 1, ?)",
                      {Value(Decimal8::fromInt(40)), Value(Decimal8::fromInt(1)), Value(QDate(2026, 1, 1))});
    auto* form = open<services::frmServiziAuto>("zaru\\serviziauto");
    ASSERT_TRUE(form);
    click(form, "Visualizza i servizi da generare");
    DataGrid& grid = *form->grid;
    ASSERT_EQ(grid.dataRowCount(), 2);
    ASSERT_EQ(grid.arrayValue(0, 1).toText(), "IMP1");
    EXPECT_TRUE(form->popupAction("unselall"));
    GridFilter onlyImp2;
    onlyImp2.columnKey = QStringLiteral("codanag");
    onlyImp2.first = Value(QStringLiteral("IMP2"));
    grid.addFilter(onlyImp2);
    grid.applyFilters();
    ASSERT_EQ(grid.displayRowCount(), 1);
    grid.setCurrentCell(0, 1);
    EXPECT_TRUE(form->popupAction("selcli"));
    EXPECT_FALSE(grid.arrayValue(0, 0).toBool());
    EXPECT_TRUE(grid.arrayValue(1, 0).toBool());

    // A filter that shows no row leaves no client: ticks stay as they are.
    GridFilter none = onlyImp2;
    none.first = Value(QStringLiteral("NESSUNO"));
    grid.clearFilters();
    grid.addFilter(none);
    grid.applyFilters();
    ASSERT_EQ(grid.displayRowCount(), 0);
    for (const char* key : {"selcli", "unselcli"}) {
        form->popupAction(QString::fromLatin1(key));
        EXPECT_FALSE(grid.arrayValue(0, 0).toBool()) << key;
        EXPECT_TRUE(grid.arrayValue(1, 0).toBool()) << key;
    }
}

// The list key on the client field (or its pick button) lists the clients; the
// choice lands in this window even when another open window names a field alike.
TEST_P(ServicesImportWindows, TheListKeyAndTheHintsOfThePeriodicServicesWindow) {
    auto* other = open<services::frmServiziOpt>("zaru\\utilita");
    ASSERT_TRUE(other);
    auto* form = open<services::frmServiziAuto>("zaru\\serviziauto");
    ASSERT_TRUE(form);
    ListChooser lists;
    lists.choose = "IMP1";
    press(form->clientField, Qt::Key_F8);
    EXPECT_EQ(lists.titles, QStringList{"Clienti"});
    EXPECT_EQ(form->clientField->text(), "IMP1");
    EXPECT_EQ(form->clientName->text(), "ROSSI SRL");
    EXPECT_TRUE(other->serviceField->text().isEmpty());
    EXPECT_NE(form->focusWidget(), form->clientField) << "a choice moves on as Tab does";

    lists.choose = "IMP2";
    click(form, "cmdPick");
    EXPECT_EQ(lists.titles.size(), 2);
    EXPECT_EQ(form->clientName->text(), "BIANCHI LAURA");
    lists.choose.clear();  // cancelled: the field keeps its client
    press(form->clientField, Qt::Key_F8);
    EXPECT_EQ(form->clientField->text(), "IMP2");

    // Each field's tooltip is the task panel's hint while it has the focus; closing clears it.
    focusIn(form->yearField);
    EXPECT_EQ(window_.taskPanel()->hint(), "Specificare l'anno di generazione servizi");
    focusIn(form->monthList);
    EXPECT_EQ(window_.taskPanel()->hint(), "Selezionare il mese di generazione servizi");
    focusIn(form->clientField);
    EXPECT_EQ(window_.taskPanel()->hint(),
              "Selezionare il cliente da elaborare o lasciare vuoto per elaborare tutti i clienti");
    focusIn(form->findChild<QPushButton*>("Visualizza i servizi da generare"));
    EXPECT_EQ(window_.taskPanel()->hint(),
              "Premere qui per visualizzare i servizi periodici che possono essere generati");
    form->parentWidget()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(window_.taskPanel()->hint(), "Scegli cosa fare...");
}

// The competence date takes the date shorthands; the service fields list the
// catalogue with kind and price, and the chosen service is described.
TEST_P(ServicesImportWindows, TheChannelWindowsDateShorthandsAndServiceLists) {
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(FixturesDir() + "/channel/good/bom.NSP", folder.filePath("bom.NSP")));
    auto* form = open<services::frmImpEntratel>("zaru\\importentratel");
    ASSERT_TRUE(form);
    form->folderField->setText(folder.path());
    for (const auto& [typed, shown] : {std::pair{"3103", "31/03/2026"}, {"310325", "31/03/2025"},
                                       {"1/2/2024", "01/02/2024"}, {"28022026", "28/02/2026"}}) {
        form->dateField->setText(QString::fromLatin1(typed));
        click(form, "&Verifica");
        EXPECT_EQ(form->dateField->text(), QString::fromLatin1(shown)) << typed;
        ASSERT_EQ(form->grid->dataRowCount(), 1) << typed;
        EXPECT_EQ(form->grid->arrayValue(0, 11).toDateTime().date(), QDate::fromString(QString::fromLatin1(shown), "dd/MM/yyyy"));
    }
    form->dateField->setText("3102");  // no 31 February: refused, nothing carried into March
    const qsizetype before = prompter_.shown.size();
    click(form, "&Verifica");
    EXPECT_EQ(prompter_.since(before), QStringList{"Data competenza: data non valida!"});

    ListChooser lists;
    lists.choose = "CONS";
    pressF6(form);
    form->serviceFields[2]->clear();
    press(form->serviceFields[2], Qt::Key_F8);
    EXPECT_EQ(lists.titles, QStringList{"Servizi"});
    EXPECT_EQ(lists.columns.join(',').toLower(), "codice,descrizione,tipo,prezzo");
    EXPECT_EQ(form->serviceFields[2]->text(), "CONS");
    EXPECT_EQ(form->serviceNames[2]->text(), "Consulenza");
    EXPECT_EQ(form->serviceFields[1]->objectName(), "txt(3)");
}

// The payroll preview: the first four columns on grey, a mapped column's
// heading in bold; the service field lists the catalogue only where it can map.
TEST_P(ServicesImportWindows, ThePayrollPreviewMarksItsColumnsAndListsServices) {
    auto* form = open<services::frmServiziOpt>("zaru\\utilita");
    ASSERT_TRUE(form);
    company().execute("DELETE FROM Tabelle WHERE Cat = 'TSVN'");
    form->fileField->setText(FixturesDir() + "/payroll/riepilogo.csv");
    click(form, "Aggiorna anteprima file");
    ASSERT_EQ(form->grid->columnCount(), 8);
    QAbstractItemModel& model = *form->grid->model();
    const auto background = [&](int column) { return model.index(0, column).data(Qt::BackgroundRole).value<QColor>(); };
    const auto bold = [&](int column) {
        return model.headerData(column, Qt::Horizontal, Qt::FontRole).value<QFont>().bold();
    };
    for (int column = 0; column < 4; ++column) EXPECT_EQ(background(column), QColor(Qt::lightGray)) << column;
    EXPECT_NE(background(4), QColor(Qt::lightGray));
    EXPECT_NE(background(5), QColor(Qt::lightGray));
    for (int column = 0; column < 8; ++column) EXPECT_FALSE(bold(column)) << column;

    ListChooser lists;
    lists.choose = "CONS";
    form->selectColumn(5);
    press(form->serviceField, Qt::Key_F8);
    EXPECT_TRUE(lists.titles.isEmpty()) << "columns 1 to 5 cannot be mapped";
    form->selectColumn(7);
    press(form->serviceField, Qt::Key_F8);
    EXPECT_EQ(lists.titles, QStringList{"Servizi"});
    EXPECT_EQ(form->serviceField->text(), "CONS");
    EXPECT_EQ(form->findChild<QLabel*>("pnl(0)")->text(), "Consulenza");
    click(form, "Associa");
    EXPECT_TRUE(bold(6));
    EXPECT_FALSE(bold(5));
    EXPECT_EQ(model.headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), "Assunzioni");
    // The mapping comes back, bold, with the next preview.
    click(form, "Aggiorna anteprima file");
    EXPECT_TRUE(bold(6));
    EXPECT_EQ(model.headerData(6, Qt::Horizontal, Qt::DisplayRole).toString(), "Assunzioni");
}

// On a 1366x768 screen each window fits the window area with its buttons in view.
TEST_P(ServicesImportWindows, EachWindowFitsTheScreen) {
    window_.show();
    window_.setGeometry(QRect(0, 0, 1366, 768));
    QCoreApplication::processEvents();
    const QSize area = window_.mdiArea()->viewport()->size();
    const QList<QWidget*> forms = {open<services::frmServiziAuto>("zaru\\serviziauto"),
                                   open<services::frmImpEntratel>("zaru\\importentratel"),
                                   open<services::frmServiziOpt>("zaru\\utilita")};
    for (QWidget* form : forms) {
        ASSERT_TRUE(form);
        const QSize needed = form->minimumSizeHint();
        EXPECT_LE(needed.width(), area.width()) << form->objectName().toStdString();
        EXPECT_LE(needed.height(), area.height()) << form->objectName().toStdString();
        QPushButton* exit = form->findChild<QPushButton*>("&Esci");
        ASSERT_TRUE(exit);
        const QPoint corner = exit->mapTo(window_.mdiArea()->viewport(), QPoint(exit->width(), exit->height()));
        EXPECT_LE(corner.y(), area.height()) << form->objectName().toStdString();
        EXPECT_LE(corner.x(), area.width()) << form->objectName().toStdString();
    }
}

VELMARP_ON_BOTH_ENGINES(ServicesImportWindows);

}  // namespace
}  // namespace velmarp::test
