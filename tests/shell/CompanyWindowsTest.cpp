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
#include <gtest/gtest.h>

#include "CompaniesTestSupport.h"
#include "support/EventWait.h"
#include "support/ScriptedPrompter.h"
#include "support/UserInput.h"
#include "app/cApplication.h"
#include "companies/CompanyPaths.h"
#include "companies/frmNewAzi.h"
#include "core/LocalDateTime.h"
#include "db/LookupConnection.h"
#include "session/DatabaseLocation.h"
#include "years/FrmCambioEsercizio.h"
#include "years/FrmNuovoEsercizio.h"

using namespace velmarp;

namespace {

class CompanyWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetClock(&clock_);
        session_.IDAzienda = "DEMO";
        session_.UserName = "Administrator";
        app_ = std::make_unique<cApplication>(session_, inst_.folder(), [] { return QString(); });
        app_->DbBase = inst_.baseLocation();
        app_->cnnb = db::OpenConnection(LocationSettings(inst_.baseLocation()));
        app_->DBAzienda = inst_.companyLocation("DEMO");
        app_->cnn = inst_.openCompany("DEMO");
        test::ScriptedPrompter prompter;
        app_->CaricaContesto();
        db::SetLookupConnection(app_->cnn.get());
    }
    void TearDown() override {
        db::SetLookupConnection(nullptr);
        SetClock(nullptr);
    }

    FixedClock clock_{LocalDateTime(QDate(2026, 3, 15), QTime(9, 30))};
    test::Installation inst_{db::Engine::SQLite};
    AppSession session_;
    std::unique_ptr<cApplication> app_;
};

TEST_F(CompanyWindowsTest, NewCompanyWindowProposesTheDemoSourceAndTheCurrentYear) {
    frmNewAzi window(*app_, 0);
    const CompanyForm f = window.form();
    EXPECT_EQ(f.source, "DEMO");
    EXPECT_EQ(f.year, 2026);
    EXPECT_EQ(f.start, QDate(2026, 1, 1));
    EXPECT_EQ(f.end, QDate(2026, 12, 31));
    EXPECT_TRUE(f.carryCatalogue);
    EXPECT_FALSE(f.fullCopy);
    EXPECT_EQ(f.archive, inst_.folder() + "/");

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
    EXPECT_EQ(window.form().reports, inst_.reportsFolder() + "/NUOVA/");

    frmNewAzi settings(*app_, 1, "DEMO_P");
    EXPECT_EQ(settings.form().code, "DEMO_P");
    EXPECT_TRUE(settings.findChildren<QLineEdit*>().first()->isReadOnly());  // not the open company
}

// On a real X display (run under Xvfb with the log-on window's case): Enter
// in the new-company window moves from field to field as in every data
// window, never pressing "OK", and the year it leaves brings its own first
// and last day, which a company created then would have.
TEST_F(CompanyWindowsTest, NewCompanyWindowOnScreenEnterMovesOnAndTheDatesFollowTheYear) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    test::ScriptedPrompter prompter;  // a box that should not come fails the test, not the run
    frmNewAzi window(*app_, 0);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(test::WaitUntil([&] { return QApplication::activeWindow() == &window; }));
    const QList<QLineEdit*> fields = window.findChildren<QLineEdit*>();
    ASSERT_GE(fields.size(), 5);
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
        EXPECT_TRUE(window.isVisible()) << s.typed;
        EXPECT_EQ(QApplication::focusWidget(), s.next) << s.typed;
    }
    EXPECT_EQ(window.result(), 0);
    EXPECT_TRUE(prompter.asked().empty());
    EXPECT_EQ(from->text(), QStringLiteral("01/01/2027"));
    EXPECT_EQ(to->text(), QStringLiteral("31/12/2027"));
    const CompanyForm f = window.form();
    EXPECT_EQ(f.year, 2027);
    EXPECT_EQ(f.start, QDate(2027, 1, 1));
    EXPECT_EQ(f.end, QDate(2027, 12, 31));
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
