/*
 * Drives the updater's folder prompt through its own field and buttons, while scripted prompters
 * and file dialogs answer in the user's place. The outcome is read from Tag(), which starts as
 * "CANCEL" and turns to "OK" once the OK button accepts the typed folder. One test keeps a single
 * prompt open through refused folders until one is taken; the other covers the picker and the two
 * ways of giving up.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "frmUpdate.h"
#include "support/ScriptedDialogs.h"
#include "support/ScriptedPrompter.h"

using namespace velmarp;
using namespace velmarp::updater;

namespace {

// An installation folder holding the main program, and one without it.
struct Folders {
    Folders() {
        QDir().mkpath(program);
        QDir().mkpath(empty);
        QFile file(program + "/velmarp");
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    // Must stay the first member: the three paths below are built from it during initialisation,
    // before the constructor body creates two of them.
    QTemporaryDir root;
    QString program = root.filePath("velmarp");
    QString empty = root.filePath("vuota");
    QString missing = root.filePath("mancante");
};

}  // namespace

TEST(FolderPromptTest, OkChecksTheTypedFolderAndOnlyTheProgramsFolderIsTaken) {
    Folders f;
    frmUpdate prompt;
    EXPECT_EQ(prompt.windowTitle(), "V.E.L.M.A.R. - Aggiornamento");
    EXPECT_EQ(prompt.browseButton()->toolTip(), "Cerca la cartella di Velmar...");
    EXPECT_EQ(prompt.Tag(), "CANCEL");
    prompt.show();
    struct Case {
        QString folder;
        std::vector<PromptAnswer> answers;
        const char* firstText;
        bool taken;
    };
    // The accepted folder has to come last, because it hides the prompt and the refused cases
    // expect it still visible with its tag at "CANCEL".
    const std::vector<Case> cases{
        {f.missing, {PromptAnswer::No}, "Impossibile accedere alla cartella '", false},
        {f.empty, {PromptAnswer::Ok}, "Impossibile trovare il file di programma di Velmar", false},
        {f.program, {}, nullptr, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.folder.toStdString());
        test::ScriptedPrompter prompter;
        for (PromptAnswer a : k.answers) prompter.answer(a);
        prompt.folderField()->setText(k.folder);
        prompt.okButton()->click();
        ASSERT_EQ(prompter.asked().size(), k.answers.size());
        if (k.firstText) {
            EXPECT_TRUE(prompter.asked()[0].text.startsWith(k.firstText));
        }
        EXPECT_EQ(prompt.isVisible(), !k.taken);
        EXPECT_EQ(prompt.Tag(), k.taken ? "OK" : "CANCEL");
    }
    EXPECT_EQ(prompt.folder(), f.program);
}

TEST(FolderPromptTest, ThePickerFillsTheFieldAndAnnullaOrClosingGivesUp) {
    Folders f;
    // Answers are used in order: the first click gets the program folder, the second an empty
    // path, which is how a cancelled picker reports.
    test::ScriptedFileDialogs dialogs;
    dialogs.answer(f.program).answer(QString());
    frmUpdate prompt;
    prompt.show();
    prompt.folderField()->setText("/scritta/a/mano");
    prompt.browseButton()->click();
    EXPECT_EQ(prompt.folderField()->text(), f.program);
    prompt.browseButton()->click();  // cancelled: the field keeps what it had
    EXPECT_EQ(prompt.folderField()->text(), f.program);
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.asked()[0].kind, test::FileDialogRequest::Folder);
    EXPECT_EQ(dialogs.asked()[0].caption, "Posizionamento cartella di V.E.L.M.A.R.");

    prompt.cancelButton()->click();
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_EQ(prompt.Tag(), "CANCEL");

    frmUpdate closed;
    closed.show();
    // A valid folder is typed first, to show that closing the window does not accept it.
    closed.folderField()->setText(f.program);
    closed.close();
    EXPECT_EQ(closed.Tag(), "CANCEL");
    EXPECT_EQ(closed.result(), QDialog::Rejected);
}
