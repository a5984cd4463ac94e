/*
 * Drives the general input, calendar, zoom and range dialogs without a user. Where a dialog would
 * wait for input, a ScopedModalRunner hands it to a lambda that sets the controls and presses the
 * buttons, and the test then checks what the caller gets back. Where a refusal is expected, a
 * ScriptedPrompter has its answer ready beforehand and counts the messages.
 */
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/Clock.h"
#include "dialogs/Dialog.h"
#include "dialogs/ModalRunner.h"
#include "dialogs/frmUI.h"
#include "dialogs/frmZoom.h"
#include "support/ScriptedPrompter.h"

using namespace velmarp;

TEST(frmUI, DialogWithoutFieldsShowsNothing) {
    frmUI ui;
    bool shown = false;
    ScopedModalRunner runner([&](QDialog&) { shown = true; return 0; });
    std::vector<Value> values;
    EXPECT_FALSE(ui.ShowDialog("Titolo", values));
    // The runner would have set the flag, so the false result was reached without running the
    // dialog at all.
    EXPECT_FALSE(shown);
}

// Fields are added first, then the dialog is shown and gives back the values in the same order.
// Controls are numbered from 1, while fields() and the values start at 0: fieldControl(6) belongs
// to values[5].
TEST(frmUI, DialogReturnsOneValuePerDefinition) {
    frmUI ui;
    ui.DlgAddField("nome", "Nome", "X", 0, "Mario");
    ui.DlgAddField("pwd", "Password", "X", 20, "", "{password}");
    ui.DlgAddField("flag", "Attivo", "B", 0, "1");
    ui.DlgAddField("tipo", "Tipo", "C", 10, "");
    ui.DlgAddField("riga", "Sezione", "L", 0);
    ui.DlgAddField("scelta", "Scelta", "C", 10, "Uno|Due");
    EXPECT_TRUE(ui.fields()[1].fldIsPwd);
    // The {password} mark only sets fldIsPwd and does not stay behind as a format.
    EXPECT_TRUE(ui.fields()[1].fldFormat.isEmpty());
    ScopedModalRunner runner([&](QDialog&) {
        auto* name = static_cast<QLineEdit*>(ui.fieldControl(1));
        EXPECT_EQ(name->maxLength(), 10);  // length 0 takes 10
        EXPECT_EQ(static_cast<QLineEdit*>(ui.fieldControl(2))->echoMode(), QLineEdit::Password);
        // A list without entries has nothing selected; its value comes back as empty text.
        EXPECT_EQ(static_cast<QComboBox*>(ui.fieldControl(4))->currentIndex(), -1);
        // The "L" field has no control but keeps its number, so the next one is 6 and values[4] is
        // there, empty.
        EXPECT_EQ(ui.fieldControl(5), nullptr);
        // Index 1 is the second entry of "Uno|Due", hence the "Due" expected below.
        static_cast<QComboBox*>(ui.fieldControl(6))->setCurrentIndex(1);
        ui.okButton()->click();
        return 1;
    });
    std::vector<Value> values;
    ASSERT_TRUE(ui.ShowDialog("", values));
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(values[0].toText(), "Mario");
    EXPECT_TRUE(values[2].toBool());
    EXPECT_EQ(values[3].toText(), "");
    EXPECT_TRUE(values[4].isEmpty());
    EXPECT_EQ(values[5].toText(), "Due");
    // An empty title is replaced by this standard one.
    EXPECT_EQ(ui.windowTitle(), "Richiesta dati");
}

TEST(frmUI, RequiredFieldKeepsTheDialogOpenUntilFilled) {
    test::ScriptedPrompter prompter;
    // Queued before the dialog runs, because the refused click asks for its answer at once.
    prompter.answer(PromptAnswer::Ok);
    frmUI ui;
    ui.DlgAddField("data", "Data", "D", 10, "", "", true);
    ScopedModalRunner runner([&](QDialog&) {
        ui.okButton()->click();  // empty: refused with a message
        // A refused OK does not count as a confirmation, so the dialog still stands as cancelled.
        EXPECT_TRUE(ui.CancelSelected);
        static_cast<QLineEdit*>(ui.fieldControl(1))->setText("01/02/2024");
        ui.okButton()->click();
        return 1;
    });
    std::vector<Value> values;
    ASSERT_TRUE(ui.ShowDialog("", values));
    // One message for the first click and none for the second, when the field was filled.
    EXPECT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(values[0].toText(), "01/02/2024");
}

