// The company and fiscal-year windows fill themselves from the logic.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "CompaniesTestSupport.h"
#include "support/DbTestSupport.h"
#include "support/EventWait.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"
#include "app/cApplication.h"
#include "company/EInvoiceCounter.h"
#include "companies/CompanyPaths.h"
#include "companies/CompanyRegistry.h"
#include "companies/frmNewAzi.h"
#include "core/LocalDateTime.h"
#include "db/LookupConnection.h"
#include "session/DatabaseLocation.h"
#include "years/FrmCambioEsercizio.h"
#include "years/FrmNuovoEsercizio.h"

using namespace velmarp;

namespace {

// The company windows of an installation on one engine, the demonstration company open.
class CompanyWindowsSession : public ::testing::Test {
protected:
    virtual db::Engine engine() const { return db::Engine::SQLite; }
    void SetUp() override {
        SetClock(&clock_);
        inst_ = std::make_unique<test::Installation>(engine());
        session_.IDAzienda = "DEMO";
        session_.UserName = "Administrator";
        app_ = std::make_unique<cApplication>(session_, inst_->folder(), [] { return QString(); });
        app_->DbBase = inst_->baseLocation();
        app_->cnnb = db::OpenConnection(LocationSettings(inst_->baseLocation()));
        app_->DBAzienda = inst_->companyLocation("DEMO");
        app_->cnn = inst_->openCompany("DEMO");
        test::ScriptedPrompter prompter;
        app_->CaricaContesto();
        db::SetLookupConnection(app_->cnn.get());
    }
    void TearDown() override {
        db::SetLookupConnection(nullptr);
        app_.reset();
        inst_.reset();
        SetClock(nullptr);
    }

    FixedClock clock_{LocalDateTime(QDate(2026, 3, 15), QTime(9, 30))};
    std::unique_ptr<test::Installation> inst_;
    AppSession session_;
    std::unique_ptr<cApplication> app_;
};

class CompanyWindowsTest : public CompanyWindowsSession {};

TEST_F(CompanyWindowsTest, NewCompanyWindowProposesTheDemoSourceAndTheCurrentYear) {
    frmNewAzi window(*app_, 0);
    const CompanyForm f = window.form();
    EXPECT_EQ(f.source, "DEMO");
    EXPECT_EQ(f.year, 2026);
    EXPECT_EQ(f.start, QDate(2026, 1, 1));
    EXPECT_EQ(f.end, QDate(2026, 12, 31));
    EXPECT_TRUE(f.carryCatalogue);
    EXPECT_FALSE(f.fullCopy);
    EXPECT_EQ(f.archive, inst_->folder() + "/");

    // The first and last day take a date as any date field does.
    QLineEdit* from = nullptr;
    QLineEdit* to = nullptr;
    for (QLineEdit* e : window.findChildren<QLineEdit*>()) {
        if (e->text() == "01/01/2026") from = e;
        if (e->text() == "31/12/2026") to = e;
    }
    ASSERT_TRUE(from && to);
    from->setText("0201");
    to->setText("30/6/26");
    EXPECT_EQ(window.form().start, QDate(2026, 1, 2));
    EXPECT_EQ(window.form().end, QDate(2026, 6, 30));
    from->setText("abc");
    EXPECT_FALSE(window.form().start.isValid());
    from->setText("01/01/2026");
    to->setText("31/12/2026");

    // A new company gets its own reports folder, never the source company's.
    EXPECT_TRUE(f.reports.isEmpty());
    window.findChildren<QLineEdit*>().first()->setText("nuova");
    EXPECT_EQ(window.form().reports, inst_->reportsFolder() + "/NUOVA/");

    frmNewAzi settings(*app_, 1, "DEMO_P");
    EXPECT_EQ(settings.form().code, "DEMO_P");
    EXPECT_TRUE(settings.findChildren<QLineEdit*>().first()->isReadOnly());  // not the open company
}

// On a real X display (run under Xvfb, on both engines): Enter in the
// new-company window moves from field to field as in every data window, never
// pressing "OK"; the year it leaves brings its own first and last day, and the
// company created by a click on "OK" has its fiscal year running over them.
class NewCompanyOnScreen : public CompanyWindowsSession, public ::testing::WithParamInterface<db::Engine> {
protected:
    db::Engine engine() const override { return GetParam(); }
};

TEST_P(NewCompanyOnScreen, EnterMovesOnAndTheCompanyTakesTheDatesOfItsYear) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    test::ScriptedPrompter prompter;  // a box that should not come fails the test, not the run
    frmNewAzi window(*app_, 0);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::WaitUntil([&] { return QApplication::activeWindow() == &window; }));
    const QList<QLineEdit*> fields = window.findChildren<QLineEdit*>();
    ASSERT_GE(fields.size(), 6);
    QLineEdit* code = fields[0];
    QLineEdit* name = fields[1];
    QLineEdit* year = fields[2];
    QLineEdit* from = fields[3];
    QLineEdit* to = fields[4];
    ASSERT_EQ(year->text(), QStringLiteral("2026"));
    test::ClickAt(code);
    const struct {
        QLineEdit* field;
        const char* typed;
        QLineEdit* next;
    } steps[] = {{code, "NUOVA", name}, {name, "Nuova Srl", year}, {year, "2027", from}};
    for (const auto& s : steps) {
        ASSERT_EQ(QApplication::focusWidget(), s.field) << s.typed;
        QTest::keyClick(s.field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(s.field, QString::fromUtf8(s.typed));
        QTest::keyClick(s.field, Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_TRUE(window.isVisible()) << s.typed;
        EXPECT_EQ(QApplication::focusWidget(), s.next) << s.typed;
    }
    EXPECT_EQ(window.result(), 0);
    EXPECT_TRUE(prompter.asked().empty());
    EXPECT_EQ(from->text(), QStringLiteral("01/01/2027"));
    EXPECT_EQ(to->text(), QStringLiteral("31/12/2027"));
    EXPECT_FALSE(FindCompany(*app_->cnnb, "NUOVA")) << "nothing is created before OK";

    // A file installation proposes the source's folder; a server installation asks none.
    QLineEdit* archive = fields[5];
    EXPECT_EQ(archive->isEnabled(), GetParam() == db::Engine::SQLite);
    EXPECT_EQ(archive->text().isEmpty(), GetParam() == db::Engine::PostgreSQL);
    QPushButton* ok = nullptr;
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == QLatin1String("OK")) ok = b;
    ASSERT_NE(ok, nullptr);
    test::ClickAt(ok);
    ASSERT_TRUE(test::WaitUntil([&] { return window.result() == QDialog::Accepted; }))
        << (prompter.asked().empty() ? std::string() : prompter.asked().back().text.toStdString());
    ASSERT_TRUE(FindCompany(*app_->cnnb, "NUOVA"));
    const auto created = inst_->openCompany("NUOVA");
    db::Recordset years = created->query("SELECT esczanno, esczdatini, esczdatfin FROM TbEsercizi ORDER BY escznum");
    ASSERT_EQ(years.recordCount(), 1);
    EXPECT_EQ(years.integer("esczanno"), 2027);
    EXPECT_EQ(years.dateTime("esczdatini").date(), QDate(2027, 1, 1));
    EXPECT_EQ(years.dateTime("esczdatfin").date(), QDate(2027, 12, 31));
}

