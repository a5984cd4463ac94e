// On a real X display (the test command runs these cases under Xvfb on both
// engines; elsewhere they are skipped): a trainee whose profile holds every
// key of the menus at "full" opens a window by its menu key; one key is
// lowered while the window is open; the user then clicks. The level is read
// at the click: the billing run's "&Conferma" is refused when the run's own
// key or the documents' key no longer allows writing, and the schedule view
// and the services register neither list nor turn to a page whose key is
// "nessuna".

#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include "KeyRights.h"
#include "ProgramSession.h"
#include "billrun/frmDocmng.h"
#include "register/frmServizi.h"
#include "support/EventWait.h"
#include "support/UserInput.h"
#include "windows/frmScadView.h"
#include "support/Refusals.h"

namespace velmarp::test {
namespace {

class RightsOnScreen : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
        loginToProfessionalDemo();
        AddUser(*app().cnnb, "tirocinio", "Tirocinio");
        app().cnnb->execute("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2, Denominazione_UT2) "
                            "VALUES ('tirocinio', 'DEMO_P', 'Demo professionisti')");
        lower(QString(), QString());
        host_.logins = {{"tirocinio", "DEMO_P"}};
        ASSERT_TRUE(session_->RestartSession());
        ASSERT_TRUE(ShowActive(window_));
    }
    // Every key of the menus at "full" but `key` at `level`.
    void lower(const QString& key, const QString& level) {
        GrantEveryKey(*app().cnnb, "Tirocinio", QStringLiteral("full"));
        if (key.isEmpty()) return;
        app().cnnb->execute("DELETE FROM Rights WHERE Profilo = 'Tirocinio' AND Chiave = ?", {Value(key)});
        Grant(*app().cnnb, "Tirocinio", key, level);
    }
    template <typename Form>
    Form* openByMenu(const QString& key) {
        EXPECT_TRUE(dispatcher().RunCommand(key)) << key.toStdString();
        Settle();
        return child<Form>();
    }
    void closeAll() {
        prompter_.answers.assign(4, PromptAnswer::Yes);
        window_.mdiArea()->closeAllSubWindows();
        prompter_.answers.clear();
        Settle();
    }
    bool refusedSince(qsizetype shown) const { return test::HasRefusal(prompter_.since(shown)); }
    long long documents() { return app().cnn->query("SELECT COUNT(*) FROM MovMagTestata").value(0).toInt(); }
};

// "&Conferma" clicked after the run's key, or the key of the documents it
// writes, was lowered to "visualizza" with the window open: refused, no
// document written. At "full" the same click bills the service.
TEST_P(RightsOnScreen, TheBillingRunReadsItsLevelsAtTheClick) {
    const struct {
        const char* key;  // lowered to "view"; none: every key stays at "full"
        bool runs;
    } cases[] = {{"vendite\\docauto", false}, {"documenti\\0", false}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        closeAll();
        lower(QString(), QString());
        app().cnn->execute("INSERT INTO Servizi (Tipo, Codice, Data, CodArt, Des, UM, Qta, Prz, CodIVA, Aliquota, "
                           "Sospeso, Stato, TipoZaru) VALUES ('C', '000002', ?, 'CONS', 'Da fatturare', 'NR', ?, ?, "
                           "'22', ?, ?, 0, 0)",
                           {Value(QDate(2026, 4, 20)), Value(Decimal8::fromInt(1)), Value(Decimal8::fromInt(80)),
                            Value(Decimal8::fromInt(22)), Value(false)});
        auto* run = openByMenu<services::frmDocmng>(QStringLiteral("vendite\\docauto"));
        ASSERT_NE(run, nullptr);
        run->selectProcedure(1);
        run->LoadCandidates();
        run->selectAll();
        run->field(6)->setText(QStringLiteral("04/05/2026"));
        ASSERT_TRUE(run->button(0)->isEnabled());
        lower(QString::fromLatin1(c.key), QStringLiteral("view"));
        const long long before = documents();
        const qsizetype shown = prompter_.shown.size();
        prompter_.answers.assign(4, PromptAnswer::Yes);
        ASSERT_TRUE(WaitUntil([run] { return run->button(0)->isVisible(); }));
        ClickAt(run->button(0));
        Settle();
        prompter_.answers.clear();
        if (c.runs) {
            EXPECT_TRUE(WaitUntil([&] { return documents() > before; }));
            EXPECT_FALSE(refusedSince(shown)) << prompter_.since(shown).join(" | ").toStdString();
        } else {
            EXPECT_EQ(documents(), before);
            EXPECT_TRUE(refusedSince(shown)) << prompter_.since(shown).join(" | ").toStdString();
        }
    }
    closeAll();
}

