/*
 * Checks how controls are addressed by text keys and how the helpers fill, clear, lock and colour
 * them. A key such as "#txt(10)" is parsed, matched to a named control of a window, and the value
 * is then written in the way that suits the control's kind. ControlsWindow builds a new window for
 * each test, so changes do not carry over. Combo entries have the form "code: description", from
 * which the code is read back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "RefZoneForm.h"
#include "db/Connection.h"
#include "forms/ClearForm.h"
#include "forms/ComboItems.h"
#include "forms/ControlValue.h"
#include "forms/ControlAddress.h"
#include "forms/FieldColors.h"
#include "forms/FieldLooks.h"
#include "forms/FormControls.h"
#include "support/DbTestSupport.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::forms {
namespace {

// A window with a few controls of each kind, named as the system names them.
class ControlsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        window.setObjectName("frmProva");
        // The indexes leave gaps so that an array index cannot be mistaken for a position: txt[1]
        // is txt(5), and txt(7) is missing although the array exists.
        for (int i = 0; i < 3; ++i) {
            txt[i] = new QLineEdit(&window);
            SetControlName(txt[i], "txt", i * 5);  // txt(0), txt(5), txt(10)
        }
        combo = new QComboBox(&window);
        SetControlName(combo, "cboStato");
        // The codes 1 and 10 begin alike, so reading a code back must take everything before the
        // colon.
        combo->addItems({"0: Attivo", "1: Sospeso", "10: Chiuso"});
        check = new QCheckBox(&window);
        SetControlName(check, "chk", 0);
        option = new QRadioButton(&window);
        SetControlName(option, "opt", 0);
        list = new QListWidget(&window);
        SetControlName(list, "lst");
        list->addItems({"uno", "due"});
        label = new QLabel(&window);
        SetControlName(label, "lblTitolo");
    }
    // Parent of all the controls below, which it deletes; the pointers are only handles and must
    // not be deleted.
    QWidget window;
    QLineEdit* txt[3] = {};
    QComboBox* combo = nullptr;
    QCheckBox* check = nullptr;
    QRadioButton* option = nullptr;
    QListWidget* list = nullptr;
    QLabel* label = nullptr;
};

TEST_F(ControlsWindow, ControlKeysAreLowerCaseNamesWithTheArrayIndex) {
    EXPECT_EQ(ControlKey(txt[1]), "txt(5)");
    EXPECT_EQ(ControlKey(combo), "cbostato");
    // The leading "#" is not part of the name: it is taken off and reported as defaultOnly. What
    // follows a colon is the column.
    EXPECT_EQ(ParseControlKey("#txt(10)").name, "txt");
    EXPECT_EQ(ParseControlKey("#txt(10)").index, 10);
    EXPECT_TRUE(ParseControlKey("#txt(10)").defaultOnly);
    EXPECT_EQ(ParseControlKey("grd:qta").column, "qta");
    EXPECT_TRUE(ParseControlKey("pnl(2)").isPanel());
}

TEST_F(ControlsWindow, FindControlFindsArrayElementsAndReportsWhatIsMissing) {
    QWidget* found = nullptr;
    EXPECT_EQ(FindControl(&window, "#txt(10)", found), 0);
    EXPECT_EQ(found, txt[2]);
    // Names are matched without regard to case, and the "#" above does not hinder the search.
    EXPECT_EQ(FindControl(&window, "CBOSTATO", found), 0);
    EXPECT_EQ(found, combo);
    // The array exists without an element 7, which has a code of its own, apart from that of an
    // unknown name. found goes back to null, so the combo of the call before is not left in it.
    EXPECT_EQ(FindControl(&window, "txt(7)", found), ErrControlElementMissing);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(FindControl(&window, "txtNessuno", found), ErrControlNotFound);
    EXPECT_EQ(SetControlValue(&window, "txtNessuno", Value("x")), ErrControlNotFound);
}

TEST_F(ControlsWindow, SetControlValuePutsEachKindItsValue) {
    // Values are written as the user reads them: day first in dates, and a decimal comma without
    // thousands points, so 1234.5 shows as "1234,5". A null gives an empty field.
    EXPECT_EQ(SetControlValue(&window, "#txt(10)", Value(QDate(2024, 2, 1))), 0);
    EXPECT_EQ(txt[2]->text(), "01/02/2024");
    EXPECT_EQ(SetControlValue(&window, "txt(5)", Value(*Decimal8::parse("1234.5"))), 0);
    EXPECT_EQ(txt[1]->text(), "1234,5");
    EXPECT_EQ(SetControlValue(&window, "txt(0)", Value::null()), 0);
    EXPECT_EQ(txt[0]->text(), "");
    SetControlValue(&window, "chk(0)", Value(true));
    EXPECT_EQ(check->checkState(), Qt::Checked);
    // An empty text counts as not ticked.
    SetControlValue(&window, "chk(0)", Value(QString()));
    EXPECT_EQ(check->checkState(), Qt::Unchecked);
    // The entry is found although its case differs from "1: Sospeso".
    SetControlValue(&window, "cbostato", Value("1: sospeso"));
    EXPECT_EQ(combo->currentIndex(), 1);

    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    // A label is no kind that takes a value. A message box says so and the label stays empty, but
    // the result is still 0, so the return value alone does not show it.
    EXPECT_EQ(SetControlValue(&window, "lblTitolo", Value("Titolo")), 0);
    EXPECT_EQ(prompter.asked().at(0).text, "Classe controllo non prevista");
    EXPECT_EQ(label->text(), "");
}

TEST_F(ControlsWindow, ALongTextShowsFromItsStartUnlessTheFieldIsBeingTyped) {
    txt[0]->setReadOnly(true);  // a decode field
    window.show();
    txt[1]->setFocus();
    QApplication::setActiveWindow(&window);
    const QString name = QStringLiteral("Studio Associato Commercialisti e Revisori Legali dei Conti Rossi Bianchi");
    // One field is read-only and the other can be edited; neither has the focus, so both must show
    // the start of the text.
    for (QLineEdit* t : {txt[0], txt[2]}) {
        SetControlText(t, name);
        EXPECT_EQ(t->cursorPosition(), 0) << ControlKey(t).toStdString();
    }
    // The platform may not give the focus to a test window, so this part runs only when it did.
    // Position 10 is the end of "01/02/2024".
    if (txt[1]->hasFocus()) {
        SetControlText(txt[1], QStringLiteral("01/02/2024"));
        EXPECT_EQ(txt[1]->cursorPosition(), 10) << "the field being typed keeps its cursor at the end";
    }
}

TEST_F(ControlsWindow, ClearFormEmptiesEveryKindButKeepsNoclearTextBoxes) {
    for (QLineEdit* t : txt) t->setText("pieno");
    SetControlTag(txt[1], "NOCLEAR");
    // Clearing must also take away the colour of an earlier error, not only the text.
    SetBackgroundColor(txt[0], ErrorColor());
    combo->setCurrentIndex(2);
    check->setChecked(true);
    option->setChecked(true);
    label->setText("etichetta");
    ClearForm(&window);
    EXPECT_EQ(txt[0]->text(), "");
    EXPECT_EQ(BackgroundColor(txt[0]), NormalColor());
    EXPECT_EQ(txt[1]->text(), "pieno");
    EXPECT_EQ(txt[2]->text(), "");
    // -1 means that no entry is selected.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(option->isChecked());
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(label->text(), "etichetta");
}

TEST_F(ControlsWindow, ComboItemsSelectByTextOrDataAndReadTheCodeBack) {
    ComboSelectText(combo, "1: SOSPESO", false);
    EXPECT_EQ(combo->currentIndex(), 1);
    // With true the text may stand anywhere in the entry: "chiu" is found inside "10: Chiuso".
    // With false the whole entry must match, apart from case.
    ComboSelectText(combo, "chiu", true);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(ComboTextBefore(combo), "10");
    ComboSelectText(combo, "chiu", false);
    // Without a match the selection is dropped; keeping entry 2 would show a value nobody asked
    // for.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(ComboTextBefore(combo), "");
    combo->setItemData(0, 7);
    // Selects by the data attached to an entry, not by its text: 7 belongs to entry 0, whose code
    // is "0". Data that no entry has, such as 8, clears the selection.
    ComboSelectData(combo, 7);
    EXPECT_EQ(ComboTextBefore(combo), "0");
    ComboSelectData(combo, 8);
    EXPECT_EQ(combo->currentIndex(), -1);
}

TEST(FillCombo, AddsCodeAndDescriptionOfEveryRow) {
    test::TestDatabase db(db::Engine::SQLite);
    test::CreateZoneTables(db.connection());
    test::InsertAgents(db.connection());
    db::Recordset rows = db.connection().query("SELECT Codice, Nome FROM Agenti ORDER BY Codice");
    QComboBox combo;
    // An old entry that must be gone afterwards: the count of 3 covers only the rows of the query.
    combo.addItem("vecchio");
    FillCombo(&combo, rows, "Codice, Nome");
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(1), "0002: Bianchi Anna");
    // FillCombo closes the recordset, so the caller cannot read it again.
    EXPECT_FALSE(rows.isOpen());
}

TEST_F(ControlsWindow, LockedAndDisabledLooks) {
    txt[0]->setText("testo");
    // Locking this way keeps the text but takes the field out of the tab order and off the mouse
    // focus.
    SetLocked(txt[0], true);
    EXPECT_TRUE(txt[0]->isReadOnly());
    EXPECT_EQ(BackgroundColor(txt[0]), ButtonFaceColor());
    EXPECT_EQ(txt[0]->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(txt[0]->text(), "testo");
    SetLocked(txt[0], false);
    EXPECT_FALSE(txt[0]->isReadOnly());
    EXPECT_EQ(BackgroundColor(txt[0]), NormalColor());

    // The light forms of locking and disabling also empty the field, unlike SetLocked above.
    SetLockedLight(txt[0], true);
    EXPECT_EQ(txt[0]->text(), "");
    EXPECT_EQ(BackgroundColor(txt[0]), QColor(0xFA, 0xFA, 0xFA));

    txt[1]->setText("testo");
    SetDisabledLight(txt[1], true);
    EXPECT_FALSE(txt[1]->isEnabled());
    EXPECT_EQ(txt[1]->text(), "");
    EXPECT_EQ(BackgroundColor(txt[1]), LightLockedColor());
    SetDisabled(check, true);
    EXPECT_FALSE(check->isEnabled());
    SetDisabled(check, false);
    EXPECT_TRUE(check->isEnabled());

    // A locked field keeps its colour when highlighted. After unlocking, the same call gives the
    // normal one.
    HighlightFocus(txt[0]);
    EXPECT_EQ(BackgroundColor(txt[0]), LightLockedColor());
    SetLocked(txt[0], false);
    HighlightFocus(txt[0]);
    EXPECT_EQ(BackgroundColor(txt[0]), NormalColor());
}

TEST(FindForm, FindsAnOpenWindowByItsNameIgnoringCase) {
    test::TestDatabase db(db::Engine::SQLite);
    test::CreateZoneTables(db.connection());
    EXPECT_EQ(FindForm("frmRefZone"), nullptr);
    {
        // The inner block ends the form's life before the last check, which expects a closed
        // window to be found no more.
        test::RefZoneForm form(db.connection(), "mario");
        EXPECT_EQ(FindForm("FRMREFZONE"), &form);
        QWidget plain;
        plain.setObjectName("frmServizi");
        plain.setProperty("Alias", "Servizi");
        plain.show();
        // The word matches the Alias property, apart from case, and not the object name
        // "frmServizi".
        EXPECT_EQ(FindForm("servizi"), &plain);
    }
    EXPECT_EQ(FindForm("frmRefZone"), nullptr);
}

}  // namespace
}  // namespace velmarp::forms
