/*
 * Follows a typed value from check to message. CheckField tests the text by kind, rewrites
 * accepted dates and times in full and sets a code, where 0 means valid; ValidationMessage turns a
 * code into text; ShowFieldError shows it, colours the field and decides where the focus goes,
 * depending on whether one field or the whole window is being checked. ScriptedPrompter answers
 * the boxes and records their texts.
 */
#include <gtest/gtest.h>

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "FormTestSupport.h"
#include "forms/CheckField.h"
#include "forms/FieldColors.h"
#include "forms/FieldError.h"
#include "forms/FormControls.h"
#include "forms/WholeNumberFields.h"
#include "forms/ValidationCodes.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::forms {
namespace {

TEST(ValidationMessage, GivesTheFixedTextOfEachCode) {
    // Codes above 255 carry a maximum length: 271 is 255 + 16, hence "max 16 car.". 255 itself, -3
    // and 100 have the general text for an undefined error, while 0, 99, 200 and 201 give no text
    // at all.
    const struct {
        int code;
        const char* message;
    } cases[] = {
        {0, ""},
        {1, "Il valore richiesto è obbligatorio."},
        {10, "E' richiesto un valore numerico."},
        {15, "La data definita non è corretta."},
        {20, "L'orario specificato non è corretto."},
        {50, "Il dato inserito non esiste in archivio."},
        {60, "Il dato inserito non è scritto correttamente: verificare la presenza di caratteri speciali."},
        {80, "Il codice EAN inserito non è corretto."},
        {99, ""},
        {100, "Errore non definito"},
        {200, ""},
        {201, ""},
        {255, "Errore non definito"},
        {-3, "Errore non definito"},
        {271, "La lunghezza del dato è eccessiva (max 16 car.)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ValidationMessage(c.code), QString::fromUtf8(c.message)) << c.code;
}

// One row of the table below: how the field is set up, what is typed, and what must come out. The
// written text differs from the typed one only where a date or a time is completed.
struct CheckCase {
    int kind;
    int maxLength;
    bool required;
    const char* typed;
    int code;             // expected code
    const char* written;  // the field's text afterwards
};

TEST(CheckField, ChecksEachKindAndWritesBackDatesAndTimes) {
    // A date typed without a year takes the current one, so today is fixed: "0102" becomes
    // 01/02/2026. Two-digit years fall in two centuries, 24 giving 2024 but 30 giving 1930. Days
    // are checked against the calendar: "3102" and "290225" are refused because February has no
    // such day in those years.
    test::FixedToday today;  // 15/03/2026
    // In numbers the comma is the decimal sign and points separate groups of three digits, so
    // "1.234.567,8" passes and "1.23,4" does not. A single point without a comma may also be
    // decimal, as in "12.5", but "1.2.3" is neither form. Texts that common number parsers accept,
    // such as "nan", "inf" and "1e5", are refused, and so are digits outside ASCII.
    const CheckCase cases[] = {
        {CheckText, 0, false, "", 0, ""},
        {CheckText, 0, true, "", FieldRequired, ""},
        {CheckDate, 0, true, "", FieldRequired, ""},
        {CheckText, 16, false, "1234567890123456", 0, "1234567890123456"},
        {CheckText, 16, false, "12345678901234567", 271, "12345678901234567"},
        {CheckNumeric, 0, false, "12,5", 0, "12,5"},
        {CheckNumeric, 0, false, "-1.234,50", 0, "-1.234,50"},
        {CheckNumeric, 0, false, "12.5", 0, "12.5"},
        {CheckNumeric, 0, false, "12a", FieldNotNumeric, "12a"},
        {CheckNumber, 0, false, "1.234.567,8", 0, "1.234.567,8"},
        {CheckNumber, 0, false, "dieci", FieldNotNumeric, "dieci"},
        {CheckNumber, 0, false, "-12.345.678", 0, "-12.345.678"},
        {CheckNumeric, 0, false, "123456789012345", 0, "123456789012345"},
        {CheckNumeric, 0, false, "1.2.3", FieldNotNumeric, "1.2.3"},
        {CheckNumeric, 0, false, "1.23,4", FieldNotNumeric, "1.23,4"},
        {CheckNumeric, 0, false, "1.2345,6", FieldNotNumeric, "1.2345,6"},
        {CheckNumber, 0, false, "1,234.5", FieldNotNumeric, "1,234.5"},
        {CheckNumber, 0, false, "1,2,3", FieldNotNumeric, "1,2,3"},
        {CheckNumber, 0, false, "nan", FieldNotNumeric, "nan"},
        {CheckNumber, 0, false, "inf", FieldNotNumeric, "inf"},
        {CheckNumber, 0, false, "1e5", FieldNotNumeric, "1e5"},
        {CheckNumeric, 0, false, "\uFF11\uFF12", FieldNotNumeric, "\uFF11\uFF12"},
        {CheckDate, 0, false, "0102", 0, "01/02/2026"},
        {CheckDate, 0, false, "010224", 0, "01/02/2024"},
        {CheckDate, 0, false, "01022024", 0, "01/02/2024"},
        {CheckDate, 0, false, "010230", 0, "01/02/1930"},
        {CheckDate, 0, false, "1/2/2024", 0, "01/02/2024"},
        {CheckDate, 0, false, "29/02/2024", 0, "29/02/2024"},
        {CheckDate, 0, false, "123", FieldBadDate, "123"},
        {CheckDate, 0, false, "3102", FieldBadDate, "3102"},
        {CheckDate, 0, false, "31/02/2024", FieldBadDate, "31/02/2024"},
        {CheckDate, 0, false, "290225", FieldBadDate, "290225"},
        {CheckDate, 0, false, "domani", FieldBadDate, "domani"},
        {CheckTime, 0, false, "09", 0, "09:00"},
        {CheckTime, 0, false, "0930", 0, "09:30"},
        {CheckTime, 0, false, "9,30", 0, "09:30"},
        {CheckTime, 0, false, "14:05:30", 0, "14:05:30"},
        {CheckTime, 0, false, "9", FieldBadTime, "9"},
        {CheckTime, 0, false, "2561", FieldBadTime, "2561"},
        {CheckTime, 0, false, "\uFF11\uFF12", FieldBadTime, "\uFF11\uFF12"},
        {CheckTime, 0, false, "\u0661\u0662\u0663\u0660", FieldBadTime, "\u0661\u0662\u0663\u0660"},
        {CheckDate, 0, false, "\uFF10\uFF11\uFF10\uFF12", FieldBadDate, "\uFF10\uFF11\uFF10\uFF12"},
        {CheckEan13, 0, false, "8001234567890", FieldBadEan, "8001234567890"},
        {CheckEan13, 0, false, "4006381333931", 0, "4006381333931"},
        {77, 3, true, "qualunque testo", 0, "qualunque testo"},
    };
    // Times need two digits for the hour when typed without a separator: "09" is nine o'clock, "9"
    // is refused, "9,30" passes. An EAN must end in its check digit: for 4006381333931 the first
    // twelve digits, weighted 1 and 3 in turn, add up to 89, and 1 more makes 90; for
    // 8001234567890 they give 103, which needs 7 and not 0. An unknown kind such as 77 checks
    // nothing, not even the length of 3.
    for (const CheckCase& c : cases) {
        QLineEdit field;
        field.setText(QString::fromUtf8(c.typed));
        // Must start at 0, because CheckField takes another value as a failure already found.
        int code = 0;
        const bool ok = CheckField(&field, c.kind, c.maxLength, c.required, code);
        EXPECT_EQ(code, c.code) << c.kind << " " << c.typed;
        EXPECT_EQ(ok, c.code == 0) << c.kind << " " << c.typed;
        // A refused text stays as typed, so that the user can correct it.
        EXPECT_EQ(field.text(), QString::fromUtf8(c.written)) << c.kind << " " << c.typed;
    }
}

// A field of whole numbers (its format shows no decimals) refuses a number
// with decimals as no number, where a numeric field of amounts takes it.
TEST(CheckField, AWholeNumberFieldRefusesDecimals) {
    // What counts is the value, not the way it is written: "1,0" passes as whole and "1,5" does
    // not. In the format "#,##0" the comma only groups thousands, so it is still a whole number
    // format; "0.00", "general number" and an empty format leave the field unmarked, and decimals
    // pass.
    const struct {
        const char* format;
        const char* typed;
        int code;
    } cases[] = {
        {"0", "1,5", FieldNotNumeric},  {"0", "0,5", FieldNotNumeric},    {"0000", "2026,1", FieldNotNumeric},
        {"#,##0", "1.250", 0},          {"0", "2", 0},                    {"0", "1,0", 0},
        {"0", "-3", 0},                 {"0", "123456789012345", 0},      {"0", "abc", FieldNotNumeric},
        {"0.00", "1,5", 0},             {"general number", "1,5", 0},     {"", "1,5", 0},
    };
    for (const auto& c : cases) {
        QLineEdit field;
        // CheckField gets no format, so the mark on the field itself is what tells it. It must be
        // set before the check.
        if (IsWholeNumberFormat(QString::fromLatin1(c.format))) MarkWholeNumberField(&field);
        field.setText(QString::fromUtf8(c.typed));
        int code = 0;
        CheckField(&field, CheckNumeric, 0, false, code);
        EXPECT_EQ(code, c.code) << c.format << " " << c.typed;
    }
}

TEST(CheckField, ACodeAlreadySetIsNotCleared) {
    QLineEdit field;
    field.setText("10");
    // "10" is a good number, yet the check answers false and leaves the code alone. Several checks
    // can thus run in a row on one code, and the first failure is the one reported.
    int code = FieldNotInArchive;
    EXPECT_FALSE(CheckField(&field, CheckNumeric, 0, false, code));
    EXPECT_EQ(code, FieldNotInArchive);
}

// Joins the test fixture to the window that supplies the fields first and second. The tests report
// errors on second and watch whether the focus leaves first.
class ShowFieldErrorTest : public ::testing::Test, public test::TwoFieldWindow {};

TEST_F(ShowFieldErrorTest, ColoursTheFieldShowsTheMessageAndMovesTheFocus) {
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    // 17 characters against a limit of 16, which matches code 271. The selection starts after the
    // 16th, so typing replaces only the "7".
    second->setText("12345678901234567");
    EXPECT_FALSE(ShowFieldError(271, QString(), second, ValidateWhole));
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, "Validazione dati");
    EXPECT_EQ(prompter.asked()[0].text, "La lunghezza del dato è eccessiva (max 16 car.)");
    EXPECT_EQ(prompter.asked()[0].icon, PromptIcon::Warning);
    // &H8080FF is blue 80, green 80, red FF.
    EXPECT_EQ(BackgroundColor(second), QColor(0xFF, 0x80, 0x80));
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(second->selectedText(), "7");  // the excess character

    // Code 0 brings no box and takes away the error colour left by the call above.
    EXPECT_TRUE(ShowFieldError(0, QString(), second, ValidateField));
    EXPECT_EQ(BackgroundColor(second), NormalColor());
}

TEST_F(ShowFieldErrorTest, RequiredAndOwnMessagesLeaveTheFocusWhileEditingButNotInTheWholeCheck) {
    test::ScriptedPrompter prompter;
    // One answer for each box, in the order in which they appear below.
    prompter.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    // While a single field is being checked, an empty required field is coloured but the user may
    // go on to another one. Only the check of the whole window, at the end of this test, brings
    // the focus back to it.
    EXPECT_FALSE(ShowFieldError(FieldRequired, QString(), second, ValidateField));
    EXPECT_EQ(QApplication::focusWidget(), first);
    // For this code the text comes from the caller and not from ValidationMessage.
    EXPECT_FALSE(ShowFieldError(FieldOwnMessage, "La zona è chiusa.", second, ValidateField));
    EXPECT_EQ(prompter.asked()[1].text, "La zona è chiusa.");
    EXPECT_EQ(QApplication::focusWidget(), first);
    EXPECT_EQ(BackgroundColor(second), ErrorColor());
    EXPECT_FALSE(ShowFieldError(FieldRequired, QString(), second, ValidateWhole));
    EXPECT_EQ(QApplication::focusWidget(), second);
}

// A required field is named in the message by the label linked to it or,
// in a window laid out by hand, by the caption on its left in its layout;
// a description panel on its left names nothing.
TEST(ShowFieldError, ARequiredFieldIsNamedByTheCaptionBesideIt) {
    // The fields and labels are created without a parent. The layouts hand them to the window,
    // which deletes them.
    QWidget window;
    auto* grid = new QGridLayout(&window);
    auto* linked = new QLineEdit;
    auto* linkedCaption = new QLabel(QStringLiteral("&Ragione sociale:"));
    // The buddy link names the field. "Altro", in the same row but farther left, must not be
    // taken, and the "&" and the colon are left out of the message.
    linkedCaption->setBuddy(linked);
    grid->addWidget(new QLabel(QStringLiteral("Altro")), 0, 0);
    grid->addWidget(linkedCaption, 0, 2);
    grid->addWidget(linked, 0, 3);
    auto* inGrid = new QLineEdit;
    grid->addWidget(new QLabel(QStringLiteral("Genera i nuovi documenti in data")), 1, 0);
    grid->addWidget(inGrid, 1, 1);
    // A layout inside the grid: the caption must be looked for in the layout that holds the field,
    // not in the outer one.
    auto* box = new QHBoxLayout;
    auto* inBox = new QLineEdit;
    box->addWidget(new QLabel(QStringLiteral("Tipo documento")));
    box->addWidget(inBox);
    grid->addLayout(box, 2, 0, 1, 2);
    auto* panel = new QLabel(QStringLiteral("Mario Rossi"));
    // The name "pnl" is what tells a description panel from a caption. Without it the message
    // would call the field "Mario Rossi".
    SetControlName(panel, QStringLiteral("pnl"), 1);
    auto* afterPanel = new QLineEdit;
    grid->addWidget(panel, 3, 0);
    grid->addWidget(afterPanel, 3, 1);
    auto* form = new QFormLayout;
    auto* inForm = new QLineEdit;
    // addRow makes the label itself and links it to the field as its buddy.
    form->addRow(QStringLiteral("Anno esercizio"), inForm);
    grid->addLayout(form, 4, 0, 1, 2);
    const struct {
        QLineEdit* field;
        const char* message;
    } cases[] = {
        {linked, "Il valore richiesto è obbligatorio: \"Ragione sociale\"."},
        {inGrid, "Il valore richiesto è obbligatorio: \"Genera i nuovi documenti in data\"."},
        {inBox, "Il valore richiesto è obbligatorio: \"Tipo documento\"."},
        {inForm, "Il valore richiesto è obbligatorio: \"Anno esercizio\"."},
        {afterPanel, "Il valore richiesto è obbligatorio."},
    };
    for (const auto& c : cases) {
        // A new prompter for each case, so that asked() holds only the box of this field.
        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok);
        EXPECT_FALSE(ShowFieldError(FieldRequired, QString(), c.field, ValidateWhole));
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked()[0].text, QString::fromUtf8(c.message));
    }
}

TEST_F(ShowFieldErrorTest, ACheckWithItsOwnDialogShowsNoSecondBoxButStillMarksTheField) {
    test::ScriptedPrompter prompter;  // no box expected
    // No answer is prepared, since no box may appear. Unlike an empty required field, this code
    // moves the focus even while a single field is being checked.
    EXPECT_FALSE(ShowFieldError(FieldVatNumberRefused, QString(), second, ValidateField));
    EXPECT_EQ(BackgroundColor(second), ErrorColor());
    EXPECT_EQ(QApplication::focusWidget(), second);
}

TEST_F(ShowFieldErrorTest, ADescriptionPanelKeepsItsColourWhenValid) {
    // This colour marks a panel that only shows text. A valid result resets the error colour, as
    // tested above, but must not paint a panel like a field for typing.
    SetBackgroundColor(second, ButtonFaceColor());
    EXPECT_TRUE(ShowFieldError(0, QString(), second, ValidateField));
    EXPECT_EQ(BackgroundColor(second), ButtonFaceColor());
}

}  // namespace
}  // namespace velmarp::forms