VELMARP_ON_BOTH_ENGINES(NewCompanyOnScreen);

// "Nuova azienda" from the demonstration company, confirmed with OK: the new
// company's row keeps none of the demonstration's identity (VAT number, tax
// code, e-mail, REA and register data), owner, capital or bank account, its
// send log starts empty and its e-invoices go to folders of its own code. A
// server installation asks no folder for the new database.
class NewCompanyFromDemo : public CompanyWindowsSession, public ::testing::WithParamInterface<db::Engine> {
protected:
    db::Engine engine() const override { return GetParam(); }
    // "NUOVA", "Nuova Srl" made from the open company through the new-company window and its "OK";
    // `look` sees the window's fields before the OK.
    void createNuova(const std::function<void(const QList<QLineEdit*>&)>& look = {}) {
        test::ScriptedPrompter prompter;
        frmNewAzi window(*app_, 0);
        const QList<QLineEdit*> fields = window.findChildren<QLineEdit*>();
        ASSERT_GE(fields.size(), 6);
        fields[0]->setText("NUOVA");
        fields[1]->setText("Nuova Srl");
        if (look) look(fields);
        for (QPushButton* b : window.findChildren<QPushButton*>())
            if (b->text() == QLatin1String("OK")) b->click();
        ASSERT_EQ(window.result(), QDialog::Accepted)
            << (prompter.asked().empty() ? std::string() : prompter.asked().back().text.toStdString());
    }
};