// The suppliers' page of the schedule opened from its bare key: not listed
// while its key is "nessuna"; lowered with the view open, a click on its row
// is refused and the clients' page stays.
TEST_P(RightsOnScreen, TheScheduleViewListsNoPageItsKeyDenies) {
    lower(QStringLiteral("contab\\scadview\\f"), QStringLiteral("none"));
    auto* view = openByMenu<collections::frmScadView>(QStringLiteral("contab\\scadview"));
    ASSERT_NE(view, nullptr);
    auto* tasks = view->findChild<QListWidget*>(QStringLiteral("TaskPanel"));
    ASSERT_NE(tasks, nullptr);
    ASSERT_TRUE(WaitUntil([tasks] { return tasks->isVisible(); }));
    EXPECT_EQ(view->pageKey(), "cli");
    EXPECT_TRUE(tasks->item(1)->isHidden());
    EXPECT_FALSE(tasks->item(0)->isHidden());
    closeAll();

    lower(QString(), QString());
    view = openByMenu<collections::frmScadView>(QStringLiteral("contab\\scadview"));
    ASSERT_NE(view, nullptr);
    tasks = view->findChild<QListWidget*>(QStringLiteral("TaskPanel"));
    ASSERT_TRUE(WaitUntil([tasks] { return tasks->isVisible(); }));
    ASSERT_FALSE(tasks->item(1)->isHidden());
    lower(QStringLiteral("contab\\scadview\\f"), QStringLiteral("none"));
    const qsizetype shown = prompter_.shown.size();
    ClickAt(tasks->viewport(), tasks->visualItemRect(tasks->item(1)).center());
    Settle();
    EXPECT_TRUE(refusedSince(shown));
    EXPECT_EQ(view->pageKey(), "cli");
    EXPECT_EQ(tasks->currentRow(), 0);
    EXPECT_TRUE(tasks->item(1)->isHidden());
    closeAll();
}

// The services register opened on the services page: its account's tab is
// not listed while that page's key is "nessuna"; lowered with the register
// open, a click on that tab is refused and the services page stays.
TEST_P(RightsOnScreen, TheServicesRegisterListsNoPageItsKeyDenies) {
    lower(QStringLiteral("zaru\\servizi\\1"), QStringLiteral("none"));
    auto* reg = openByMenu<services::frmServizi>(QStringLiteral("zaru\\servizi\\0\\000002"));
    ASSERT_NE(reg, nullptr);
    ASSERT_TRUE(WaitUntil([reg] { return reg->tabs().isVisible(); }));
    EXPECT_EQ(reg->tabs().currentIndex(), 0);
    EXPECT_FALSE(reg->tabs().isTabVisible(1));
    closeAll();

    lower(QString(), QString());
    reg = openByMenu<services::frmServizi>(QStringLiteral("zaru\\servizi\\0\\000002"));
    ASSERT_NE(reg, nullptr);
    QTabBar* bar = reg->tabs().tabBar();
    ASSERT_TRUE(WaitUntil([bar] { return bar->isVisible(); }));
    ASSERT_TRUE(reg->tabs().isTabVisible(1));
    lower(QStringLiteral("zaru\\servizi\\1"), QStringLiteral("none"));
    const qsizetype shown = prompter_.shown.size();
    ClickAt(bar, bar->tabRect(1).center());
    Settle();
    EXPECT_TRUE(refusedSince(shown));
    EXPECT_EQ(reg->tabs().currentIndex(), 0);
    EXPECT_FALSE(reg->tabs().isTabVisible(1));
    closeAll();
}

VELMARP_ON_BOTH_ENGINES(RightsOnScreen);

}  // namespace
}  // namespace velmarp::test
