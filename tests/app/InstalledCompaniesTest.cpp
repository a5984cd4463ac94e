// The installed-companies dialog of a logged-on session: from the menu it
// adds, shows and removes companies of the session's base database, never
// the open one; before a login its list is read-only. The base location is
// saved only at the write level of its key, and the server password held for
// it is never sent to another server.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <functional>
#include <optional>

#include "Catalogues.h"
#include "ProgramHost.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "db/DatabaseLocation.h"
#include "db/schema/SchemaVersion.h"
#include "files/IniAccess.h"
#include "secrets/BaseDbPassword.h"
#include "secrets/FileSecretStore.h"
#include "session/FrmPath.h"
#include "support/PasswordCatcher.h"
#include "support/ScriptedInputBox.h"
#include "support/Refusals.h"

namespace velmarp::test {
namespace {

// The server password held by the workstation, in a secret store of the test,
// stored for `location` (none: as an earlier version stored it, without one).
class HeldPassword {
public:
    explicit HeldPassword(const QString& password, const QString& location = QString()) {
        SetSecretStoreOpener([folder = folder_.path()] { return std::make_unique<FileSecretStore>(folder); });
        SaveBaseDbPassword(password, location);
    }
    ~HeldPassword() { SetSecretStoreOpener({}); }

private:
    QTemporaryDir folder_;
};

class InstalledCompanies : public ProgramSession {
protected:
    QLineEdit* pathField(FrmPath& dialog) { return dialog.findChild<QLineEdit*>(); }
    QPushButton* captioned(FrmPath& dialog, const QString& caption) {
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == caption) return b;
        return nullptr;
    }
    // Acts on the installed-companies dialog as soon as the menu key opens it;
    // the dialog is left when it is still open afterwards.
    void onArchivesDialog(std::function<void(FrmPath&)> act) {
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<FrmPath*>(QApplication::activeModalWidget());
            if (!dialog) return;
            act(*dialog);
            if (dialog->isVisible()) dialog->reject();
        });
    }
    QString storedBase() { return IniRead("Percorsi", "Archivio_BASE", iniFile()); }
    QStringList listed(FrmPath& dialog) {
        QStringList codes;
        for (int i = 0; i < dialog.companyList()->topLevelItemCount(); ++i)
            codes << dialog.companyList()->topLevelItem(i)->text(0);
        return codes;
    }
    void select(FrmPath& dialog, const QString& code) {
        for (int i = 0; i < dialog.companyList()->topLevelItemCount(); ++i)
            dialog.companyList()->topLevelItem(i)->setSelected(dialog.companyList()->topLevelItem(i)->text(0) == code);
    }
    // Add, remove, properties.
    QList<bool> enabled(FrmPath& dialog) {
        return {dialog.button(0)->isEnabled(), dialog.button(1)->isEnabled(), dialog.button(2)->isEnabled()};
    }
};

TEST_P(InstalledCompanies, TheMenusDialogManagesEveryCompanyButTheOpenOne) {
    login();
    FrmPath dialog(1, app().DbBase, &app(), dir_.filePath("data"));
    ASSERT_EQ(listed(dialog), (QStringList{"DEMO", "DEMO_P"}));
    select(dialog, "DEMO");
    EXPECT_EQ(enabled(dialog), (QList<bool>{true, false, true}));
    select(dialog, "DEMO_P");
    EXPECT_EQ(enabled(dialog), (QList<bool>{true, true, true}));

    // No to either question removes nothing.
    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::No};
    dialog.removeCompany();
    EXPECT_EQ(listed(dialog), (QStringList{"DEMO", "DEMO_P"}));
    select(dialog, "DEMO_P");
    const qsizetype before = prompter_.shown.size();
    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    dialog.removeCompany();
    EXPECT_EQ(prompter_.since(before).first(), "Eliminare l'azienda 'DEMO_P' ?");
    EXPECT_EQ(prompter_.since(before).last(), "L'azienda 'DEMO_P' è stata eliminata.");
    EXPECT_EQ(listed(dialog), QStringList{"DEMO"});
}

