// The document editor reached as the program reaches it: a real session on
// the demonstration company, the program's host and the command key
// "documenti\<type>[\year\series\number]" through the dispatcher.

#include <QCoreApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

#include "CompanyObjects.h"
#include "DocumentCommands.h"
#include "ProgramHostImpl.h"
#include "app/ShellHost.h"
#include "app/cApplication.h"
#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "editor/frmDoc.h"
#include "files/IniAccess.h"
#include "mainwindow/TaskPanel.h"
#include "mainwindow/frmMain.h"
#include "session/LoginForm.h"
#include "session/Session.h"
#include "support/ScriptedPrompter.h"

using namespace velmarp;

namespace {

class ScriptedShellHost : public ShellHost {
public:
    using ShellHost::ShellHost;
    std::deque<QString> users;
    bool runLogin(LoginForm& form, bool& maintenance) override {
        maintenance = false;
        if (users.empty()) return false;
        const QString user = users.front();
        users.pop_front();
        return form.confirm(user, QString(), QStringLiteral("DEMO"), false) == LoginForm::Outcome::Accepted;
    }
    bool runFirstCompany() override { return false; }
};

class DocumentKey : public ::testing::Test {
protected:
    void SetUp() override {
        SetClock(&clock_);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.filePath("config"));
        QDir().mkpath(dir_.filePath("program/plugins"));
        QDir().mkpath(dir_.filePath("data"));
        IniWrite("GENERALE", "IDPC", "PCTEST", dir_.filePath("program/VELMARP.INI"));
        host_.attach(session_);
        RegisterDocumentCommands(host_.dispatcher(), window_);
        RegisterCompanySteps(session_, objects_);
        host::SetProgramHost(&programHost_);
        prompter_.answer(PromptAnswer::Ok);  // the "DEBUG!  --> IDPC" box
        ASSERT_TRUE(session_.Main());
        session_.app().setStatusSink(&host_);
        session_.app().setMainForm(&window_);
    }
    void TearDown() override {
        window_.mdiArea()->closeAllSubWindows();
        host::SetProgramHost(nullptr);
        SetClock(nullptr);
    }
    void login(const QString& user) {
        host_.users = {user};
        ASSERT_TRUE(session_.OpenArchives());
    }
    void grant(const QString& user, const QString& profile, const QString& key, const QString& level) {
        db::Connection& base = *session_.app().cnnb;
        if (base.query("SELECT Codice FROM Accounts WHERE Codice = ?", {Value(user)}).isEmpty()) {
            base.execute("INSERT INTO Profiles (Profilo, Descrizione) VALUES (?, ?)", {Value(profile), Value(profile)});
            base.execute("INSERT INTO Accounts (Codice, Nominativo, Profilo, Pwd, Stato) VALUES (?, ?, ?, '', 0)",
                         {Value(user), Value(user), Value(profile)});
            base.execute("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2, Denominazione_UT2) "
                         "VALUES (?, 'DEMO', 'Demo')", {Value(user)});
        }
        base.execute("DELETE FROM Rights WHERE Profilo = ? AND Chiave = ?", {Value(profile), Value(key)});
        if (!level.isNull())
            base.execute("INSERT INTO Rights (Profilo, Chiave, Abilitazione) VALUES (?, ?, ?)",
                         {Value(profile), Value(key), Value(level)});
    }
    QList<documents::frmDoc*> editors() {
        QList<documents::frmDoc*> out;
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* doc = qobject_cast<documents::frmDoc*>(sub->widget())) out << doc;
        return out;
    }

    FixedClock clock_{LocalDateTime(QDate(2026, 5, 4), QTime(8, 0))};
    QTemporaryDir dir_;
    test::ScriptedPrompter prompter_;
    frmMain window_;
    ScriptedShellHost host_{window_};
    Session session_{StartupEnvironment{ProgramFolders(dir_.filePath("program"), "velmarp", dir_.filePath("config"),
                                                       dir_.filePath("data"), true),
                                        "velmarp", {}},
                     host_};
    CompanyObjects objects_;
    ProgramHostImpl programHost_{session_, host_, objects_};
};

TEST_F(DocumentKey, TheKeyOpensOneEditorPerTypeWithTheNextNumbers) {
    login("Administrator");
    window_.taskPanel()->clickItem(13);  // "Crea una fattura manuale"
    QCoreApplication::processEvents();
    ASSERT_EQ(editors().size(), 1);
    documents::frmDoc* doc = editors().first();
    EXPECT_EQ(doc->TipoDoc, QStringLiteral("FATT"));
    EXPECT_TRUE(doc->IsLoaded);
    EXPECT_TRUE(doc->isNewDocument());
    EXPECT_FALSE(doc->text(QStringLiteral("txt(4)")).isEmpty());
    EXPECT_FALSE(doc->text(QStringLiteral("txt(1)")).isEmpty());
    EXPECT_EQ(doc->AnnoDoc(), session_.app().context().AnnoEsercizio);
    EXPECT_TRUE(doc->button(0)->isEnabled());
    // A second key for the open type only brings that window forward.
    EXPECT_TRUE(host_.dispatcher().RunCommand(QStringLiteral("documenti\\fatt\\2026\\\\99")));
    EXPECT_EQ(editors().size(), 1);
    EXPECT_TRUE(doc->isNewDocument());
    EXPECT_TRUE(host_.dispatcher().RunCommand(QStringLiteral("documenti\\prof")));
    EXPECT_EQ(editors().size(), 2);
}

