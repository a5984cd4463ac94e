// A trainee whose profile has every key of the menus at one level, through the
// real dispatcher, windows and a component on the demonstration company: at
// "visualizza" each write below is refused with the message and leaves every
// table of both databases as it was; at the level that allows it, it happens.
// The e-invoice folder of "Genera XML...", the control panel's report-update
// switch and the members a component calls.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "KeyRights.h"
#include "ProgramHost.h"
#include "ProgramSession.h"
#include "TableContents.h"
#include "app/cApplication.h"
#include "call/ReportDestination.h"
#include "call/cReport.h"
#include "companies/FrmAziendaImp.h"
#include "controlpanel/frmConfig.h"
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"
#include "fatturapa/frmDocFTEL.h"
#include "lookup/ReportFileLookup.h"
#include "menus/CommandBar.h"
#include "RecordRights.h"
#include "windows/frmAnagCli.h"
#include "support/ScriptedPopups.h"
#include "support/UserInput.h"
#include "support/Refusals.h"

namespace velmarp::test {
namespace {

class TraineeProfile : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        installAnswerComponent();
        login();
        AddUser(*app().cnnb, "tirocinio", "Tirocinio");
        esercizio_ = app().context().Esercizio;
    }
    // The trainee logged on with every key of the menus at `level`.
    void loginAt(const QString& level) {
        GrantEveryKey(*app().cnnb, "Tirocinio", level);
        host_.logins = {{"tirocinio"}};
        ASSERT_TRUE(session_->RestartSession());
        ASSERT_EQ(app().session().UserName, "tirocinio");
    }
    QMap<QString, QByteArray> everything() { return Contents(*app().cnnb, *app().cnn); }
    // Runs `act` and answers the tables it changed and the messages it showed.
    std::pair<QStringList, QStringList> writes(const std::function<void()>& act) {
        const QMap<QString, QByteArray> before = everything();
        const qsizetype shown = prompter_.shown.size();
        act();
        QApplication::processEvents();
        return {Changed(before, everything()), prompter_.since(shown)};
    }
    // Acts on the modal dialog `Form` as soon as it shows, then closes it.
    template <typename Form>
    void onModal(std::function<void(Form&)> act) {
        auto* poll = new QTimer(&window_);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
            auto* dialog = qobject_cast<Form*>(QApplication::activeModalWidget());
            if (!dialog) return;
            poll->stop();
            poll->deleteLater();
            act(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
        poll->start(5);
    }
    void settle() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // An invoice of the current year, locked as a sent one is: (numero, editor key).
    std::pair<long long, QString> lockedInvoice() {
        const long long numero = 907;
        db::Connection& c = *app().cnn;
        c.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, Stato, "
                  "TipoControparte, Contropartita) VALUES (?, ?, 'FATT', '', 8907, ?, 10, 'C', '000002')",
                  {Value(esercizio_), Value(numero), Value(QDate(2026, 5, 4))});
        c.execute("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, TipoDoc, Stato) VALUES (?, ?, 1, 'FATT', 10)",
                  {Value(esercizio_), Value(numero)});
        return {numero, QStringLiteral("documenti\\fatt\\%1\\\\8907").arg(app().context().AnnoEsercizio)};
    }
    QString storedEinvoiceFolder() {
        const db::Recordset r = app().cnn->query("SELECT Valore FROM AziendaCFG WHERE Parametro = 'FTELFolderOUTTmp'");
        return r.isEmpty() ? QString() : r.text("Valore");
    }

    int esercizio_ = 0;
};

