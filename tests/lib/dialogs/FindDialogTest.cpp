/*
 * Checks the search that FindInGridColumn makes in one column of a grid, with code answering the
 * find dialog in place of a user. FindAnswer builds a runner that fills in the dialog and accepts
 * it, and a ScopedModalRunner keeps it installed for one block. The search returns the row it
 * moved to, or -1.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

#include "dialogs/ModalRunner.h"
#include "dialogs/frmFind.h"

using namespace velmarp;

namespace {
// The current cell is in column 1 because the search takes its column from there. The view is
// declared after the model and so is destroyed before it.
struct GridFixture {
    QStandardItemModel model{0, 2};
    QTableView view;
    GridFixture() {
        model.setHorizontalHeaderLabels({"Codice", "Ragione sociale"});
        const char* names[] = {"Rossiano Srl", "Bianchi", "Studio Rossi", "Rossi Mario"};
        int code = 1;
        for (const char* name : names)
            model.appendRow({new QStandardItem(QString::number(code++)), new QStandardItem(name)});
        view.setModel(&model);
        view.setCurrentIndex(model.index(0, 1));
    }
};

ModalRunner FindAnswer(QString text, bool wholeWord, bool fieldStart, QString* caption = nullptr) {
    // Captures by copy, since the runner is used after this function has returned. The caption is
    // copied as a pointer, so the string behind it must outlive the runner.
    return [=](QDialog& dialog) {
        auto& find = static_cast<frmFind&>(dialog);
        if (caption) *caption = find.windowTitle();
        find.findBox()->setText(text);
        find.wholeWordBox()->setChecked(wholeWord);
        find.fieldStartBox()->setChecked(fieldStart);
        find.accept();
        return int(QDialog::Accepted);
    };
}
}  // namespace

TEST(FindInGridColumn, MovesToTheFirstMatchingRowOfTheCurrentColumn) {
    GridFixture grid;
    QString caption;
    {
        ScopedModalRunner runner(FindAnswer("rossi", true, false, &caption));
        // Row 0 has the text only inside a longer word, so the first whole word is in row 2.
        EXPECT_EQ(FindInGridColumn(grid.view), 2);
    }
    EXPECT_EQ(caption, "Trova nel campo 'Ragione sociale'");
    EXPECT_EQ(grid.view.currentIndex().row(), 2);
    {
        ScopedModalRunner runner(FindAnswer("rossi", false, true));
        // The current row is 2 and row 3 matches too, yet the answer is 0: the search starts from
        // the top, not from the current row.
        EXPECT_EQ(FindInGridColumn(grid.view), 0);
    }
    {
        ScopedModalRunner runner(FindAnswer("nessuno", false, false));
        EXPECT_EQ(FindInGridColumn(grid.view), -1);
    }
    EXPECT_EQ(grid.view.currentIndex().row(), 0);
}

TEST(FindInGridColumn, CancelledSearchLeavesTheCurrentRow) {
    GridFixture grid;
    grid.view.setCurrentIndex(grid.model.index(1, 1));
    ScopedModalRunner runner([](QDialog& dialog) {
        static_cast<frmFind&>(dialog).findBox()->setText("rossi");
        dialog.reject();
        return int(QDialog::Rejected);
    });
    // The text would have matched row 0, so the -1 comes from the rejected dialog alone.
    EXPECT_EQ(FindInGridColumn(grid.view), -1);
    EXPECT_EQ(grid.view.currentIndex().row(), 1);
}
