/*
 * Drives the attachment list without a user: files come in through setBuffer, AddFile or
 * dropFiles, the actions are called directly, and ScriptedPrompter answers the message boxes.
 * Buffer() counts from 1, with an empty entry at 0 that FileCount() leaves out, while the rows of
 * the list widget count from 0. Buffer entry n is therefore row n - 1.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "fileview/FileView.h"
#include "files/Shell.h"
#include "support/ScriptedPrompter.h"

using namespace velmarp;

TEST(FileView, BufferRoundTripClearAndRemove) {
    FileView view;
    view.Clear();
    EXPECT_EQ(view.FileCount(), 0);
    // Even an empty view gives back the blank entry 0, so the size is FileCount() + 1.
    ASSERT_EQ(view.Buffer().size(), 1);
    EXPECT_TRUE(view.Buffer()[0].fileName.isEmpty());
    EXPECT_FALSE(view.removeButton()->isEnabled());

    // The entries passed in have no blank one in front: these three become 1 to 3. The files need
    // not exist.
    view.setBuffer({{"Contratto", "/nessuna/cartella/contratto.pdf"},
                    {"Fattura", "/nessuna/cartella/fattura.pdf"},
                    {"", "/nessuna/cartella/lettera.odt"}});
    EXPECT_EQ(view.FileCount(), 3);
    EXPECT_TRUE(view.removeButton()->isEnabled());
    EXPECT_EQ(view.Buffer()[3].title, "lettera");  // empty title: the file's name
    EXPECT_TRUE(view.Buffer()[1].tag.isEmpty());

    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Yes);
    // Row 1 is entry 2, "Fattura". Once it is removed, "lettera" moves from 3 to 2 and leaves no
    // gap.
    view.list()->setCurrentRow(1);
    view.removeSelected();
    ASSERT_EQ(view.FileCount(), 2);
    EXPECT_EQ(view.Buffer()[1].title, "Contratto");
    EXPECT_EQ(view.Buffer()[2].title, "lettera");
    EXPECT_TRUE(prompter.asked()[0].text.startsWith("Eliminare l'allegato 'Fattura' ?\n"));
}

TEST(FileView, DropAddsOnlyTheFirstFileUnlessTheHostStopsIt) {
    QTemporaryDir dir;
    const QString first = dir.filePath("primo.txt");
    QFile(first).open(QIODevice::WriteOnly);
    FileView view;
    view.dropFiles({first, dir.filePath("secondo.txt")});
    ASSERT_EQ(view.FileCount(), 1);
    EXPECT_EQ(view.Buffer()[1].fileName, first);
    // Returning true tells the view that the host stops the drop, so the count stays at 1.
    view.beforeDrop = [](const QStringList&) { return true; };
    view.dropFiles({first});
    EXPECT_EQ(view.FileCount(), 1);
}

TEST(FileView, AProgramOrALauncherIsNotOpenedAndTheMessageNamesIt) {
    QTemporaryDir dir;
    const auto write = [&](const char* name, const QByteArray& content, QFileDevice::Permissions mode) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        // EXPECT_TRUE and not ASSERT_TRUE, which returns without a value and does not compile in a
        // lambda that returns a path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QFile::setPermissions(path, mode);
        return path;
    };
    const QFileDevice::Permissions plain = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The three refused files differ on purpose: this one has a document's name but execute
    // permission, while the launcher and the shell script lack that permission. Neither the name
    // nor the permission is enough alone to decide.
    const QString script = write("avvia.pdf", "#!/bin/sh\necho\n", plain | QFileDevice::ExeOwner);
    const QString launcher = write("contratto.desktop", "[Desktop Entry]\nType=Application\nExec=true\n", plain);
    const QString shell = write("note.sh", "#!/bin/sh\necho\n", plain);
    const QString letter = write("lettera.txt", "Gentile cliente", plain);

    for (const QString& refused : {script, launcher, shell}) {
        SCOPED_TRACE(refused.toStdString());
        FileView view;
        view.AddFile(refused);
        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok);
        // openItem counts like Buffer(), so 1 is the only file.
        view.openItem(1);
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_TRUE(prompter.asked()[0].text.contains(refused));
        // ShellOpen refuses by itself too, so the rule also holds for callers other than the view.
        EXPECT_EQ(ShellOpen(refused), ShellOpenRefused);
    }
    // An empty text means that there is no reason to refuse.
    EXPECT_TRUE(ShellOpenRefusal(letter).isEmpty());
    EXPECT_TRUE(ShellOpenRefusal(dir.path()).isEmpty());  // a folder opens in the file manager
}
