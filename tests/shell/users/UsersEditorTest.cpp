// The users editor on real base and company databases: profiles with their
// levels, accounts with password, companies and audit stamp, the rules that
// refuse a save, deletes, and the rights a new user then has.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "AdminFixture.h"
#include "session/PasswordHash.h"
#include "session/UserAccounts.h"
#include "dialogs/SessionServices.h"
#include "forms/FieldListOpener.h"
#include "forms/FormControls.h"
#include "support/CutCells.h"
#include "support/ScriptedPopups.h"
#include "support/ScriptedPrompter.h"
#include "RightLevels.h"
#include "users/RightsDatabase.h"
#include "users/frmUsrMgr.h"

using namespace velmarp;

namespace {

class UsersEditorTest : public ::testing::Test {
protected:
    // A dialog set up for an item, as the control panel opens it.
    std::unique_ptr<frmUsrMgr> open(int type, const QString& name) {
        auto editor = std::make_unique<frmUsrMgr>(fx_.app());
        editor->ItemType = type;
        editor->ItemName = name;
        editor->Init();
        return editor;
    }
    int rowOf(QTableWidget* grid, int column, const QString& text) {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, column)->text() == text) return r;
        return -1;
    }
    QString level(const QString& profile, const QString& key, db::Connection* rightsDb = nullptr) {
        db::Connection& c = rightsDb ? *rightsDb : fx_.base();
        return c.query("SELECT Abilitazione FROM Rights WHERE Profilo = ? AND Chiave = ?", {Value(profile), Value(key)})
            .value(0)
            .toText();
    }
    int count(db::Connection& c, const QString& sql, const std::vector<Value>& params = {}) {
        return int(c.query(sql, params).value(0).toInt());
    }
    // A user of profile Operatori, typed into a new-user dialog.
    void typeUser(frmUsrMgr& d, const QString& code, const QString& password, const QString& confirm) {
        d.setText("txt(0)", code);
        d.setText("txt(1)", "Mario Rossi");
        d.setText("txt(2)", password);
        d.setText("txt(3)", confirm);
        d.setText("txt(4)", "Operatori");
    }
    void addProfile(const QString& name) {
        fx_.base().execute("INSERT INTO Profiles (Profilo, Descrizione) VALUES (?, 'Profilo di prova')", {Value(name)});
    }

    test::AdminFixture fx_;
    test::ScriptedPrompter prompter_;
};

TEST(RightLevels, MapsCodesAndLabelsBothWays) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"full", "controllo completo"}, {"FULL", "controllo completo"}, {"Controllo Completo", "full"},
                 {"none", "nessuna"},            {"nessuna", "none"},           {"view", "visualizza"},
                 {"admin", ""},                  {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(MapRightLevel(c.in), c.out) << c.in;
}

