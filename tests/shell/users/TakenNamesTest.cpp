// "Utenti e profili" of the control panel, on both engines: a new profile or
// user named like a stored one is refused with a message naming it, the cursor
// left in the name and nothing written; the last profile through which an
// account may administer users and profiles never loses that right.
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "AdminFixture.h"
#include "controlpanel/frmConfig.h"
#include "support/ScriptedPopups.h"
#include "support/ScriptedPrompter.h"
#include "users/frmUsrMgr.h"

using namespace velmarp;

namespace {

// The row of the rights grid holding the users' key.
int UsersRightRow(frmUsrMgr& editor) {
    // Column 1 of the grid holds the key. It is compared without regard to case, and -1 means that
    // no row has it.
    QTableWidget* grid = editor.rightsGrid();
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 1)->text().compare(QLatin1String("tools\\usrmgr"), Qt::CaseInsensitive) == 0) return r;
    return -1;
}

// The tests share one pattern: store the starting rows, take a copy with tables(), drive the panel
// and its editor through fromPanel, and compare the tables again. A refusal must leave the copy
// unchanged. The fixture is new for each test, so no account or profile carries over from one to
// the next.
class TakenNames : public ::testing::TestWithParam<db::Engine> {
protected:
    // Every row of the users' and profiles' tables, sorted.
    QStringList tables() {
        QStringList rows;
        // Each statement has to end with its table name, since the last word of the text becomes
        // the prefix of its rows. A WHERE or ORDER BY added here would spoil that prefix.
        for (const char* sql : {"SELECT Codice, Nominativo, Profilo, Email, Note, Stato, Pwd FROM Accounts",
                                "SELECT Codice_Utente_UT2, Codice_Ditta_UT2 FROM TbUtenti2",
                                "SELECT Profilo, Descrizione FROM Profiles",
                                "SELECT Profilo, Chiave, Abilitazione FROM Rights"}) {
            db::Recordset r = fx_.base().query(QString::fromLatin1(sql));
            for (r.moveFirst(); !r.isEmpty() && !r.eof(); r.moveNext()) {
                QStringList cells;
                for (int i = 0; i < r.fieldCount(); ++i) cells << r.value(i).toText();
                rows << QString::fromLatin1(sql).section(QLatin1Char(' '), -1) + QLatin1Char(':') +
                            cells.join(QLatin1Char('|'));
            }
        }
        // The statements ask for no order, so the rows are sorted to keep a mere change of order
        // from looking like a change of data.
        rows.sort();
        return rows;
    }
    // The panel's popup entry ("new" or "edit") on its users or profiles list,
    // the editor it opens worked by `work`.
    void fromPanel(const QString& section, const QString& entry, const QString& item,
                   const std::function<void(frmUsrMgr&)>& work) {
        frmConfig panel(fx_.app());
        panel.Section = QStringLiteral("velmar\\usrmgr");
        panel.Init();
        ASSERT_TRUE(panel.selectSection(section));
        // An empty item leaves the selection alone, which suits "new". Otherwise exactly one row
        // must match, so the entry chosen later acts on a known user or profile.
        if (!item.isEmpty()) {
            const auto found = panel.list()->findItems(item, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << item.toStdString();
            panel.list()->setCurrentItem(found.front());
        }
        bool shown = false;
        // The hook stands in for the way the panel shows its editor. Since show() returns at once,
        // work runs straight after it, still inside MenuUtentiProfili, and it has to leave the
        // editor closed, by a save or by reject().
        panel.showEditor = [&](frmUsrMgr& editor) {
            shown = true;
            editor.show();
            work(editor);
        };
        test::ScriptedPopups popups;
        // The choice is queued before the menu opens, because the popup is answered from the
        // script while MenuUtentiProfili runs.
        popups.choose(entry);
        panel.MenuUtentiProfili();
        // An empty work converts to false, so passing {} states that no editor may appear.
        EXPECT_EQ(shown, bool(work));  // no editor shows for a delete
    }
    // The button is found by its caption, mnemonic mark included. The result is null if no button
    // carries it, and the tests click it directly.
    static QPushButton* ok(frmUsrMgr& editor) {
        for (QPushButton* b : editor.findChildren<QPushButton*>())
            if (b->text() == QLatin1String("&OK")) return b;
        return nullptr;
    }
    // State 0 is an active account and -1 a suspended one.
    void addAccount(const QString& code, const QString& profile, int state) {
        fx_.base().execute("INSERT INTO Accounts (Codice, Nominativo, Profilo, Email, Note, Stato) VALUES (?, ?, ?, "
                           "'a@example.it', 'nota', ?)",
                           {Value(code), Value(QStringLiteral("Anna Bianchi")), Value(profile), Value(state)});
        // One row for each company in TabDitte, so the account is linked to all of them.
        fx_.base().execute("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2, Denominazione_UT2) "
                           "SELECT ?, Codice_Ditta, Denominazione FROM TabDitte",
                           {Value(code)});
    }
    // A profile that may administer users and profiles, or not.
    void addProfile(const QString& name, const char* usersLevel) {
        // The tests pass "full" for a profile that may administer users and "none" for one that
        // may not.
        fx_.base().execute("INSERT INTO Profiles (Profilo, Descrizione) VALUES (?, 'Profilo di prova')", {Value(name)});
        fx_.base().execute("INSERT INTO Rights (Profilo, Chiave, Abilitazione) VALUES (?, 'tools\\usrmgr', ?)",
                           {Value(name), Value(QString::fromLatin1(usersLevel))});
    }

    test::AdminFixture fx_{GetParam()};
    test::ScriptedPrompter prompter_;
};

TEST_P(TakenNames, ANewProfileNamedLikeAStoredOneIsRefused) {
    addProfile(QStringLiteral("Operatori"), "none");
    // Taken after the preparation, so a difference at the end can only come from the editor.
    const QStringList before = tables();
    // The first name differs from the stored profile only in case, the second is an exact match.
    // Both must count as taken.
    for (const char* name : {"administrators", "Operatori"}) {
        SCOPED_TRACE(name);
        fromPanel(QStringLiteral("PROFILES"), QStringLiteral("new"), QString(), [&](frmUsrMgr& editor) {
            editor.setText("txt(7)", QString::fromLatin1(name));
            editor.setText("txt(8)", QStringLiteral("Nuovo profilo"));
            // The refusal is shown during the click, so its answer must be waiting before the
            // button is pressed.
            prompter_.answer(PromptAnswer::Ok);
            ok(editor)->click();
            EXPECT_TRUE(editor.isVisible()) << "the editor stays open";
            ASSERT_FALSE(prompter_.asked().empty());
            EXPECT_TRUE(prompter_.asked().back().text.contains(QStringLiteral("'%1'").arg(QLatin1String(name))))
                << prompter_.asked().back().text.toStdString();
            // The editor's own focusWidget() is asked because it gives the focused child even when
            // the window itself is not active.
            EXPECT_EQ(editor.focusWidget(), editor.control("txt(7)"));
            // Closes the refused editor so that the panel can finish and the next name starts with
            // a new one.
            editor.reject();
        });
    }
    // Joined into plain strings, the two lists print readably when they differ.
    EXPECT_EQ(tables().join("\n").toStdString(), before.join("\n").toStdString());
    // Two names were tried and two answers queued. None left over means that each attempt really
    // did show a message.
    EXPECT_EQ(prompter_.pending(), 0);
}

TEST_P(TakenNames, ANewUserWithAStoredCodeIsRefused) {
    addAccount(QStringLiteral("Bianchi"), QStringLiteral("Administrators"), 0);
    const QStringList before = tables();
    // As with profiles, one code differs only in case and the other is identical.
    for (const char* code : {"bianchi", "Administrator"}) {
        SCOPED_TRACE(code);
        fromPanel(QStringLiteral("USERS"), QStringLiteral("new"), QString(), [&](frmUsrMgr& editor) {
            editor.setText("txt(0)", QString::fromLatin1(code));
            // The other fields are filled in properly, with matching passwords, a stored profile
            // and all companies chosen, so the code is the one thing left to refuse.
            editor.setText("txt(1)", QStringLiteral("Mario Rossi"));
            editor.setText("txt(2)", QStringLiteral("pw"));
            editor.setText("txt(3)", QStringLiteral("pw"));
            editor.setText("txt(4)", QStringLiteral("Administrators"));
            editor.setText("txt(5)", QStringLiteral("m@example.it"));
            editor.SelectAllCompanies(true);
            prompter_.answer(PromptAnswer::Ok);
            ok(editor)->click();
            EXPECT_TRUE(editor.isVisible()) << "the editor stays open";
            ASSERT_FALSE(prompter_.asked().empty());
            // Case is ignored here, so the message may name the code as typed or as stored:
            // bianchi and Bianchi both pass.
            EXPECT_TRUE(prompter_.asked().back().text.contains(QString::fromLatin1(code), Qt::CaseInsensitive))
                << prompter_.asked().back().text.toStdString();
            EXPECT_EQ(editor.focusWidget(), editor.control("txt(0)"));
            editor.reject();
        });
    }
    EXPECT_EQ(tables().join("\n").toStdString(), before.join("\n").toStdString());
    EXPECT_EQ(prompter_.pending(), 0);
}

// The level of "tools\usrmgr" taken down to "nessuna" from the properties of a profile.
void TakeUsersRightAway(frmUsrMgr& editor) {
    // The popup entry is chosen by its key "none", while column 3 of the grid then shows the
    // Italian word "nessuna".
    test::ScriptedPopups popups;
    popups.choose(QStringLiteral("none"));
    const int row = UsersRightRow(editor);
    // A failed assertion leaves only this helper, and the calling test goes on.
    ASSERT_GE(row, 0);
    editor.RightsPopup(row);
    EXPECT_EQ(editor.rightsGrid()->item(row, 3)->text(), "nessuna");
}

TEST_P(TakenNames, TheLastProfileThatAdministersUsersKeepsThatRight) {
    // Reads the stored level straight from the database, so it shows what was saved and not what
    // the editor displays.
    const auto levelOf = [this](const char* profile) {
        return fx_.base()
            .query("SELECT Abilitazione FROM Rights WHERE Profilo = ? AND Chiave = 'tools\\usrmgr'",
                   {Value(QString::fromLatin1(profile))})
            .value(0)
            .toText();
    };
    // A profile able to administer users that no active account holds does not count.
    addProfile(QStringLiteral("Gestori"), "full");
    addAccount(QStringLiteral("Sospeso"), QStringLiteral("Gestori"), -1);
    const QStringList before = tables();
    fromPanel(QStringLiteral("PROFILES"), QStringLiteral("edit"), QStringLiteral("Administrators"), [&](frmUsrMgr& editor) {
        TakeUsersRightAway(editor);
        prompter_.answer(PromptAnswer::Ok);
        ok(editor)->click();
        EXPECT_TRUE(editor.isVisible()) << "the editor stays open";
        ASSERT_FALSE(prompter_.asked().empty());
        EXPECT_TRUE(prompter_.asked().back().text.contains(QStringLiteral("'Administrators'")))
            << prompter_.asked().back().text.toStdString();
        // The cursor is put on the row of the right that may not be taken away, so the user sees
        // what the message is about.
        EXPECT_EQ(editor.rightsGrid()->currentRow(), UsersRightRow(editor));
        editor.reject();
    });
    EXPECT_EQ(tables().join("\n").toStdString(), before.join("\n").toStdString());

    // With an active account of another profile able to administer users, it may.
    addAccount(QStringLiteral("Gestore"), QStringLiteral("Gestori"), 0);
    fromPanel(QStringLiteral("PROFILES"), QStringLiteral("edit"), QStringLiteral("Administrators"), [&](frmUsrMgr& editor) {
        TakeUsersRightAway(editor);
        // No answer is queued this time: a permitted save is expected to close the editor without
        // a message.
        ok(editor)->click();
        EXPECT_FALSE(editor.isVisible()) << "saved and closed";
    });
    EXPECT_EQ(levelOf("Administrators"), "none");
    // And then that other profile is the last one.
    fromPanel(QStringLiteral("PROFILES"), QStringLiteral("edit"), QStringLiteral("Gestori"), [&](frmUsrMgr& editor) {
        // Administrators has just lost the right and Sospeso is suspended, so Gestore, through
        // this profile, is the one active account still able to administer users.
        TakeUsersRightAway(editor);
        prompter_.answer(PromptAnswer::Ok);
        ok(editor)->click();
        EXPECT_TRUE(editor.isVisible()) << "the editor stays open";
        editor.reject();
    });
    EXPECT_EQ(levelOf("Gestori"), "full");
    // Nor may the last account that administers users be suspended or given a profile without that right.
    const QStringList held = tables();
    // Two ways to the same loss: suspending Gestore, or moving it to another profile. The message
    // must name the account here, where it named the profile before.
    for (const char* change : {"state", "profile"}) {
        SCOPED_TRACE(change);
        fromPanel(QStringLiteral("USERS"), QStringLiteral("edit"), QStringLiteral("Gestore"), [&](frmUsrMgr& editor) {
            if (QByteArray(change) == "state") {
                // The state is picked by its full text in the list, number included, so the test
                // does not depend on its position.
                auto* state = qobject_cast<QComboBox*>(editor.control("cbo(0)"));
                state->setCurrentIndex(state->findText(QStringLiteral("-1: Sospeso")));
            } else {
                // Administrators no longer has the right after the save above, which is why moving
                // Gestore there would leave nobody able to administer users.
                editor.setText("txt(4)", QStringLiteral("Administrators"));
            }
            prompter_.answer(PromptAnswer::Ok);
            ok(editor)->click();
            EXPECT_TRUE(editor.isVisible()) << "the editor stays open";
            ASSERT_FALSE(prompter_.asked().empty());
            EXPECT_TRUE(prompter_.asked().back().text.contains(QStringLiteral("'Gestore'")))
                << prompter_.asked().back().text.toStdString();
            editor.reject();
        });
    }
    EXPECT_EQ(tables().join("\n").toStdString(), held.join("\n").toStdString());
    EXPECT_EQ(prompter_.pending(), 0);
}

// The last active account that may administer users is not deleted either:
// refused with the message of its suspension, before the question.
TEST_P(TakenNames, TheLastAccountThatAdministersUsersIsNotDeleted) {
    addProfile(QStringLiteral("Gestori"), "full");
    addAccount(QStringLiteral("Gestore"), QStringLiteral("Gestori"), 0);
    // With Administrator suspended, Gestore is the only active account left whose profile holds
    // the right.
    fx_.base().execute("UPDATE Accounts SET Stato = -1 WHERE Codice = 'Administrator'");
    const QStringList before = tables();
    // The queued answer is Yes on purpose. If the question came up in place of the refusal, Yes
    // would confirm the deletion and the comparison of the tables below would fail.
    prompter_.answer(PromptAnswer::Yes);
    fromPanel(QStringLiteral("USERS"), QStringLiteral("del"), QStringLiteral("Gestore"), {});
    ASSERT_FALSE(prompter_.asked().empty());
    EXPECT_TRUE(prompter_.asked().back().text.contains(QStringLiteral("l'ultimo utente attivo")))
        << prompter_.asked().back().text.toStdString();
    EXPECT_EQ(tables().join("\n").toStdString(), before.join("\n").toStdString());
    // One answer queued and one used: the refusal was the only message, with no question after it.
    EXPECT_EQ(prompter_.pending(), 0);
    // Once another active account may administer users, it may be deleted.
    addAccount(QStringLiteral("Secondo"), QStringLiteral("Gestori"), 0);
    // Now the same Yes answers the real question, and the account goes.
    prompter_.answer(PromptAnswer::Yes);
    fromPanel(QStringLiteral("USERS"), QStringLiteral("del"), QStringLiteral("Gestore"), {});
    EXPECT_TRUE(fx_.base().query("SELECT Codice FROM Accounts WHERE Codice = 'Gestore'").isEmpty());
    EXPECT_EQ(prompter_.pending(), 0);
}

VELMARP_ON_BOTH_ENGINES(TakenNames);

}  // namespace
