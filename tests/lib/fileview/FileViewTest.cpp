#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "fileview/FileView.h"
#include "support/ScriptedPrompter.h"

using namespace velmarp;

TEST(FileView, BufferRoundTripClearAndRemove) {
    FileView view;
    view.Clear();
    EXPECT_EQ(view.FileCount(), 0);
    ASSERT_EQ(view.Buffer().size(), 1);
    EXPECT_TRUE(view.Buffer()[0].fileName.isEmpty());
    EXPECT_FALSE(view.removeButton()->isEnabled());

    view.setBuffer({{"Contratto", "/nessuna/cartella/contratto.pdf"},
                    {"Fattura", "/nessuna/cartella/fattura.pdf"},
                    {"", "/nessuna/cartella/lettera.odt"}});
    EXPECT_EQ(view.FileCount(), 3);
    EXPECT_TRUE(view.removeButton()->isEnabled());
    EXPECT_EQ(view.Buffer()[3].title, "lettera");  // empty title: the file's name
    EXPECT_TRUE(view.Buffer()[1].tag.isEmpty());

    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Yes);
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
    view.beforeDrop = [](const QStringList&) { return true; };
    view.dropFiles({first});
    EXPECT_EQ(view.FileCount(), 1);
}