TEST_P(NewCompanyFromDemo, StartsWithItsOwnIdentityAnEmptySendLogAndItsOwnEinvoiceFolders) {
    const db::Dialect& d = app_->cnn->dialect();
    const Value registered(LocalDateTime(QDate(2010, 5, 4)));
    const std::vector<std::pair<QString, Value>> identity = {
        {"DtPartita IVA", Value("07654321012")},
        {"DtCodice Fiscale", Value("07654321012")},
        {"DtE-mail", Value("info@studiodemo.it")},
        {"DtNumero Iscrizione Rea", Value("123456")},
        {"PrvREA", Value("RM")},
        {"DtData Iscrizione Rea", registered},
        {"DtNumero Iscrizione Registro Imprese", Value("RM-2010-1")},
        {"DtData Iscrizione Registro Imprese", registered},
        {"PrvRegImprese", Value("RM")},
        {"DtNumero Iscrizione Rec", Value("R1")},
        {"DtData Iscrizione Rec", registered},
        {"Titolare", Value("Rossi")},
        {"TitolareNome", Value("Mario")},
        {"TitolareCF", Value("RSSMRA70A01H501S")},
        {"TitolareSesso", Value("M")},
        {"DataNascita", Value(LocalDateTime(QDate(1970, 1, 1)))},
        {"LuogoNascita", Value("Roma")},
        {"ProvNascita", Value("RM")},
        {"CodBanca", Value("STUDIO01")},
        {"IBAN", Value("IT60")},
        {"CIN", Value("X")},
        {"ContoCorrente", Value("000000123456")},
        {"CapSociale", Value(Money::fromInt(10000))},
        {"SocioUnico", Value(true)},
        {"InLiquidazione", Value(true)}};
    QStringList sets;
    std::vector<Value> values;
    for (const auto& [column, value] : identity) {
        sets << d.identifier(column) + " = ?";
        values.push_back(value);
    }
    app_->cnn->execute("UPDATE Ditta SET " + sets.join(", "), values);
    // The demonstration's document was e-mailed to its client.
    app_->cnn->execute("INSERT INTO Doc_MailLOG (IDRec, Tipo, Codice, InviatoDa, InviatoA, InviatoIl) "
                       "SELECT ID, 'MAIL', '1', 'info@studiodemo.it', 'cliente@example.it', ? FROM MovMagTestata "
                       "WHERE Esercizio = 1 AND Numero = 1",
                       {registered});

    ASSERT_NO_FATAL_FAILURE(createNuova([&](const QList<QLineEdit*>& fields) {
        QLineEdit* archive = fields[5];
        const bool server = GetParam() == db::Engine::PostgreSQL;
        EXPECT_EQ(archive->isEnabled(), !server);
        EXPECT_EQ(archive->text().isEmpty(), server);
    }));

    const auto created = inst_->openCompany("NUOVA");
    QStringList read{d.identifier("DtCodice_Ditta"), d.identifier("DtDenominazione")};
    for (const auto& [column, value] : identity) read << d.identifier(column);
    db::Recordset row = created->query("SELECT " + read.join(", ") + " FROM Ditta");
    ASSERT_EQ(row.recordCount(), 1);
    EXPECT_EQ(row.value(0).toText(), "NUOVA");
    EXPECT_EQ(row.value(1).toText(), "Nuova Srl");
    for (size_t i = 0; i < identity.size(); ++i) {
        const Value v = row.value(int(i) + 2);
        const bool blank = v.isNull() || v.toText().isEmpty() ||
                           (identity[i].second.kind() == Value::Kind::Bool && !v.toBool()) ||
                           (identity[i].second.kind() == Value::Kind::Money && v.toMoney().isZero());
        EXPECT_TRUE(blank) << identity[i].first.toStdString() << ": " << v.toText().toStdString();
    }
    EXPECT_EQ(test::CountRows(*created, "Doc_MailLOG"), 0);
    QStringList folders;
    created->forEachRow("SELECT Parametro, Tipo, Valore FROM AziendaCFG ORDER BY Parametro", {},
                        [&](const db::RowView& r) {
                            folders << r.value(0).toText() + "|" + r.value(1).toText() + "|" + r.value(2).toText();
                            return true;
                        });
    EXPECT_EQ(folders, (QStringList{"FTELFolderIN|FTEL|FatturaPA/NUOVA/Ricevute",
                                    "FTELFolderOUT|FTEL|FatturaPA/NUOVA/Inviate",
                                    "FTELFolderOUTTmp|FTEL|FatturaPA/NUOVA/DaInviare",
                                    "FTELFolderRIC|FTEL|FatturaPA/NUOVA/Notifiche"}));
}

// A new company made from the demonstration company without "copia completa"
// names its first e-invoice file after the source's last one: files named
// again from 1 under a VAT number typed again would be discarded as sent.
TEST_P(NewCompanyFromDemo, CarriesTheSourcesEinvoiceFileCounterOn) {
    StoreEInvoiceCounter(*app_->cnn, 0x2A);
    ASSERT_NO_FATAL_FAILURE(createNuova());
    EXPECT_EQ(PeekEInvoiceCounter(*inst_->openCompany("NUOVA")), 0x2A);
}