TEST_F(UsersEditorTest, NewProfileWritesOneRowPerFeatureWithTheChosenLevels) {
    auto d = open(1, "");
    EXPECT_EQ(d->windowTitle(), "Nuovo profilo");
    QTableWidget* grid = d->rightsGrid();
    d->show();
    EXPECT_TRUE(grid->isVisible()) << "a profile shows its rights, not the user's page";
    const int features = count(fx_.base(), "SELECT COUNT(*) FROM Features WHERE Chiave <> ''");
    ASSERT_EQ(grid->rowCount(), features);
    for (int r = 0; r < grid->rowCount(); ++r) EXPECT_EQ(grid->item(r, 3)->text(), "nessuna");

    test::ScriptedPopups popups;
    popups.choose("full").choose("view").choose("allenabled").choose("none");
    prompter_.answer(PromptAnswer::No);  // "Abilitare tutte le funzionalità?"
    d->RightsPopup(rowOf(grid, 1, "app\\quit"));
    d->RightsPopup(rowOf(grid, 1, "help\\about"));
    d->RightsPopup(0);  // Abilita tutto, answered No: nothing changes
    d->RightsPopup(rowOf(grid, 1, "help\\about"));
    EXPECT_EQ(prompter_.asked().at(0).text, "Abilitare tutte le funzionalità?");

    d->setText("txt(7)", "Operatori");
    d->setText("txt(8)", "Operatori di sportello");
    ASSERT_TRUE(d->Confirm());
    EXPECT_EQ(count(fx_.base(), "SELECT COUNT(*) FROM Rights WHERE Profilo = 'Operatori'"), features);
    EXPECT_EQ(count(fx_.base(), "SELECT COUNT(*) FROM Rights WHERE Profilo = 'Operatori' AND "
                                "(ctlLocked IS NOT NULL OR ctlHidden IS NOT NULL)"),
              0);
    EXPECT_EQ(level("Operatori", "app\\quit"), "full");
    EXPECT_EQ(level("Operatori", "help\\about"), "none");
    EXPECT_EQ(level("Operatori", "app\\logoff"), "none");

    // Reopened, the stored levels show as labels; a capital code too; an
    // unknown one, which allows nothing, as "nessuna", and is saved so.
    fx_.base().execute("UPDATE Rights SET Abilitazione = 'PRINT' WHERE Profilo = 'Operatori' AND Chiave = 'app\\logoff'");
    fx_.base().execute("UPDATE Rights SET Abilitazione = 'boh' WHERE Profilo = 'Operatori' AND Chiave = 'help\\about'");
    auto again = open(1, "Operatori");
    EXPECT_EQ(again->text("txt(8)"), "Operatori di sportello");
    QTableWidget* g = again->rightsGrid();
    EXPECT_EQ(g->item(rowOf(g, 1, "app\\quit"), 3)->text(), "controllo completo");
    EXPECT_EQ(g->item(rowOf(g, 1, "app\\logoff"), 3)->text(), "stampa");
    EXPECT_EQ(g->item(rowOf(g, 1, "help\\about"), 3)->text(), "nessuna");
    ASSERT_TRUE(again->Confirm());
    EXPECT_EQ(level("Operatori", "help\\about"), "none");
    EXPECT_EQ(level("Operatori", "app\\logoff"), "print");
}

// A profile's rights name each procedure as the menus do, without the access-key
// marks of their captions ("Cambia &azienda..."), and no column cuts its text.
TEST_F(UsersEditorTest, TheRightsShowAScreenfulOfProceduresWholeWithoutAccessKeyMarks) {
    ASSERT_GT(count(fx_.base(), "SELECT COUNT(*) FROM Features WHERE Chiave <> '' AND Descrizione LIKE '%&%'"), 0);
    auto d = open(1, "");
    d->show();
    QTableWidget* grid = d->rightsGrid();
    ASSERT_GT(grid->rowCount(), 0);
    for (int r = 0; r < grid->rowCount(); ++r)
        EXPECT_FALSE(grid->item(r, 2)->text().contains(QLatin1Char('&'))) << grid->item(r, 2)->text().toStdString();
    EXPECT_EQ(test::CutCells(grid, grid->rowCount()), QStringList());
    // A screenful of them at a time, the window within a 1366x768 screen.
    QApplication::processEvents();
    EXPECT_GE(grid->viewport()->height() / grid->rowHeight(0), 12);
    EXPECT_LE(d->frameGeometry().height(), 768 - 60);
    EXPECT_LE(d->frameGeometry().width(), 1366);
}

