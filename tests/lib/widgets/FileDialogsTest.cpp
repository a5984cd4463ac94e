/*
 * Checks that the folder picker returns the chosen path or an empty text on cancel, with scripted
 * answers in place of a real dialog.
 */
#include <gtest/gtest.h>

#include "core/FileDialogs.h"
#include "support/ScriptedDialogs.h"

namespace velmarp {
namespace {

TEST(BrowseForFolder, AnswersThePickedFolderOrEmptyWhenCancelled) {
    test::ScriptedFileDialogs dialogs;
    // Answers are used in this order; the null string stands for a cancelled dialog.
    dialogs.answer("/home/studio/Documenti/Fatture").answer(QString());
    EXPECT_EQ(BrowseForFolder(nullptr, "Apri cartella files .DCM"), "/home/studio/Documenti/Fatture");
    EXPECT_EQ(BrowseForFolder(nullptr, "Apri cartella files .DCM"), QString());
    ASSERT_EQ(dialogs.asked().size(), 2u);
    EXPECT_EQ(dialogs.asked()[0].kind, test::FileDialogRequest::Folder);
    EXPECT_EQ(dialogs.asked()[0].caption, "Apri cartella files .DCM");
}

}  // namespace
}  // namespace velmarp