// "Genera XML..." of the editor on a locked invoice (its export is offered
// whatever the document's state): the folder typed in the dialog becomes the
// company's only for a profile that may export the document.
TEST_P(TraineeProfile, GeneraXmlRemembersTheFolderOnlyWhenTheExportIsAllowed) {
    const auto [numero, key] = lockedInvoice();
    ASSERT_FALSE(key.isEmpty());
    for (const char* level : {"view", "edit"}) {
        SCOPED_TRACE(level);
        loginAt(level);
        dispatcher().RunCommand(key);
        documents::frmDoc* editor = child<documents::frmDoc>();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->button(documents::doc_detail::GeneraXml)->isEnabled());
        ClickAt(editor->button(documents::doc_detail::GeneraXml));
        documents::frmDocFTEL* dialog = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<documents::frmDocFTEL*>(top); d && d->isVisible()) dialog = d;
        ASSERT_NE(dialog, nullptr);
        ClickAt(dialog->openAtEnd(), QPoint(6, dialog->openAtEnd()->height() / 2));  // on its box
        ASSERT_FALSE(dialog->openAtEnd()->isChecked());
        QTemporaryDir out;
        dialog->folderField()->selectAll();
        QTest::keyClicks(dialog->folderField(), out.path());

        const auto [changed, told] = writes([&] { ClickAt(dialog->button(0)); });
        if (QString(level) == "view") {
            EXPECT_TRUE(changed.isEmpty()) << changed.join(", ").toStdString();
            EXPECT_TRUE(test::HasRefusal(told)) << told.join(" | ").toStdString();
            EXPECT_NE(storedEinvoiceFolder(), out.path());
            EXPECT_TRUE(QDir(out.path()).isEmpty());
        } else {
            EXPECT_FALSE(test::HasRefusal(told)) << told.join(" | ").toStdString();
            EXPECT_EQ(storedEinvoiceFolder(), out.path());
        }
        dialog->close();
        settle();
    }
}

// "Attiva la modalità di aggiornamento reports di stampa" lets every print of
// the session rewrite the office's shared templates: only a profile that
// administers the control panel saves it. Below that the box is locked and a
// save that carries it anyway is refused; at "visualizza" nothing is saved.
TEST_P(TraineeProfile, TheReportUpdateSwitchIsSavedOnlyByAProfileThatAdministersTheControlPanel) {
    struct Case {
        const char* level;
        bool forceTick;  // the locked box ticked all the same
        bool switchedOn;
        bool refused;
    } cases[] = {
        {"view", false, false, true},
        {"edit", false, false, false},
        {"edit", true, false, true},
        {"full", false, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.level) + (k.forceTick ? " ticked" : ""));
        loginAt(k.level);
        reports::cReport* report = host::Host().ReportObject();
        ASSERT_NE(report, nullptr);
        QTemporaryDir folder;
        report->ReportsPath = folder.path();
        bool boxEnabled = false;
        std::pair<QStringList, QStringList> result;
        onModal<frmConfig>([&](frmConfig& panel) {
            if (!panel.selectSection(QStringLiteral("SETTINGS"))) return;
            QCheckBox* box = panel.setting(2);
            boxEnabled = box->isEnabled();
            ClickAt(box);
            if (k.forceTick) box->setChecked(true);
            QPushButton* save = nullptr;
            for (QPushButton* b : panel.settingsPane()->findChildren<QPushButton*>())
                if (b->text() == "&Salva") save = b;
            if (save) result = writes([&] { ClickAt(save); });
        });
        dispatcher().RunCommand(QStringLiteral("tools\\controlpanel"));
        const auto& [changed, told] = result;
        EXPECT_EQ(boxEnabled, k.switchedOn);
        EXPECT_EQ(report->UpdateReportMode, k.switchedOn);
        EXPECT_EQ(test::HasRefusal(told), k.refused) << told.join(" | ").toStdString();
        if (k.refused) {
            EXPECT_TRUE(changed.isEmpty()) << changed.join(", ").toStdString();
        }
        const QString shipped =
            reports::FindReportFile(folder.path(), QString(), QStringLiteral("elenco.generico.rpt"), true);
        QTemporaryDir out;
        EXPECT_EQ(report->StampaReport(shipped, QStringLiteral("Prova"), QStringList{"IDPC=\"PC1\""},
                                       reports::DestinationPdf, 0, out.filePath(QStringLiteral("prova.pdf"))),
                  0);
        EXPECT_EQ(QFileInfo::exists(folder.filePath(QStringLiteral("elenco.generico.rpt"))), k.switchedOn);
    }
}