TEST_F(UsersEditorTest, NewUserLogsInWithItsPasswordAndSeesOnlyItsRights) {
    addProfile("Operatori");
    fx_.base().execute("INSERT INTO Rights (Profilo, Chiave, Abilitazione) VALUES ('Operatori', 'app\\quit', 'full'), "
                       "('Operatori', 'help\\about', 'none')");
    fx_.session().UserName = "Supervisore";
    auto d = open(0, "");
    EXPECT_EQ(d->windowTitle(), "Nuovo utente");
    QTableWidget* companies = d->companiesGrid();
    ASSERT_EQ(companies->rowCount(), 2);  // DEMO and DEMO_P
    // The second tab shows the companies' page.
    d->show();
    EXPECT_FALSE(companies->isVisible());
    d->findChild<QTabBar*>("tbs")->setCurrentIndex(1);
    EXPECT_TRUE(companies->isVisible());
    typeUser(*d, "mrossi", "Segreta1", "Segreta1");
    EXPECT_EQ(db::LookupConnection(), &fx_.base());  // the profile is decoded in the base database
    companies->item(rowOf(companies, 1, "DEMO"), 0)->setCheckState(Qt::Checked);
    ASSERT_TRUE(d->Confirm());
    EXPECT_TRUE(prompter_.asked().empty());
    EXPECT_EQ(db::LookupConnection(), &fx_.company());

    db::Recordset row = fx_.base().query("SELECT * FROM Accounts WHERE Codice = 'mrossi'");
    EXPECT_TRUE(IsPasswordHash(row.text("Pwd")));
    EXPECT_EQ(row.text("User"), "Supervisore");  // the session user, never empty
    EXPECT_EQ(row.integer("Mode"), 2);
    EXPECT_EQ(row.integer("Stato"), 0);
    EXPECT_EQ(count(fx_.base(), "SELECT COUNT(*) FROM TbUtenti2 WHERE Codice_Utente_UT2 = 'mrossi'"), 1);

    // Logging in as that user: the password works, the profile's rights are the ones looked up.
    EXPECT_EQ(usrGetUser(fx_.base(), "mrossi", "segreta1"), kUserUnknownOrWrongPassword);
    EXPECT_EQ(usrGetUser(fx_.base(), "mrossi", "Segreta1"), kUserOk);
    QString profile, description;
    ASSERT_EQ(usrGetProfile(fx_.base(), "mrossi", profile, description), kUserOk);
    fx_.session().UserProfile = profile;
    EXPECT_EQ(fx_.app().GetKeyRights("app\\quit").value(0), "FULL");
    EXPECT_EQ(fx_.app().GetKeyRights("help\\about").value(0), "NONE");
    // A key of the menus the profile has no row for is closed to it, as the program reads it.
    EXPECT_EQ(fx_.app().GetKeyRights("app\\logoff").value(0), "NONE");

    // Saved again with both password boxes empty, the password stays.
    const QString hash = row.text("Pwd");
    auto edit = open(0, "mrossi");
    EXPECT_EQ(edit->text("txt(2)"), "");
    EXPECT_EQ(edit->companiesGrid()->item(rowOf(edit->companiesGrid(), 1, "DEMO"), 0)->checkState(), Qt::Checked);
    edit->setText("txt(1)", "Mario Rossi jr");
    ASSERT_TRUE(edit->Confirm());
    EXPECT_EQ(fx_.base().query("SELECT Pwd FROM Accounts WHERE Codice = 'mrossi'").text("Pwd"), hash);
    EXPECT_EQ(fx_.base().query("SELECT Mode FROM Accounts WHERE Codice = 'mrossi'").integer("Mode"), 1);
}

TEST_F(UsersEditorTest, SavesThatCreateAnAccountAskBeforeAnEmptyPassword) {
    addProfile("Operatori");
    {
        auto d = open(0, "");
        typeUser(*d, "nuovo", "", "");
        d->SelectAllCompanies(true);
        prompter_.answer(PromptAnswer::No);
        EXPECT_FALSE(d->Confirm());
        EXPECT_EQ(count(fx_.base(), "SELECT COUNT(*) FROM Accounts WHERE Codice = 'nuovo'"), 0);
        prompter_.answer(PromptAnswer::Yes);
        ASSERT_TRUE(d->Confirm());
        EXPECT_TRUE(VerifyPasswordHash(fx_.base().query("SELECT Pwd FROM Accounts WHERE Codice = 'nuovo'").text("Pwd"), ""));
    }
    // An existing account whose code is changed in the box becomes a new account: asked again.
    auto d = open(0, "nuovo");
    d->setText("txt(0)", "nuovo2");
    prompter_.answer(PromptAnswer::No);
    EXPECT_FALSE(d->Confirm());
    ASSERT_EQ(prompter_.asked().size(), 3u);
    EXPECT_TRUE(prompter_.asked().back().text.contains("nuovo2"));
    EXPECT_EQ(count(fx_.base(), "SELECT COUNT(*) FROM Accounts WHERE Codice = 'nuovo2'"), 0);
}