VELMARP_ON_BOTH_ENGINES(NewCompanyFromDemo);

// The properties of the open company checked against an archive the program
// cannot reach (a server whose password it was never given): the check's
// failure is shown under the window's title, the window stays open and the
// registration keeps its archive.
TEST_F(CompanyWindowsTest, PropertiesNamingAnUnreachableServerArchiveAreRefusedWithAMessage) {
    frmNewAzi window(*app_, 1, "DEMO");
    QLineEdit* archive = nullptr;
    for (QLineEdit* e : window.findChildren<QLineEdit*>())
        if (e->text() == inst_->companyLocation("DEMO")) archive = e;
    ASSERT_NE(archive, nullptr);
    archive->setText("postgresql://velmarp@127.0.0.1:1/altra_demo");
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == QLatin1String("OK")) b->click();
    EXPECT_NE(window.result(), QDialog::Accepted);
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, "Salvataggio impostazioni azienda");
    EXPECT_TRUE(prompter.asked()[0].text.endsWith("Il percorso specificato per l'archivio non è valido!"))
        << prompter.asked()[0].text.toStdString();
    EXPECT_TRUE(SameLocation(FindCompany(*app_->cnnb, "DEMO")->archive, inst_->companyLocation("DEMO")));
}

// A new company copies only a company its creator may open.
TEST_F(CompanyWindowsTest, NewCompanySourcesAreTheCompaniesTheUserIsEnabledFor) {
    app_->cnnb->execute("INSERT INTO Accounts (Codice, Nominativo, Profilo, Pwd, Stato) "
                        "VALUES ('tirocinio', 'Tirocinio', 'Tirocinio', '', 0)");
    app_->cnnb->execute("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2, Denominazione_UT2) "
                        "VALUES ('tirocinio', 'DEMO_P', 'Demo')");
    session_.UserName = "tirocinio";
    frmNewAzi window(*app_, 0);
    QComboBox* sources = window.findChild<QComboBox*>();
    ASSERT_NE(sources, nullptr);
    QStringList listed;
    for (int i = 0; i < sources->count(); ++i) listed << sources->itemText(i);
    EXPECT_EQ(listed, QStringList{"DEMO_P"});
    EXPECT_EQ(window.form().source, "DEMO_P");
}

TEST(NewCompanyReportsFolder, BesideTheSourceCompanysFolder) {
    const struct {
        const char* source;
        const char* sourceCode;
        const char* code;
        const char* folder;
    } cases[] = {
        {"/s/Reports/DEMO/", "DEMO", "NUOVA", "/s/Reports/NUOVA/"},
        {"/s/Reports/demo", "DEMO", "NUOVA", "/s/Reports/NUOVA/"},
        {"/s/Reports/", "DEMO", "NUOVA", "/s/Reports/NUOVA/"},
        {"/s/Reports/DEMO/", "DEMO", "", ""},
        {"", "DEMO", "NUOVA", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewCompanyReportsFolder(c.source, c.sourceCode, c.code), c.folder) << c.source << " " << c.code;
}

TEST_F(CompanyWindowsTest, YearWindowsListTheYears) {
    FrmNuovoEsercizio open(*app_);
    const auto fields = open.findChildren<QLineEdit*>();
    ASSERT_GE(fields.size(), 5);
    EXPECT_EQ(fields[0]->text(), "3");  // above years 1 and 2
    EXPECT_EQ(fields[2]->text(), "01/01/2028");
    FrmCambioEsercizio change(*app_);
    EXPECT_EQ(change.findChild<QTableWidget*>()->rowCount(), 2);
}

// A year opened is confirmed with a message and the window goes; its list of
// years shows every date without scrolling sideways.
TEST_F(CompanyWindowsTest, NewYearIsConfirmedAndTheWindowCloses) {
    QPointer<FrmNuovoEsercizio> open = new FrmNuovoEsercizio(*app_);
    open->show();
    QApplication::processEvents();
    EXPECT_EQ(open->findChild<QTableWidget*>()->horizontalScrollBar()->maximum(), 0);
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    for (QPushButton* b : open->findChildren<QPushButton*>())
        if (b->text() == "&Conferma") b->click();
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked().back().text, "Esercizio n. 3 aperto dal 01/01/2028 al 31/12/2028.");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull());
    EXPECT_EQ(app_->context().Esercizio, 3);
}

}  // namespace