// The trainee, the last active account that may administer users (the
// Administrator's is suspended), asks the control panel reached by its menu
// key to delete its own account: refused with the message its suspension
// gets, before the question, and nothing changes in either database.
TEST_P(TraineeProfile, TheLastAccountThatAdministersUsersIsNotDeletedFromTheMenu) {
    app().cnnb->execute("UPDATE Accounts SET Stato = -1 WHERE Codice = 'Administrator'");
    loginAt("full");
    bool listed = false;
    std::pair<QStringList, QStringList> result;
    onModal<frmConfig>([&](frmConfig& panel) {
        if (!panel.selectSection(QStringLiteral("USERS"))) return;
        const auto found = panel.list()->findItems(QStringLiteral("tirocinio"), Qt::MatchExactly);
        if (found.size() != 1) return;
        listed = true;
        panel.list()->setCurrentItem(found.front());
        ScriptedPopups popups;
        popups.choose(QStringLiteral("del"));
        prompter_.answers.assign(2, PromptAnswer::Yes);
        result = writes([&] { panel.MenuUtentiProfili(); });
        prompter_.answers.clear();
    });
    dispatcher().RunCommand(QStringLiteral("tools\\usrmgr"));
    ASSERT_TRUE(listed);
    const auto& [changed, told] = result;
    EXPECT_TRUE(changed.isEmpty()) << changed.join(", ").toStdString();
    ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
    EXPECT_TRUE(told.front().contains(QStringLiteral("l'ultimo utente attivo"))) << told.front().toStdString();
}

// The members a component calls that write hold the trainee to the level of
// the documents keys, as the editor does: at "visualizza" each is refused
// with its refusal answer (a counter's "no number", else the permission
// error) and writes nothing; at "modifica" they run.
TEST_P(TraineeProfile, TheMembersThatWriteRefuseAProfileThatMayOnlyLook) {
    const auto [numero, key] = lockedInvoice();
    ASSERT_NE(numero, 0);
    const int year = esercizio_;
    const int denied = 70;  // the permission error
    struct Call {
        const char* member;
        QVariantList arguments;
        QVariant refusal;
    };
    const std::vector<Call> calls = {
        {"GetNewDocNumber", {1, year, "FATT", "", 0}, -1},
        {"GetNewDocNumber", {2, year, "FATT", "", 1}, -1},
        {"GetNewRegNumber", {1, year, "MVMG", 0}, -1},
        {"DocAggiornaMagazzino", {year, numero, "FATT", 1, true}, denied},
        {"DocAggiornaMagazzinoRiga", {year, numero, 1, 1, true}, denied},
        {"DocCreaScadenze", {year, 0, numero, 1}, denied},
        {"DocRecalc", {year, numero}, denied},
        {"RecalcDocTotals", {year, numero, 0}, QVariantList{denied, 0}},
    };
    loginAt("view");
    for (const Call& call : calls) {
        SCOPED_TRACE(call.member);
        QVariant answer;
        const auto [changed, told] = writes([&] { answer = componentCalls(call.member, call.arguments); });
        EXPECT_TRUE(changed.isEmpty()) << changed.join(", ").toStdString();
        EXPECT_TRUE(test::HasRefusal(told)) << told.join(" | ").toStdString();
        EXPECT_EQ(answer.toString(), call.refusal.toString());
        EXPECT_EQ(answer.toList(), call.refusal.toList());
    }

    loginAt("edit");
    for (const Call& call : calls) {
        SCOPED_TRACE(std::string(call.member) + " allowed");
        const auto [changedAllowed, toldAllowed] = writes([&] { componentCalls(call.member, call.arguments); });
        EXPECT_FALSE(test::HasRefusal(toldAllowed)) << toldAllowed.join(" | ").toStdString();
    }
    const auto [taken, toldTaken] = writes([&] {
        EXPECT_GT(componentCalls("GetNewDocNumber", {1, year, "FATT", "", 0}).toLongLong(), 0);
    });
    EXPECT_TRUE(taken.contains("company.tblnumeri")) << taken.join(", ").toStdString();
}