TEST_P(InstalledCompanies, BeforeALoginTheListIsReadOnly) {
    login();
    FrmPath start(0, app().DbBase, &app(), dir_.filePath("data"));
    select(start, "DEMO_P");
    EXPECT_EQ(enabled(start), (QList<bool>{false, false, false}));
    start.removeCompany();
    FrmPath menu(1, app().DbBase, &app(), dir_.filePath("data"));
    EXPECT_EQ(listed(menu), (QStringList{"DEMO", "DEMO_P"}));
}

TEST_P(InstalledCompanies, AProfileThatDoesNotAdministerTheCompaniesOnlySeesThem) {
    login();
    AddUser(*app().cnnb, "tirocinio", "Tirocinio");
    Grant(*app().cnnb, "Tirocinio", "tools\\config_archivi", "view");
    host_.logins = {{"tirocinio"}};
    ASSERT_TRUE(session_->RestartSession());
    // As the dialog shows after a company that failed to open.
    FrmPath dialog(1, app().DbBase, &app(), dir_.filePath("data"));
    ASSERT_EQ(listed(dialog), (QStringList{"DEMO", "DEMO_P"}));
    select(dialog, "DEMO_P");
    EXPECT_EQ(enabled(dialog), (QList<bool>{false, false, false}));
    const qsizetype before = prompter_.shown.size();
    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    dialog.removeCompany();
    dialog.addCompany();
    EXPECT_EQ(prompter_.since(before).size(), 2);
    EXPECT_EQ(test::RefusalsIn(prompter_.since(before)), 2) << prompter_.since(before).join('|').toStdString();
    prompter_.answers.clear();
    EXPECT_EQ(listed(dialog), (QStringList{"DEMO", "DEMO_P"}));
}

// A company that fails to open brings the dialog up at once: to a profile
// that only views "tools\config_archivi" it lists the companies and adds,
// changes and removes none.
TEST_P(InstalledCompanies, AfterAFailedCompanyOpenAProfileThatDoesNotAdministerOnlySeesTheList) {
    loginToProfessionalDemo();
    // A newer program has worked on the professional demonstration: it no longer opens here.
    db::WriteSchemaVersion(*app().cnn, schema::CompanyCatalogue().version + 1);
    AddUser(*app().cnnb, "tirocinio", "Tirocinio");
    app().cnnb->execute("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2, Denominazione_UT2) "
                        "VALUES ('tirocinio', 'DEMO_P', 'Demo')");
    Grant(*app().cnnb, "Tirocinio", "tools\\config_archivi", "view");
    host_.logins = {{"tirocinio", "DEMO_P"}};

    QStringList shownList;
    QList<bool> buttons;
    QStringList told;
    bool readOnly = false;
    const QString stored = storedBase();
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<FrmPath*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shownList = listed(*dialog);
        select(*dialog, "DEMO");
        buttons = enabled(*dialog);
        readOnly = pathField(*dialog)->isReadOnly();
        const qsizetype before = prompter_.shown.size();
        prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
        dialog->removeCompany();
        dialog->addCompany();
        dialog->showProperties();
        // Nor is another base location saved.
        pathField(*dialog)->setText(app().DBAzienda);
        captioned(*dialog, "&Conferma")->click();
        told = prompter_.since(before);
        prompter_.answers.clear();
        dialog->reject();
    });
    EXPECT_FALSE(session_->RestartSession());
    EXPECT_EQ(shownList, (QStringList{"DEMO", "DEMO_P"}));
    EXPECT_EQ(buttons, (QList<bool>{false, false, false}));
    EXPECT_EQ(told.size(), 4);
    EXPECT_EQ(test::RefusalsIn(told), 4) << told.join('|').toStdString();
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(storedBase(), stored);

    // Nothing dropped: the company is still installed and its archive where it was.
    EXPECT_TRUE(DatabaseExists(LocationSettings(app().DBAzienda, BaseDbPasswordSetting())));
    FrmPath menu(1, app().DbBase, &app(), dir_.filePath("data"));
    EXPECT_EQ(listed(menu), (QStringList{"DEMO", "DEMO_P"}));
}