// On a 1366x768 screen the editor fills the window area with nothing cut and
// every button in view; its own Esci closes it with its frame.
TEST_F(DocumentKey, TheEditorFitsTheScreenAndClosesWithItsFrame) {
    const QRect screen(0, 0, 1366, 768);
    window_.show();
    window_.setGeometry(screen);
    login("Administrator");
    QCoreApplication::processEvents();
    ASSERT_TRUE(host_.dispatcher().RunCommand(QStringLiteral("documenti\\nota")));
    QCoreApplication::processEvents();
    ASSERT_EQ(editors().size(), 1);
    documents::frmDoc* doc = editors().first();
    const QSize needed = doc->minimumSizeHint();
    EXPECT_LE(needed.width(), doc->width());
    EXPECT_LE(needed.height(), doc->height());
    for (QPushButton* b : doc->findChildren<QPushButton*>()) {
        if (!b->isVisibleTo(doc)) continue;
        const QRect onScreen(b->mapTo(&window_, QPoint(0, 0)) + window_.geometry().topLeft(), b->size());
        EXPECT_TRUE(screen.contains(onScreen)) << b->text().toStdString();
        EXPECT_TRUE(window_.mdiArea()->viewport()->rect().contains(
            QRect(b->mapTo(window_.mdiArea()->viewport(), QPoint(0, 0)), b->size())))
            << b->text().toStdString();
    }
    doc->button(99)->click();  // Esci
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window_.mdiArea()->subWindowList().isEmpty());
}

TEST_F(DocumentKey, AFiscalYearNumberInTheKeyOpensItsCalendarYear) {
    login("Administrator");
    db::Connection& company = *session_.app().cnn;
    db::Recordset first = company.query("SELECT escznum, esczanno FROM TbEsercizi ORDER BY escznum");
    ASSERT_FALSE(first.isEmpty());
    const int number = int(first.integer("escznum"));
    const int year = int(first.integer("esczanno"));
    EXPECT_TRUE(host_.dispatcher().RunCommand(QStringLiteral("documenti\\nota\\%1\\\\1").arg(number)));
    ASSERT_EQ(editors().size(), 1);
    EXPECT_EQ(editors().first()->AnnoDoc(), year);
    EXPECT_EQ(editors().first()->fiscalYear(), number);
}

// The program's host asks the due-date engine about the document's instalments.
TEST_F(DocumentKey, ASettledInstalmentFreezesTheAmountsOfTheDocumentOpenedByKey) {
    login("Administrator");
    db::Connection& company = *session_.app().cnn;
    const int year = session_.app().context().Esercizio;
    company.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, Causale, Stato, "
                    "TipoControparte, CodVal, Cambio) VALUES (?, 900001, 'NOTA', '', 900001, ?, 'VEN', 0, 'C', 'EUR', ?)",
                    {Value(year), Value(QDate(2026, 2, 1)), Value(Decimal8::fromInt(1))});
    company.execute("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag) VALUES (?, 900001, 900001)", {Value(year)});
    company.execute("INSERT INTO ScadRighe (Esercizio, Numero, NRata, flg1) VALUES (?, 900001, 1, ?)",
                    {Value(year), Value(true)});
    ASSERT_TRUE(host_.dispatcher().RunCommand(
        QStringLiteral("documenti\\nota\\%1\\\\900001").arg(session_.app().context().AnnoEsercizio)));
    ASSERT_EQ(editors().size(), 1);
    documents::frmDoc* doc = editors().first();
    EXPECT_TRUE(doc->amountsFrozen());
    EXPECT_TRUE(doc->windowTitle().endsWith(QStringLiteral("(IMPORTI NON MODIFICABILI - SCADENZE MODIFICATE)")))
        << doc->windowTitle().toStdString();
}

TEST_F(DocumentKey, RightsDecideTheButtonsFromTheMenuAndFromTheAdministrationList) {
    const struct {
        const char* level;
        bool conferma, stampa, elimina;
    } cases[] = {{"PRINT", false, true, false}, {"VIEW", false, false, false}, {"EDIT", true, false, false},
                 {"FULL", true, false, false},  {"", true, false, false},      {"NONE", false, false, false}};
    login("Administrator");
    for (const auto& c : cases) {
        const QString level = QString::fromLatin1(c.level);
        grant("rossi", "Segreteria", "documenti\\fatt", level);
        host_.users = {"rossi"};
        ASSERT_TRUE(session_.RestartSession());
        if (level == QLatin1String("NONE")) {
            prompter_.answer(PromptAnswer::Ok);
            EXPECT_FALSE(host_.dispatcher().RunCommand(QStringLiteral("documenti\\fatt")));
            EXPECT_TRUE(editors().isEmpty());
        } else {
            EXPECT_TRUE(host_.dispatcher().RunCommand(QStringLiteral("documenti\\fatt")));
            ASSERT_EQ(editors().size(), 1) << c.level;
            documents::frmDoc* doc = editors().first();
            EXPECT_EQ(doc->button(0)->isEnabled(), c.conferma) << c.level;
            EXPECT_EQ(doc->button(4)->isEnabled(), c.stampa) << c.level;
            EXPECT_EQ(doc->button(3)->isEnabled(), c.elimina) << c.level;
            window_.mdiArea()->closeAllSubWindows();
            QCoreApplication::processEvents();
        }
        // As the administration list opens it: no rights written, the window reads its own.
        auto* listed = new documents::frmDoc;
        listed->TipoDoc = QStringLiteral("FATT");
        window_.mdiArea()->addSubWindow(listed)->show();
        listed->Init();
        EXPECT_EQ(listed->rightsLevel(), level.toUpper()) << c.level;
        EXPECT_EQ(listed->button(0)->isEnabled(), c.conferma) << c.level;
        EXPECT_EQ(listed->button(4)->isEnabled(), c.stampa) << c.level;
        window_.mdiArea()->closeAllSubWindows();
        QCoreApplication::processEvents();
    }
}

}  // namespace
