#include <gtest/gtest.h>

#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "FormTestSupport.h"
#include "forms/CheckField.h"
#include "forms/ControlValue.h"
#include "forms/FieldTableForm.h"
#include "forms/ValidationCodes.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::forms {
namespace {

// A small dialog of the field-table kind: an amount, notes, a description,
// and "&OK" as its default button, which takes the amount as it shows.
class AmountDialog : public FieldTableForm {
public:
    explicit AmountDialog(bool enterAsTab)
        : FieldTableForm(FieldTable{FieldSpec("txt(0)", "Importo").checked(CheckNumber).formatted("#,##0.00"),
                                    FieldSpec("txt(1)", "Note", FieldWidget::MultiLineText),
                                    FieldSpec("txt(2)", "Descrizione").checked(CheckText, 30)}) {
        auto* layout = new QGridLayout(this);
        addFields({"txt(0)", "txt(1)", "txt(2)"}, QString(), this, layout);
        ok = new QPushButton(QStringLiteral("&OK"), this);
        ok->setDefault(true);
        layout->addWidget(ok, 3, 0);
        connect(ok, &QPushButton::clicked, this, [this] { taken << text(QStringLiteral("txt(0)")); });
        setEnterAsTab(enterAsTab);
        watchFields();
        IsLoaded = true;
    }
    void Init() override {}
    void ShowData() override {}
    bool SaveData() override { return true; }
    bool DataOK() override { return true; }
    QLineEdit* amount() { return qobject_cast<QLineEdit*>(control(QStringLiteral("txt(0)"))); }
    QPlainTextEdit* notes() { return qobject_cast<QPlainTextEdit*>(control(QStringLiteral("txt(1)"))); }

    QPushButton* ok = nullptr;
    QStringList taken;
};

// Enter pressing the dialog's default button finishes the field first: a
// refused value keeps the cursor and the button does not act; an accepted
// one is written in the field's format before the button reads it.
TEST(FieldFinishing, EnterOfTheDefaultButtonFinishesTheFieldFirst) {
    AmountDialog dialog(false);
    test::ShowActive(&dialog);
    QLineEdit* amount = dialog.amount();
    amount->setFocus();
    {
        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok);
        QTest::keyClicks(amount, QStringLiteral("1.25.0"));
        QTest::keyClick(amount, Qt::Key_Return);
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked()[0].text, ValidationMessage(FieldNotNumeric));
        EXPECT_EQ(QApplication::focusWidget(), amount);
        EXPECT_EQ(amount->text(), "1.25.0");
        EXPECT_TRUE(dialog.taken.isEmpty());
    }
    amount->clear();
    QTest::keyClicks(amount, QStringLiteral("1.250"));
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_EQ(dialog.taken, QStringList{"1.250,00"});
}

// In a window where Enter moves on, Enter in the notes moves on too and
// Ctrl+Enter starts a new line.
TEST(FieldFinishing, EnterInTheNotesMovesOnAndCtrlEnterStartsALine) {
    AmountDialog dialog(true);
    test::ShowActive(&dialog);
    QPlainTextEdit* notes = dialog.notes();
    notes->setFocus();
    QTest::keyClicks(notes, QStringLiteral("prima"));
    QTest::keyClick(notes, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(notes, QStringLiteral("seconda"));
    EXPECT_EQ(QApplication::focusWidget(), notes);
    QTest::keyClick(notes, Qt::Key_Return);
    EXPECT_EQ(notes->toPlainText(), "prima\nseconda");
    EXPECT_EQ(QApplication::focusWidget(), dialog.control(QStringLiteral("txt(2)")));
    EXPECT_TRUE(dialog.taken.isEmpty());
}

}  // namespace
}  // namespace velmarp::forms