TEST_F(UsersEditorTest, RefusedAccounts) {
    addProfile("Operatori");
    const struct {
        const char* code;
        const char* password;
        const char* confirm;
        const char* message;
    } cases[] = {
        {"administrator", "x", "x",
         "Impossibile utilizzare il codice 'Administrator': è riservato all'amministratore del sistema. Scegliere un "
         "altro nome utente."},
        {"mrossi", "Segreta", "segreta", "Attenzione: le password digitate non coincidono! Ridigitare le password!"},
        {"", "x", "x", "Il valore richiesto è obbligatorio: \"Nome utente\"."},
    };
    for (const auto& c : cases) {
        auto d = open(0, "");
        typeUser(*d, c.code, c.password, c.confirm);
        d->SelectAllCompanies(true);
        prompter_.answer(PromptAnswer::Ok);
        EXPECT_FALSE(d->Confirm()) << c.code;
        ASSERT_FALSE(prompter_.asked().empty());
        EXPECT_TRUE(prompter_.asked().back().text.startsWith(QString::fromUtf8(c.message)))
            << prompter_.asked().back().text.toStdString();
    }
    EXPECT_EQ(count(fx_.base(), "SELECT COUNT(*) FROM Accounts"), 1);

    // No company ticked: asked, and No keeps the dialog open.
    auto d = open(0, "");
    typeUser(*d, "mrossi", "x", "x");
    prompter_.answer(PromptAnswer::No);
    EXPECT_FALSE(d->Confirm());
    EXPECT_TRUE(prompter_.asked().back().text.startsWith("Attenzione: non è stata abilitata alcuna azienda per l'utente mrossi!"));

    // The system account can be edited, but not its code, profile or state.
    auto admin = open(0, "Administrator");
    EXPECT_TRUE(forms::IsLocked(admin->control("txt(0)")));
    EXPECT_TRUE(forms::IsLocked(admin->control("txt(4)")));
    admin->setText("txt(1)", "Amministratore");
    ASSERT_TRUE(admin->Confirm());
    EXPECT_EQ(fx_.base().query("SELECT Nominativo FROM Accounts WHERE Codice = 'Administrator'").text("Nominativo"),
              "Amministratore");
}

// The "..." button sits on the profile's line and opens the list of the
// profiles of the base database; an empty required field is reported when the
// account is confirmed, not while the user moves from field to field.
TEST_F(UsersEditorTest, ProfileListButtonAndRequiredFieldsAtConfirmation) {
    addProfile("Operatori");
    auto d = open(0, "");
    d->show();
    QApplication::setActiveWindow(d.get());
    QWidget* profile = d->control("txt(4)");
    QPushButton* browse = d->findChild<QPushButton*>("cmdBrowse");
    const int middle = browse->mapTo(d.get(), browse->rect().center()).y();
    const int top = profile->mapTo(d.get(), QPoint(0, 0)).y();
    EXPECT_TRUE(middle >= top && middle < top + profile->height());

    forms::FieldList shown;
    db::Connection* read = nullptr;
    forms::SetFieldListOpener([&](QWidget* control, const forms::FieldList& list, int, int) {
        shown = list;
        read = CurrentSession().company;
        qobject_cast<QLineEdit*>(control)->setText("Operatori");
        return true;
    });
    browse->click();
    forms::SetFieldListOpener({});
    EXPECT_EQ(shown.title, "Elenco profili");
    EXPECT_EQ(read, fx_.app().cnnb.get());
    EXPECT_NE(CurrentSession().company, fx_.app().cnnb.get());
    EXPECT_EQ(d->text("txt(4)"), "Operatori");

    // Leaving the empty code shows nothing (an unexpected box fails the test).
    d->control("txt(0)")->setFocus();
    d->control("txt(1)")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), d->control("txt(1)"));
    EXPECT_TRUE(prompter_.asked().empty());
}

