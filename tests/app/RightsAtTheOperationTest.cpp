// The level of each writing key held where the write happens, whatever led
// there: a trainee's profile at "visualizza" or "stampa" looks but changes
// nothing, through the real dispatcher on the demonstration company.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <functional>

#include "KeyRights.h"
#include "ProgramSession.h"
#include "ProgramHost.h"
#include "app/cApplication.h"
#include "company/frmAzienda.h"
#include "controlpanel/frmConfig.h"
#include "forms/ControlValue.h"
#include "support/ScriptedInputBox.h"
#include "users/frmUsrMgr.h"

namespace velmarp::test {
namespace {

const char* const kLevels[] = {"", "full", "delete", "edit", "print", "view", "none"};

class RightsAtTheOperation : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        login();
        AddUser(*app().cnnb, "tirocinio", "Tirocinio");
        host_.logins = {{"tirocinio"}};
        ASSERT_TRUE(session_->RestartSession());
        app().cnn->execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, Stato) "
                           "VALUES (?, 901, 'NOTA', '', 1, ?, 0)",
                           {Value(app().context().Esercizio), Value(QDate(2026, 1, 10))});
    }
public:
    // What the operations below reach, each through a test's own fixture.
    using ProgramSession::app;
    using ProgramSession::dispatcher;
    using ProgramSession::window_;
    // The trainee's level on each of `keys` (no row for ""), read by every check as it runs.
    void setLevel(const QString& level, const QStringList& keys) {
        app().cnnb->execute("DELETE FROM Rights WHERE Profilo = 'Tirocinio'");
        if (!level.isEmpty())
            for (const QString& key : keys) Grant(*app().cnnb, "Tirocinio", key, level);
    }
    void closeAll() {
        window_.mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    template <typename Form>
    Form* child() {
        QApplication::processEvents();
        for (QMdiSubWindow* w : window_.mdiArea()->subWindowList())
            if (auto* form = qobject_cast<Form*>(w->widget())) return form;
        return nullptr;
    }
    QString text(const QString& sql) { return app().cnn->query(sql).value(0).toText(); }
    QString baseText(const QString& sql) { return app().cnnb->query(sql).value(0).toText(); }
};

// One writing operation reached as a user reaches it: `run` tries the change,
// `stored` reads what it would change, `allowed` is the rule of its level.
struct Operation {
    const char* what;
    QStringList keys;
    std::function<bool(const QString& level)> allowed;
    std::function<void(RightsAtTheOperation&)> run;
    std::function<QString(RightsAtTheOperation&)> stored;
};

TEST_P(RightsAtTheOperation, EachWriteHappensOnlyAtTheLevelThatAllowsIt) {
    const int esercizio = app().context().Esercizio;
    const std::vector<Operation> operations = {
        {"company data from the menu", {"archivi\\azienda"}, host::LevelMayWrite,
         [](RightsAtTheOperation& t) {
             t.dispatcher().RunCommand("archivi\\azienda");
             if (auto* w = t.child<frmAzienda>()) {
                 forms::SetControlText(w->control("txt(22)"), "cambiata");
                 w->SaveData();
             }
         },
         [](RightsAtTheOperation& t) { return t.text("SELECT Note FROM Ditta"); }},
        {"a document locked by its key", {"vendite\\docmgr", "vendite\\bloccadettaglio"}, host::LevelMayWrite,
         [esercizio](RightsAtTheOperation& t) {
             t.dispatcher().RunCommand(QStringLiteral("vendite\\bloccadettaglio\\%1\\901").arg(esercizio));
         },
         [](RightsAtTheOperation& t) { return t.text("SELECT Stato FROM MovMagTestata WHERE Numero = 901"); }},
        {"the Administrator's account through the control panel", {"tools\\usrmgr", "tools\\controlpanel"},
         host::LevelMayAdminister,
         [](RightsAtTheOperation& t) {
             frmConfig panel(t.app(), &t.window_);
             panel.Section = "velmar\\usrmgr";
             panel.Init();
             if (!panel.selectSection("USERS")) return;
             const auto found = panel.list()->findItems("Administrator", Qt::MatchExactly);
             if (found.size() != 1) return;
             panel.list()->setCurrentItem(found.front());
             panel.showEditor = [](frmUsrMgr& editor) {
                 editor.setText("txt(1)", "Preso in prestito");
                 editor.Confirm();
             };
             panel.GestioneUtenteProfilo(frmConfig::Properties);
         },
         [](RightsAtTheOperation& t) {
             return t.baseText("SELECT Nominativo FROM Accounts WHERE Codice = 'Administrator'");
         }},
    };
    for (const Operation& op : operations) {
        for (const char* level : kLevels) {
            SCOPED_TRACE(std::string(op.what) + " at \"" + level + "\"");
            closeAll();
            app().cnn->execute("UPDATE Ditta SET Note = NULL");
            app().cnn->execute("UPDATE MovMagTestata SET Stato = 0 WHERE Numero = 901");
            app().cnnb->execute("UPDATE Accounts SET Nominativo = 'Amministratore' WHERE Codice = 'Administrator'");
            setLevel(QString::fromLatin1(level), op.keys);
            const QString before = op.stored(*this);
            const bool allowed = op.allowed(QString::fromLatin1(level));
            ScriptedInputBox reasons;
            if (allowed) {
                prompter_.answers = {PromptAnswer::Yes};  // the lock's warning, then whatever is told
                reasons.answer(QStringLiteral("verifica"));
            }
            const qsizetype shown = prompter_.shown.size();
            op.run(*this);
            QApplication::processEvents();
            prompter_.answers.clear();
            if (allowed) {
                EXPECT_NE(op.stored(*this), before);
                EXPECT_FALSE(prompter_.since(shown).contains(host::kKeyDenied));
            } else {
                EXPECT_EQ(op.stored(*this), before);
                EXPECT_TRUE(prompter_.since(shown).contains(host::kKeyDenied)) << prompter_.since(shown).join(" | ").toStdString();
            }
        }
    }
}

VELMARP_ON_BOTH_ENGINES(RightsAtTheOperation);

}  // namespace
}  // namespace velmarp::test