// Saving the base location needs the right to write "tools\config_archivi":
// at "visualizza" the menu's dialog shows the location only and refuses a
// new one; at "modifica" it is saved; below, the dialog does not open.
TEST_P(InstalledCompanies, TheBaseLocationIsSavedOnlyAtTheWriteLevelOfItsKey) {
    login();
    AddUser(*app().cnnb, "tirocinio", "Tirocinio");
    GrantEveryKey(*app().cnnb, "Tirocinio", "full");
    host_.logins = {{"tirocinio"}};
    ASSERT_TRUE(session_->RestartSession());
    const QString stored = storedBase();
    const QString elsewhere = app().DBAzienda;  // a database that exists
    const struct {
        std::optional<QString> level;
        bool opens, saves;
    } cases[] = {{"view", true, false}, {"edit", true, true}, {"none", false, false}, {std::nullopt, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level.value_or("no row").toStdString());
        IniWrite("Percorsi", "Archivio_BASE", stored, iniFile());
        app().cnnb->execute("DELETE FROM Rights WHERE Profilo = 'Tirocinio' AND Chiave = 'tools\\config_archivi'");
        if (c.level) Grant(*app().cnnb, "Tirocinio", "tools\\config_archivi", *c.level);
        bool opened = false, readOnly = false;
        onArchivesDialog([&](FrmPath& dialog) {
            opened = true;
            readOnly = pathField(dialog)->isReadOnly();
            pathField(dialog)->setText(elsewhere);
            captioned(dialog, "&Conferma")->click();
        });
        const qsizetype before = prompter_.shown.size();
        dispatcher().RunCommand("tools\\config_archivi");
        QApplication::processEvents();
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(readOnly, c.opens && !c.saves);
        EXPECT_EQ(storedBase(), c.saves ? elsewhere : stored);
        EXPECT_EQ(test::HasRefusal(prompter_.since(before)), !c.saves);
    }
    IniWrite("Percorsi", "Archivio_BASE", stored, iniFile());
}

// The server password held for the stored location is sent only to that
// server: "Aggiorna" and "Conferma" on a location of another server ask for
// that server's own password (once), and a cancelled box sends nothing. On
// the stored location's own server the held one is used without asking.
TEST_P(InstalledCompanies, TheHeldServerPasswordIsNeverOfferedToAnotherHost) {
    login();
    HeldPassword held(QStringLiteral("segreta-del-server"));
    PasswordCatcher other;
    ScriptedInputBox boxes;
    boxes.answer(std::nullopt).answer(QStringLiteral("propria-dell-altro"));
    std::optional<QString> typed;
    onArchivesDialog([&](FrmPath& dialog) {
        pathField(dialog)->setText(other.location("velmarp"));
        captioned(dialog, "&Aggiorna")->click();  // the box cancelled: nothing sent
        EXPECT_TRUE(other.passwords().isEmpty());
        captioned(dialog, "&Aggiorna")->click();
        captioned(dialog, "&Conferma")->click();
        typed = dialog.newServerPassword();
    });
    dispatcher().RunCommand("tools\\config_archivi");
    QApplication::processEvents();
    const QStringList sent = other.passwords();
    EXPECT_FALSE(sent.contains("segreta-del-server"));
    ASSERT_EQ(boxes.asked().size(), 2u);
    EXPECT_TRUE(boxes.asked().back().secret);
    EXPECT_TRUE(boxes.asked().back().prompt.startsWith("Password per il server "));  // another server: nothing to explain
    EXPECT_FALSE(sent.isEmpty());
    for (const QString& password : sent) EXPECT_EQ(password, "propria-dell-altro");
    EXPECT_EQ(typed, QStringLiteral("propria-dell-altro"));
    EXPECT_EQ(BaseDbPasswordSetting(), "segreta-del-server");  // nothing confirmed, nothing replaced

    // Another database of the stored location's server: no box, the list read.
    if (GetParam() != db::Engine::PostgreSQL) return;
    QUrl sameServer(app().DbBase);
    sameServer.setPath("/postgres");
    FrmPath dialog(1, app().DbBase, &app(), dir_.filePath("data"));
    pathField(dialog)->setText(sameServer.toString());
    captioned(dialog, "&Aggiorna")->click();
    EXPECT_EQ(boxes.asked().size(), 2u);
    EXPECT_FALSE(dialog.newServerPassword());
}