TEST_F(UsersEditorTest, Deletes) {
    addProfile("Operatori");
    fx_.base().execute("INSERT INTO Accounts (Codice, Nominativo, Profilo, Stato) VALUES "
                       "('a', 'A', 'Operatori', 0), ('b', 'B', 'Operatori', 0)");
    fx_.base().execute("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2) VALUES ('a', 'DEMO')");
    frmUsrMgr d(fx_.app());

    d.ItemType = 1;
    d.ItemName = "administrators";
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(d.Delete());
    EXPECT_EQ(prompter_.asked().back().text, "Impossibile eliminare il profilo di sistema Administrators!");

    d.ItemName = "Operatori";
    prompter_.answer(PromptAnswer::Yes).answer(PromptAnswer::Ok);
    EXPECT_FALSE(d.Delete());
    EXPECT_EQ(prompter_.asked().back().text,
              "Il profilo 'Operatori' è associato a 2 utente/i.\nPer eliminare il profilo è necessario che nessun "
              "utente appartenga al gruppo 'Operatori'.");

    d.ItemType = 0;
    d.ItemName = "ADMINISTRATOR";
    prompter_.answer(PromptAnswer::Ok);
    EXPECT_FALSE(d.Delete());
    d.ItemName = "a";
    prompter_.answer(PromptAnswer::No);
    EXPECT_FALSE(d.Delete());
    prompter_.answer(PromptAnswer::Yes);
    EXPECT_TRUE(d.Delete());
    EXPECT_EQ(prompter_.asked().back().text, "Eliminare l'account utente 'a' ?");
    EXPECT_EQ(count(fx_.base(), "SELECT COUNT(*) FROM Accounts WHERE Codice = 'a'"), 0);
    EXPECT_EQ(count(fx_.base(), "SELECT COUNT(*) FROM TbUtenti2 WHERE Codice_Utente_UT2 = 'a'"), 0);
}

// With a company database that holds the menu and rights tables, the editor,
// its save and the delete of a profile use them; the profile itself stays in
// the base database.
TEST_F(UsersEditorTest, CompanyRightsDatabase) {
    db::Connection& company = fx_.company();
    for (const char* table : {"Features", "Rights"}) db::CreateCatalogueTable(company, schema::BaseCatalogue(), table);
    company.execute("INSERT INTO Features (ID, Chiave, Descrizione) VALUES (1, '', 'Menu'), "
                    "(2, 'archivi\\clienti', 'Clienti'), (3, 'archivi\\azienda', 'Azienda')");
    auto d = open(1, "");
    EXPECT_EQ(d->rightsGridCaption(), "Elenco procedure e abilitazioni:  - Funzionalità azienda DEMO");
    ASSERT_EQ(d->rightsGrid()->rowCount(), 2);
    test::ScriptedPopups popups;
    popups.choose("edit");
    d->RightsPopup(0);
    d->setText("txt(7)", "Contabili");
    d->setText("txt(8)", "Ufficio contabilità");
    ASSERT_TRUE(d->Confirm());
    EXPECT_EQ(level("Contabili", "archivi\\clienti", &company), "edit");
    EXPECT_EQ(level("Contabili", "archivi\\azienda", &company), "none");
    EXPECT_EQ(count(fx_.base(), "SELECT COUNT(*) FROM Rights WHERE Profilo = 'Contabili'"), 0);
    EXPECT_EQ(count(fx_.base(), "SELECT COUNT(*) FROM Profiles WHERE Profilo = 'Contabili'"), 1);

    frmUsrMgr del(fx_.app());
    del.ItemType = 1;
    del.ItemName = "Contabili";
    prompter_.answer(PromptAnswer::Yes);
    EXPECT_TRUE(del.Delete());
    EXPECT_EQ(count(company, "SELECT COUNT(*) FROM Rights"), 0);
    EXPECT_EQ(count(fx_.base(), "SELECT COUNT(*) FROM Profiles WHERE Profilo = 'Contabili'"), 0);
}

}  // namespace