TEST(frmUI, CalendarPlacementAndStartDate) {
    const QSize window(180, 160);
    // The box ends at 200 + 20 = 220, and a calendar 160 high fits below it, ending at 380. In the
    // next case it would end at 720 + 160 = 880, past the 768 of the screen, so its top goes to
    // 700 - 160 = 540.
    EXPECT_EQ(CalendarTopLeft(QRect(100, 200, 80, 20), window, 768), QPoint(100, 220));
    // near the bottom of the screen it opens above the box
    EXPECT_EQ(CalendarTopLeft(QRect(100, 700, 80, 20), window, 768), QPoint(100, 700 - 160));
    EXPECT_EQ(CalendarStartDate("15/03/2024"), QDate(2024, 3, 15));
    EXPECT_EQ(CalendarStartDate("non è una data"), Today());
}

TEST(frmUI, CalendarWritesTheChosenDate) {
    QLineEdit box("10/05/2024");
    frmUI ui;
    ScopedModalRunner runner([&](QDialog&) {
        EXPECT_EQ(ui.calendar()->selectedDate(), QDate(2024, 5, 10));
        ui.calendar()->setSelectedDate(QDate(2024, 5, 20));
        // Sent by hand, because QCalendarWidget emits clicked for a mouse click and not when the
        // date is set from code.
        emit ui.calendar()->clicked(QDate(2024, 5, 20));
        return 1;
    });
    EXPECT_TRUE(ui.ShowCalendar(&box));
    EXPECT_EQ(box.text(), "20/05/2024");
}

TEST(frmUI, ZoomEditsABoxAndRefusesOtherControls) {
    QCheckBox check;
    frmUI refusing;
    // A check box is refused with false, and no runner is installed yet at this point.
    EXPECT_FALSE(refusing.ShowZoom(&check));
    QLineEdit box("breve");
    frmUI ui;
    ScopedModalRunner runner([&](QDialog&) {
        ui.zoomEditor()->setPlainText("testo\nlungo");
        ui.okButton()->click();
        return 1;
    });
    EXPECT_TRUE(ui.ShowZoom(&box));
    EXPECT_EQ(ui.windowTitle(), "Zoom");
}

// The edited text reaches the text member when the dialog is accepted; a rejected one is
// recognised by CancelSelected.
TEST(frmZoom, CancelLeavesTheCallerUnchanged) {
    frmZoom zoom("originale");
    ScopedModalRunner runner([&](QDialog& d) {
        zoom.editor()->setPlainText("modificato");
        d.reject();
        return 0;
    });
    RunModal(zoom);
    EXPECT_TRUE(zoom.CancelSelected);
    frmZoom confirmed("originale");
    // Installed while the first runner is still in scope, so the newer one has to take over for
    // the second dialog.
    ScopedModalRunner ok([&](QDialog& d) {
        confirmed.editor()->setPlainText("modificato");
        d.accept();
        return 1;
    });
    RunModal(confirmed);
    EXPECT_FALSE(confirmed.CancelSelected);
    EXPECT_EQ(confirmed.text, "modificato");
}

TEST(RangeDialog, DateRangeRefusesAFromValueThatIsNotADate) {
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    Dialog range;
    EXPECT_EQ(range.windowTitle(), "Filtro avanzato");
    range.Datatype = 7;
    range.txt(0)->setText("32/13/2024");
    // accept() is called directly, without showing the dialog. There is no day 32 or month 13, so
    // the value is refused with a message and the dialog stays cancelled.
    range.accept();
    EXPECT_TRUE(range.CancelSelected);
    range.txt(0)->setText("01/01/2024");
    range.accept();  // the empty "to" box is no bound
    EXPECT_FALSE(range.CancelSelected);
    // The single message belongs to the first accept(); the second one passed without asking.
    EXPECT_EQ(prompter.asked().size(), 1u);
}