// The held password goes to the server it was stored for only with TLS
// settings no weaker than those it was stored with: weaker ones, on that same
// server, ask for its password as another server's location does, also when
// the base location itself was weakened after the password was stored.
TEST_P(InstalledCompanies, TheHeldServerPasswordIsNeverSentWithWeakerTls) {
    login();
    PasswordCatcher server;
    const QString plain = server.location("velmarp");  // no sslmode: libpq's "prefer"
    const struct {
        const char* what;
        QString storedFor;  // the location the password was stored for; empty: as an earlier version
        QString base;       // the base location the dialog starts from
        QString typed;      // the location typed and read
        bool held;          // the held password goes there
    } cases[] = {
        {"the stored location", plain, plain, plain, true},
        {"stored before the location was kept, the same location", {}, plain, plain, true},
        {"sslmode=disable typed", plain, plain, plain + "?sslmode=disable", false},
        {"sslmode=allow typed", plain, plain, plain + "?sslmode=allow", false},
        {"stored before the location was kept, sslmode=disable typed", {}, plain, plain + "?sslmode=disable", false},
        {"the base location weakened after the password was stored", plain, plain + "?sslmode=disable",
         plain + "?sslmode=disable", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeldPassword held(QStringLiteral("segreta-del-server"), c.storedFor);
        ScriptedInputBox boxes;
        boxes.answer(QStringLiteral("propria"));
        // The dialog lists the base location's companies as it opens; then the typed location's.
        FrmPath dialog(1, c.base, &app(), dir_.filePath("data"));
        const qsizetype before = server.passwords().size();
        pathField(dialog)->setText(c.typed);
        captioned(dialog, "&Aggiorna")->click();
        const QStringList sent = server.passwords().mid(before);
        ASSERT_FALSE(sent.isEmpty());
        for (const QString& password : sent) EXPECT_EQ(password, c.held ? "segreta-del-server" : "propria");
        ASSERT_EQ(boxes.asked().size(), c.held ? 0u : 1u);
        // The box says why the held password is not sent there.
        if (!c.held)
            EXPECT_EQ(boxes.asked()[0].prompt,
                      "La connessione indicata al server 127.0.0.1 è meno protetta di quella per cui è stata "
                      "conservata la password, che perciò non viene inviata.\nPassword per il server 127.0.0.1:");
        EXPECT_EQ(dialog.newServerPassword(), c.held ? std::nullopt : std::optional<QString>("propria"));
    }

    // A password an earlier version stored stays with the server location it
    // served first: that location weakened afterwards asks for its own.
    {
        SCOPED_TRACE("stored before the location was kept, the base location weakened after it served");
        HeldPassword held(QStringLiteral("segreta-del-server"));
        { FrmPath first(1, plain, &app(), dir_.filePath("data")); }
        ScriptedInputBox boxes;
        boxes.answer(QStringLiteral("propria"));
        const qsizetype before = server.passwords().size();
        FrmPath dialog(1, plain + "?sslmode=disable", &app(), dir_.filePath("data"));
        const QStringList sent = server.passwords().mid(before);
        ASSERT_FALSE(sent.isEmpty());
        for (const QString& password : sent) EXPECT_EQ(password, "propria");
        EXPECT_EQ(boxes.asked().size(), 1u);
    }

    // The same from the menu, the session's base in a file (no password of
    // its own to ask for): the stored location gets the held password, the
    // same location with TLS disabled asks for its own.
    if (GetParam() == db::Engine::PostgreSQL) return;
    for (const bool weakened : {false, true}) {
        SCOPED_TRACE(weakened ? "from the menu, sslmode=disable typed" : "from the menu, the stored location");
        HeldPassword held(QStringLiteral("segreta-del-server"), plain);
        ScriptedInputBox boxes;
        boxes.answer(QStringLiteral("propria"));
        qsizetype before = 0;
        onArchivesDialog([&](FrmPath& dialog) {
            before = server.passwords().size();
            pathField(dialog)->setText(weakened ? plain + "?sslmode=disable" : plain);
            captioned(dialog, "&Aggiorna")->click();
        });
        dispatcher().RunCommand("tools\\config_archivi");
        QApplication::processEvents();
        const QStringList sent = server.passwords().mid(before);
        ASSERT_FALSE(sent.isEmpty());
        for (const QString& password : sent) EXPECT_EQ(password, weakened ? "propria" : "segreta-del-server");
        EXPECT_EQ(boxes.asked().size(), weakened ? 1u : 0u);
    }
}

// A company listed on another server than the base database's gets that
// server's own password, asked once, wherever the program connects to it
// (its removal from the installed companies, the log-in to it): the password
// held for the base database's server is never sent there.
TEST_P(InstalledCompanies, ACompanyOnAnotherServerIsNeverSentTheHeldPassword) {
    login();
    HeldPassword held(QStringLiteral("segreta-del-server"));
    PasswordCatcher other;
    app().cnnb->execute("INSERT INTO TabDitte (Codice_Ditta, Denominazione, PercorsoMDB, ReportsPath) "
                        "VALUES ('ALTRA', 'Altra', ?, ?)",
                        {Value(other.location("altra")), Value(dir_.filePath("data/Reports"))});
    app().cnnb->execute("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2, Denominazione_UT2) "
                        "VALUES ('Administrator', 'ALTRA', 'Altra')");
    ScriptedInputBox boxes;
    boxes.answer(QStringLiteral("propria-dell-altro"));

    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    onArchivesDialog([&](FrmPath& dialog) {
        select(dialog, "ALTRA");
        dialog.removeCompany();
    });
    dispatcher().RunCommand("tools\\config_archivi");
    QApplication::processEvents();
    prompter_.answers.clear();
    const qsizetype removalSent = other.passwords().size();
    EXPECT_GT(removalSent, 0);

    // The log-in to it: refused by its server, then the archives dialog is left.
    host_.logins = {{"Administrator", "ALTRA"}};
    ModalCloser closer;
    EXPECT_FALSE(session_->RestartSession());
    const QStringList sent = other.passwords();
    EXPECT_GT(sent.size(), removalSent);
    for (const QString& password : sent) EXPECT_EQ(password, "propria-dell-altro");
    ASSERT_EQ(boxes.asked().size(), 1u);
    EXPECT_TRUE(boxes.asked().front().secret);
    EXPECT_TRUE(boxes.asked().front().prompt.contains("127.0.0.1"));
}

// Where no profile can be read (the base database is not open) the
// workstation still chooses its archive.
TEST_P(InstalledCompanies, WithoutTheBaseDatabaseTheWorkstationChoosesItsArchive) {
    login();
    AddUser(*app().cnnb, "tirocinio", "Tirocinio");
    Grant(*app().cnnb, "Tirocinio", "tools\\config_archivi", "view");
    host_.logins = {{"tirocinio"}};
    ASSERT_TRUE(session_->RestartSession());
    app().cnnbClose();
    FrmPath dialog(1, app().DbBase, &app(), dir_.filePath("data"));
    EXPECT_FALSE(pathField(dialog)->isReadOnly());
    pathField(dialog)->setText(app().DBAzienda);
    captioned(dialog, "&Conferma")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(app().cnnbOpen());
}

VELMARP_ON_BOTH_ENGINES(InstalledCompanies);

}  // namespace
}  // namespace velmarp::test