// The first-company wizard's import registers a company and writes its
// database: a profile below the administration of the archives is stopped at
// the wizard's first page with the message, nothing written; one that
// administers them goes on to the previous version's folder.
TEST_P(TraineeProfile, TheWizardsImportNeedsTheAdministrationOfTheArchives) {
    for (const auto& [level, allowed] : {std::pair{"EDIT", false}, std::pair{"FULL", true}}) {
        SCOPED_TRACE(level);
        loginAt(QString::fromLatin1(level));
        FrmAziendaImp wizard(app(), dir_.filePath("aziende"));
        wizard.findChildren<QRadioButton*>().at(1)->setChecked(true);
        QPushButton* forward = nullptr;
        for (QPushButton* b : wizard.findChildren<QPushButton*>())
            if (b->text() == QLatin1String("&Avanti  >")) forward = b;
        ASSERT_TRUE(forward);
        const auto [changed, shown] = writes([&] { forward->click(); });
        EXPECT_TRUE(changed.isEmpty()) << changed.join(' ').toStdString();
        EXPECT_EQ(wizard.findChild<QStackedWidget*>()->currentIndex(), allowed ? 1 : 0);
        EXPECT_EQ(shown.size(), allowed ? 0 : 1);
        EXPECT_EQ(test::RefusalsIn(shown), allowed ? 0 : 1) << shown.join('|').toStdString();
    }
}

// A new profile given "Registro servizi..." and "Documenti e incassi..." at
// "visualizza", and the clients at "visualizza", leaving the register's own
// row ("Registro servizi") at "nessuna": the menus offer neither entry, since
// the register would be refused, and the key typed is refused naming the row
// the profile lacks and the level it needs; a client saved is refused naming
// the clients' command and "modifica".
TEST_P(TraineeProfile, ARefusalNamesTheCommandAndTheLevelAndTheMenusOfferOnlyWhatOpens) {
    db::Connection& base = *app().cnnb;
    for (const char* key : {"zaru\\servizi\\0", "zaru\\servizi\\1", "archivi\\clienti"})
        Grant(base, "Tirocinio", QString::fromLatin1(key), "view");
    host_.logins = {{"tirocinio"}};
    ASSERT_TRUE(session_->RestartSession());

    QStringList offered;
    CommandBar& bar = window_.commandBar();
    for (int b = 0; b < bar.bandCount(); ++b)
        for (int t = 0; t < bar.bandAt(b).toolCount(); ++t)
            if (bar.bandAt(b).toolAt(t).visible) offered << bar.bandAt(b).toolAt(t).name.toLower();
    EXPECT_TRUE(offered.contains("archivi\\clienti")) << offered.join(' ').toStdString();
    EXPECT_FALSE(offered.contains("zaru\\servizi\\0")) << offered.join(' ').toStdString();
    EXPECT_FALSE(offered.contains("zaru\\servizi\\1")) << offered.join(' ').toStdString();

    for (const char* key : {"zaru\\servizi\\0", "zaru\\servizi\\1"}) {
        SCOPED_TRACE(key);
        const qsizetype shown = prompter_.shown.size();
        EXPECT_FALSE(dispatcher().RunCommand(QString::fromLatin1(key)));
        EXPECT_EQ(prompter_.since(shown), QStringList{test::RefusalOf("Registro servizi", "visualizza")});
    }

    ASSERT_TRUE(dispatcher().RunCommand("archivi\\clienti\\000002"));
    settle();
    auto* card = child<registries::frmAnagCli>();
    ASSERT_NE(card, nullptr);
    const auto [changed, told] = writes([&] { EXPECT_FALSE(card->SaveData()); });
    EXPECT_TRUE(changed.isEmpty()) << changed.join(", ").toStdString();
    EXPECT_EQ(told, QStringList{registries::kSaveRefused + "\n" + "Comando: Clienti...\nAbilitazione richiesta: modifica"});
}

VELMARP_ON_BOTH_ENGINES(TraineeProfile);

}  // namespace
}  // namespace velmarp::test
