/*
 * Checks the path from a key string to typed text: ParseKeyString turns the string into presses
 * and releases, and SendKeyString delivers them to the focused field. The rest covers the keys a
 * field treats specially, Enter as Tab and the keypad point as a comma, and the numbers that stand
 * for key presses. The sending tests depend on real focus, so they run on a shown window with two
 * text boxes, the first one focused.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPlainTextEdit>

#include "FormTestSupport.h"
#include "forms/FormKeys.h"
#include "forms/KeyString.h"

namespace velmarp::forms {
namespace {

// Expected strokes in short form; Down and Up differ only in the release flag, the second member.
KeyStroke Down(int key, int mods = 0, const QString& text = {}) { return {key, false, mods, text}; }
KeyStroke Up(int key, int mods = 0, const QString& text = {}) { return {key, true, mods, text}; }

TEST(ParseKeyString, CtrlCIsFourStrokesAndTypesNothing) {
    const int ctrl = Qt::ControlModifier;
    // The Control strokes carry the Control modifier themselves, on release too, and the C has no
    // text, which is why nothing is typed.
    EXPECT_EQ(ParseKeyString("^c"),
              (std::vector<KeyStroke>{Down(Qt::Key_Control, ctrl), Down(Qt::Key_C, ctrl), Up(Qt::Key_C, ctrl),
                                      Up(Qt::Key_Control, ctrl)}));
}

TEST(ParseKeyString, ShiftHeldOnceAroundAGroup) {
    const int shift = Qt::ShiftModifier;
    // Shift goes down once before the group and up once after it, not around each letter; the
    // letters carry their capital as text.
    EXPECT_EQ(ParseKeyString("+(ab)"),
              (std::vector<KeyStroke>{Down(Qt::Key_Shift, shift), Down(Qt::Key_A, shift, "A"),
                                      Up(Qt::Key_A, shift, "A"), Down(Qt::Key_B, shift, "B"),
                                      Up(Qt::Key_B, shift, "B"), Up(Qt::Key_Shift, shift)}));
}

TEST(ParseKeyString, BracesNameKeysWithACountOrSendACharacter) {
    // Three times a press and a release makes six strokes, and the key names match in either case,
    // as "{left}" shows.
    const auto left3 = ParseKeyString("{LEFT 3}");
    ASSERT_EQ(left3.size(), 6u);
    for (const KeyStroke& s : left3) EXPECT_EQ(s.key, Qt::Key_Left);
    EXPECT_EQ(ParseKeyString("{left}").size(), 2u);
    EXPECT_EQ(ParseKeyString("{a 2}"), (std::vector<KeyStroke>{Down(Qt::Key_A, 0, "a"), Up(Qt::Key_A, 0, "a"),
                                                                 Down(Qt::Key_A, 0, "a"), Up(Qt::Key_A, 0, "a")}));
    // A percent sign needs Shift on the Italian keyboard.
    const int shift = Qt::ShiftModifier;
    // Shift is added though the string does not ask for it. Its release carries no modifier here,
    // unlike the release that ends a "+" group.
    EXPECT_EQ(ParseKeyString("{%}"),
              (std::vector<KeyStroke>{Down(Qt::Key_Shift, shift), Down(Qt::Key_Percent, shift, "%"),
                                      Up(Qt::Key_Percent, shift, "%"), Up(Qt::Key_Shift)}));
    // The first closing brace is the character to send and the second one closes the pair.
    EXPECT_EQ(ParseKeyString("{}}"), (std::vector<KeyStroke>{Down(Qt::Key_BraceRight, 0, "}"),
                                                              Up(Qt::Key_BraceRight, 0, "}")}));
    EXPECT_EQ(ParseKeyString("{F8}").front().key, Qt::Key_F8);
    EXPECT_EQ(ParseKeyString("~").front().key, Qt::Key_Return);
}

TEST(ParseKeyString, EmptyUnclosedAndForeignCharacters) {
    EXPECT_TRUE(ParseKeyString("").empty());
    EXPECT_TRUE(ParseKeyString("()").empty());
    // Only the press and release of x remain; what was read before the unclosed parenthesis is
    // kept.
    EXPECT_EQ(ParseKeyString("x(ab").size(), 2u);  // the unclosed group ends the string
    EXPECT_EQ(ParseKeyString("{TAB").size(), 0u);
    // A character without a key code still travels as text, under Key_unknown.
    const auto greek = ParseKeyString(QString(QChar(0x3B1)));
    ASSERT_EQ(greek.size(), 2u);
    EXPECT_EQ(greek[0].key, Qt::Key_unknown);
    EXPECT_EQ(greek[0].text, QString(QChar(0x3B1)));
}

// The window is a base class, so each test starts with a new one, shown and focused on the first
// box.
class TwoFields : public ::testing::Test, public test::TwoFieldWindow {};

TEST_F(TwoFields, KeyStringsTypeIntoTheFocusedFieldAndTabMovesOn) {
    // The result counts strokes: a and b give 4, +c gives 4 with its Shift, the Tab 2, x 2, %(z) 4
    // and ^a 4, which makes 20.
    EXPECT_EQ(SendKeyString("ab+c{TAB}x%(z)^a"), 20);
    EXPECT_EQ(first->text(), "abC");
    EXPECT_EQ(second->text(), "x");  // Alt+z typed nothing; Ctrl+A selected all
    EXPECT_EQ(second->selectedText(), "x");
    EXPECT_EQ(QApplication::focusWidget(), second);
}

TEST_F(TwoFields, ClipboardKeysWorkThroughKeyStrings) {
    first->setText("copiami");
    // The copy takes the selection, so without this there would be nothing to paste.
    first->selectAll();
    SendKeyString("^c{TAB}^v");
    EXPECT_EQ(second->text(), "copiami");
}

TEST_F(TwoFields, KeyPressAsTabTurnsEnterIntoTabAndTheKeypadPointIntoAComma) {
    // The character goes in and out by reference: 0 afterwards means the key was used up, and any
    // other value is what should be typed.
    int character = KeyEnter;
    KeyPressAsTab(character, KeyEnter);
    EXPECT_EQ(character, 0);
    EXPECT_EQ(QApplication::focusWidget(), second);
    character = '.';
    KeyPressAsTab(character, KeyKeypadDecimal);
    EXPECT_EQ(character, ',');
    character = '.';
    // The same character with another key code stays a point, so the key decides and not the
    // character.
    KeyPressAsTab(character, 190);
    EXPECT_EQ(character, '.');
}

TEST_F(TwoFields, FieldKeysTypeACommaOnlyForTheKeypadDecimalInAnEditableBox) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* typed;
        bool readOnly;
        bool done;
        const char* after;
    };
    const Case cases[] = {
        {Qt::Key_Period, Qt::KeypadModifier, ".", false, true, "12,"},
        {Qt::Key_Comma, Qt::KeypadModifier, ",", false, true, "12,"},  // layouts whose keypad key gives a comma
        {Qt::Key_Period, Qt::NoModifier, ".", false, false, "12"},     // the main keyboard's point stays a point
        {Qt::Key_Period, Qt::KeypadModifier, ".", true, false, "12"},  // a read-only box is left alone
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed + std::string(k.readOnly ? " read-only" : ""));
        first->setReadOnly(k.readOnly);
        // Sets the text again on each pass, as a handled key adds a comma; setText leaves the
        // cursor at the end, so the comma lands after "12".
        first->setText("12");
        QKeyEvent key(QEvent::KeyPress, k.key, k.mods, QString::fromLatin1(k.typed));
        // The event goes to the function and not to the box, so a key it declines leaves "12"
        // without a point.
        EXPECT_EQ(ApplyFieldKeys(first, &key), k.done);
        EXPECT_EQ(first->text(), QString::fromLatin1(k.after));
    }
    first->setReadOnly(false);
}

TEST_F(TwoFields, FieldKeysMoveOnWithEnterUnlessAModifierOrTheFieldKeepsIt) {
    // Never shown and outside the window: if Enter were wrongly taken as Tab, the focus would
    // leave the first box.
    QPlainTextEdit notes;
    struct Case {
        const char* what;
        QWidget* field;
        Qt::KeyboardModifiers mods;
        bool enterAsTab;
        bool movesOn;
    };
    const Case cases[] = {
        {"Enter", first, Qt::NoModifier, true, true},
        {"the keypad's Enter", first, Qt::KeypadModifier, true, true},
        {"Shift+Enter", first, Qt::ShiftModifier, true, false},
        {"a window without Enter as Tab", first, Qt::NoModifier, false, false},
        {"a multi-line field", &notes, Qt::NoModifier, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A case that moves on leaves the focus on the second box, so it is put back before the
        // next one.
        first->setFocus();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, k.mods, QStringLiteral("\r"));
        EXPECT_EQ(ApplyFieldKeys(k.field, &enter, k.enterAsTab), k.movesOn);
        EXPECT_EQ(QApplication::focusWidget(), k.movesOn ? second : first);
    }
}

TEST(FormKeys, KeyDownValuesAndTheListKeySetting) {
    QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
    QKeyEvent shiftF8(QEvent::KeyPress, Qt::Key_F8, Qt::ShiftModifier);
    QKeyEvent ctrlAltA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
    QKeyEvent keypadPoint(QEvent::KeyPress, Qt::Key_Period, Qt::KeypadModifier, ".");
    // Modifiers are added to the key's number in thousands: Shift turns 119 into 1119, and Ctrl
    // with Alt adds 6000 to the 65 of A.
    EXPECT_EQ(KeyDownValue(&f8), 119);
    EXPECT_EQ(KeyDownValue(&shiftF8), 1119);
    EXPECT_EQ(KeyDownValue(&ctrlAltA), 6065);
    EXPECT_EQ(KeyDownValue(&keypadPoint), 110);
    EXPECT_EQ(ListKeyFromSetting("1119"), 1119);
    // Zero, empty text and text that is no number all fall back on 119, the plain F8.
    EXPECT_EQ(ListKeyFromSetting("0"), 119);
    EXPECT_EQ(ListKeyFromSetting(""), 119);
    EXPECT_EQ(ListKeyFromSetting("F8"), 119);
}

}  // namespace
}  // namespace velmarp::forms
