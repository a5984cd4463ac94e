/*
 * Drives a data window over zones and their agents the way a user would, with focus, typed text
 * and key strings, and checks what the window shows against what the database then holds. The
 * ZoneWindow fixture builds a new database for each test and creates the form without starting it;
 * a test calls open(), which hands over a key, runs Init and shows the window. Messages are caught
 * by a scripted prompter that must exist, with its answers queued, before the step that asks. The
 * lookup connection and the hook handler are set through free functions and outlive a test, so
 * whoever sets them also resets them. The duplicate key test sets up its own database, because its
 * engine is a parameter.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "FormTestSupport.h"
#include "RefZoneForm.h"
#include "db/LookupConnection.h"
#include "forms/FieldColors.h"
#include "forms/FormHooks.h"
#include "forms/FormKeys.h"
#include "forms/KeyString.h"
#include "support/DbTestSupport.h"
#include "support/EventWait.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::forms {
namespace {

using test::RefZoneForm;

// The zone window over a fresh database holding three agents and three zones.
class ZoneWindow : public ::testing::Test {
protected:
    // The lookup connection is set before the form is built, so the agent lookups made while
    // loading or leaving a field find the same database as the form.
    void SetUp() override {
        db::Connection& c = database.connection();
        test::CreateZoneTables(c);
        test::InsertAgents(c);
        test::InsertZone(c, "0001", "Centro", "0001");
        test::InsertZone(c, "0002", "Nord", "0002");
        test::InsertZone(c, "0003", "Sud");
        // Zone 0002 gets a commission of 3 while its agent has 7,5. The two differ on purpose: a
        // load that let the agent's default overwrite the stored value would show 7,50 and be
        // noticed.
        c.execute("UPDATE Zone SET Provvigione = ?, DataInizio = ?, Attiva = ? WHERE Codice = '0002'",
                  {Value(*Decimal8::parse("3")), Value(QDate(2025, 6, 1)), Value(true)});
        db::SetLookupConnection(&c);
        form = std::make_unique<RefZoneForm>(c, "mario.rossi");
    }
    // The form goes first, while its database and the lookup connection still exist. The pointer
    // is then cleared because the database member is destroyed right after this.
    void TearDown() override {
        form.reset();
        db::SetLookupConnection(nullptr);
    }
    // An empty key opens the window on a proposed new code, a stored key opens it on that record.
    // The key must be set before Init, which uses it up.
    void open(const QString& key = {}) {
        form->codanag = key;
        form->Init();
        test::ShowActive(form.get());
    }
    // Controls are found by their key, such as "txt(3)". The cast gives null for a missing control
    // or another widget type, and the tests use the result unchecked, so a renamed key ends in a
    // crash rather than a failed expectation.
    QLineEdit* txt(int i) { return qobject_cast<QLineEdit*>(form->control(QStringLiteral("txt(%1)").arg(i))); }
    QLineEdit* panel() { return qobject_cast<QLineEdit*>(form->control("pnl(0)")); }
    QCheckBox* active() { return qobject_cast<QCheckBox*>(form->control("chk(0)")); }
    // Types into a field as the user would: focus, text, then the keys.
    void type(int field, const QString& text, const QString& keys = "{TAB}") {
        // SendKeyString names no target, so the field needs the focus before the keys are sent.
        // setText replaces the whole content, and the closing keys are what make the window check
        // the field.
        txt(field)->setFocus();
        txt(field)->setText(text);
        SendKeyString(keys);
    }
    // The stored value as text, "<assente>" when the zone does not exist.
    // A new zone 0009 with its required description, the focus past it.
    void newZone() {
        // 0009 is not among the inserted zones, so leaving the key prepares a new record. The
        // description is filled at once because it is required and would otherwise stop the focus
        // from moving on.
        type(0, "0009");
        type(1, "Ovest");
    }
    // The column name goes into the SQL text as it is, so callers quote names such as "User"
    // themselves; the key is bound as a parameter. A Null column reads as an empty text, which
    // stays distinct from the marker for a missing row.
    QString stored(const QString& column, const QString& key) {
        db::Recordset r = database.connection().query(
            QStringLiteral("SELECT %1 FROM Zone WHERE Codice = ?").arg(column), {Value(key)});
        return r.isEmpty() ? QStringLiteral("<assente>") : r.value(0).toText();
    }

    // Declared before the database and the form, so the fixed date is in force before either is
    // built and is released after both. Expected values such as the year 2026 and the stamp
    // 2026-03-15 10:00:00 depend on it.
    test::FixedToday today;
    test::TestDatabase database{db::Engine::SQLite};
    std::unique_ptr<RefZoneForm> form;
};

TEST_F(ZoneWindow, OpeningProposesTheNextCodeAndLoadingAKeyFillsTheFields) {
    open();
    EXPECT_EQ(form->windowTitle(), "Zone");
    // The highest stored code is 0003, so 0004 is proposed, with the focus on the key for the user
    // to accept or change it.
    EXPECT_EQ(txt(0)->text(), "0004");
    EXPECT_EQ(QApplication::focusWidget(), txt(0));

    // A second Init on the window already open replaces the proposed new record with the stored
    // one.
    form->codanag = "0002";
    form->Init();
    EXPECT_EQ(form->windowTitle(), "Zone - Variazione");
    EXPECT_EQ(txt(1)->text(), "Nord");
    EXPECT_EQ(txt(2)->text(), "0002");
    EXPECT_EQ(panel()->text(), "Bianchi Anna");
    // The agent's commission is a default: the stored 3 stays.
    EXPECT_EQ(txt(3)->text(), "3,00");
    EXPECT_EQ(txt(4)->text(), "01/06/2025");
    EXPECT_EQ(txt(5)->text(), "");
    EXPECT_TRUE(active()->isChecked());
    // Init has consumed the key, so a later Init without a new one does not load 0002 again. The
    // focus skips the key field, which is already settled, and starts on the description.
    EXPECT_TRUE(form->codanag.isEmpty());
    EXPECT_FALSE(form->isNewRecord());
    EXPECT_EQ(QApplication::focusWidget(), txt(1));
}

// Related fields share a line, in the order of the rows, each with its caption.
TEST_F(ZoneWindow, RelatedFieldsShareALine) {
    open();
    // Positions are mapped to the form, which makes controls comparable even when they sit in
    // different containers. Lines are compared by vertical centre, so controls of different height
    // on one line still agree.
    auto line = [&](QWidget* w) { return w->mapTo(form.get(), w->rect().center()).y(); };
    auto left = [&](QWidget* w) { return w->mapTo(form.get(), QPoint(0, 0)).x(); };
    EXPECT_EQ(line(txt(3)), line(txt(4)));
    EXPECT_EQ(line(txt(4)), line(txt(5)));
    EXPECT_LT(left(txt(3)), left(txt(4)));
    EXPECT_LT(left(txt(4)), left(txt(5)));
    EXPECT_EQ(line(txt(2)), line(panel()));
    EXPECT_LT(line(txt(1)), line(txt(2)));
    EXPECT_LT(line(txt(5)), line(txt(6)));
    QStringList captions;
    for (QLabel* l : form->findChildren<QLabel*>()) captions << l->text();
    EXPECT_TRUE(captions.contains("Data inizio"));
    // A window without pages: F6 does nothing and makes no page list.
    txt(1)->setFocus();
    SendKeyString("{F6}");
    EXPECT_EQ(form->findChild<QListWidget*>(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), txt(1));
}

TEST_F(ZoneWindow, TypingAKeyLoadsItsRecordOrPreparesANewOne) {
    open();
    // The mask "0000" pads the typed 1 to 0001, which is stored, so leaving the field loads that
    // zone and looks up its agent's name.
    type(0, "1");
    EXPECT_EQ(txt(1)->text(), "Centro");
    EXPECT_EQ(panel()->text(), "Rossi Mario");
    EXPECT_EQ(form->windowTitle(), "Zone - Variazione");

    // 12 becomes 0012, which no zone has. The fields of the zone shown before must be emptied, or
    // "Centro" would be carried into the new record. The key "~" moves on just as Tab does.
    type(0, "12", "~");
    EXPECT_EQ(txt(0)->text(), "0012");
    EXPECT_EQ(txt(1)->text(), "");
    EXPECT_EQ(form->windowTitle(), "Zone - Inserimento");
    EXPECT_TRUE(form->isNewRecord());
    EXPECT_EQ(QApplication::focusWidget(), txt(1));
}

TEST_F(ZoneWindow, ACodeTypedWhileEditingFillsPanelAndDefaultsAndAnUnknownOneIsRefused) {
    open();
    newZone();
    // Agent 0003 has a commission of 0%, and a zero is still a default: the field shows 0,00
    // instead of staying empty.
    type(2, "3");
    EXPECT_EQ(txt(2)->text(), "0003");
    EXPECT_EQ(panel()->text(), "Verdi Luca");
    EXPECT_EQ(txt(3)->text(), "0,00");
    // A different agent replaces the earlier default, here 0,00 by 7,50. Loading a stored zone
    // behaves differently and keeps the stored commission.
    type(2, "2");
    EXPECT_EQ(panel()->text(), "Bianchi Anna");
    EXPECT_EQ(txt(3)->text(), "7,50");

    // Clearing the code empties its description but keeps the edited default.
    type(2, "");
    EXPECT_EQ(panel()->text(), "");
    EXPECT_EQ(txt(3)->text(), "7,50");

    test::ScriptedPrompter prompter;
    // The answer is queued before the unknown code is typed, since the message is raised while the
    // key string is being handled.
    prompter.answer(PromptAnswer::Ok);
    type(2, "77");
    ASSERT_EQ(prompter.asked().size(), 1u);
    EXPECT_EQ(prompter.asked()[0].title, "Validazione dati");
    EXPECT_EQ(prompter.asked()[0].text, "Il dato inserito non esiste in archivio.");
    EXPECT_EQ(QApplication::focusWidget(), txt(2));
    EXPECT_EQ(BackgroundColor(txt(2)), ErrorColor());

    // A valid code in the refused field takes the error colour away and lets the focus go on to
    // the commission.
    type(2, "1");
    EXPECT_EQ(BackgroundColor(txt(2)), NormalColor());
    EXPECT_EQ(QApplication::focusWidget(), txt(3));
}

TEST_F(ZoneWindow, FieldsAreCheckedByKindWhenLeftAndARefusedFieldKeepsTheFocus) {
    open();
    newZone();
    // Four digits are read as day and month, and the year comes from the fixed today, which gives
    // 01/02/2026. In the same way 0930 becomes 09:30.
    type(4, "0102", "~");
    EXPECT_EQ(txt(4)->text(), "01/02/2026");
    EXPECT_EQ(QApplication::focusWidget(), txt(5));
    type(5, "0930");
    EXPECT_EQ(txt(5)->text(), "09:30");

    // Each row is refused for one reason. 31 February does not exist, whether typed short or in
    // full, and 25 is no hour. The digits 800123456789 need the EAN check digit 7, not 0: their
    // weighted sum is 103 and 7 more reach 110. The long description has 40 characters, so the 10
    // past the limit of 30 stay selected, ready to be deleted; in the other rows the whole text is
    // selected.
    const struct {
        int field;
        const char* typed;
        const char* message;
        const char* selected;  // what stays selected in the field
    } refused[] = {
        {4, "3102", "La data definita non è corretta.", "3102"},
        {4, "31/02/2026", "La data definita non è corretta.", "31/02/2026"},
        {5, "25", "L'orario specificato non è corretto.", "25"},
        {3, "sette", "E' richiesto un valore numerico.", "sette"},
        {6, "8001234567890", "Il codice EAN inserito non è corretto.", "8001234567890"},
        {1, "Zona *", "Il dato inserito non è scritto correttamente: verificare la presenza di caratteri speciali.",
         "Zona *"},
        {1, "Una descrizione troppo lunga per la zona", "La lunghezza del dato è eccessiva (max 30 car.)",
         "er la zona"},
    };
    for (const auto& r : refused) {
        // A new prompter for each row makes asked() count the messages of that row alone, so a
        // value that prompted twice would be caught.
        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok);
        type(r.field, QString::fromUtf8(r.typed));
        ASSERT_EQ(prompter.asked().size(), 1u) << r.typed;
        EXPECT_EQ(prompter.asked()[0].text, QString::fromUtf8(r.message));
        EXPECT_EQ(QApplication::focusWidget(), txt(r.field)) << r.typed;
        EXPECT_EQ(BackgroundColor(txt(r.field)), ErrorColor()) << r.typed;
        EXPECT_EQ(txt(r.field)->text(), QString::fromUtf8(r.typed));
        EXPECT_EQ(txt(r.field)->selectedText(), QString::fromUtf8(r.selected));
        // The next row moves the focus away from this field, which checks it again. It therefore
        // needs a value it accepts: the description is required and gets a text, the other fields
        // may be empty.
        txt(r.field)->setText(r.field == 1 ? "Zona valida" : "");
    }

    // A required field left empty keeps the focus, without moving it elsewhere.
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    type(1, "");
    EXPECT_EQ(prompter.asked().at(0).text, "Il valore richiesto è obbligatorio: \"Descrizione\".");
    EXPECT_EQ(QApplication::focusWidget(), txt(1));
}

TEST_F(ZoneWindow, KeysOfTheFieldsListKeyKeypadDecimal) {
    open();
    newZone();
    txt(3)->setFocus();
    txt(3)->clear();
    // The keypad modifier is what tells these keys from those of the main keyboard. The keypad
    // point is turned into the decimal comma, while the "." sent below as plain text stays a
    // point.
    QKeyEvent one(QEvent::KeyPress, Qt::Key_1, Qt::KeypadModifier, "1");
    QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, Qt::KeypadModifier, ".");
    QKeyEvent five(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier, "5");
    for (QKeyEvent* e : {&one, &point, &five}) QApplication::sendEvent(txt(3), e);
    EXPECT_EQ(txt(3)->text(), "1,5");
    SendKeyString(".");
    EXPECT_EQ(txt(3)->text(), "1,5.");

    SendKeyString("{F8}");
    EXPECT_EQ(form->browsed, QStringList{"txt(3)"});
    QStringList hints;
    QObject::connect(form.get(), &RecordForm::hintChanged, [&](const QString& hint) { hints << hint; });
    // Emptied before the focus leaves, so that the step does not depend on whether "1,5." passes
    // as a number. An empty commission is accepted.
    txt(3)->clear();
    txt(2)->setFocus();
    EXPECT_EQ(hints, QStringList{"Codice dell'agente della zona"});
    // With the list key set to another value, the two presses that follow add one entry to
    // browsed, not two. The usual value is put back straight away because the setting is not tied
    // to this form and would reach later tests.
    SetListKey(1119);
    SendKeyString("{F8}+{F8}");
    SetListKey(119);
    EXPECT_EQ(form->browsed, (QStringList{"txt(3)", "txt(2)"}));
}

TEST_F(ZoneWindow, TheWholeRecordCheckStopsAtTheFirstRefusedFieldAndMovesThere) {
    open();
    newZone();
    type(2, "1");
    // clear() empties the field without any key being sent, so the missing description is first
    // noticed by the whole check. DataOK moves the focus to it, and validationState must be back
    // at FillEditing even after a refusal.
    txt(1)->clear();
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok);
    EXPECT_FALSE(form->DataOK());
    EXPECT_EQ(prompter.asked().at(0).text, "Il valore richiesto è obbligatorio: \"Descrizione\".");
    EXPECT_EQ(QApplication::focusWidget(), txt(1));
    EXPECT_EQ(form->validationState(), FillEditing);

    // In the whole check a vanished code is refused but nothing is filled.
    txt(1)->setText("Ovest");
    // The agent is removed behind the window's back, so the code that was valid when typed no
    // longer exists. The panel text is set by hand as a marker: a whole check that filled or
    // emptied the description would change it.
    database.connection().execute("DELETE FROM Agenti WHERE Codice = '0001'");
    panel()->setText("Rossi Mario");
    prompter.answer(PromptAnswer::Ok);
    EXPECT_FALSE(form->DataOK());
    EXPECT_EQ(prompter.asked().at(1).text, "Il dato inserito non esiste in archivio.");
    EXPECT_EQ(QApplication::focusWidget(), txt(2));
    EXPECT_EQ(panel()->text(), "Rossi Mario");
}

TEST_F(ZoneWindow, SavingWritesTheRecordAndItsAuditStampInOneGo) {
    open();
    type(0, "0004");
    type(1, "Ovest");
    type(2, "2");
    // Six digits are read as day, month and year: 150326 is 15/03/2026. The commission is never
    // typed here; the 7.5 stored below is the default brought in by agent 0002.
    type(4, "150326");
    type(5, "0800");
    type(6, "4006381333931");
    active()->setChecked(true);
    txt(7)->setText("Nota libera");
    ASSERT_TRUE(form->Confirm());
    // Confirm checks, saves and then empties the window, so the title is plain again and the next
    // free code, 0005, is proposed.
    EXPECT_EQ(form->windowTitle(), "Zone");
    EXPECT_EQ(txt(0)->text(), "0005");
    EXPECT_EQ(stored("Descrizione", "0004"), "Ovest");
    EXPECT_EQ(stored("CodAgente", "0004"), "0002");
    EXPECT_EQ(stored("Provvigione", "0004"), "7.5");
    EXPECT_EQ(stored("DataInizio", "0004"), "2026-03-15 00:00:00");
    EXPECT_EQ(stored("OraApertura", "0004"), "08:00");
    EXPECT_EQ(stored("CodiceEAN", "0004"), "4006381333931");
    EXPECT_EQ(stored("Attiva", "0004"), "1");
    EXPECT_EQ(stored("Note", "0004"), "Nota libera");
    EXPECT_EQ(stored("\"User\"", "0004"), "mario.rossi");
    EXPECT_EQ(stored("\"Time\"", "0004"), "2026-03-15 10:00:00");
    // The stamp's mode is 2 for a zone just inserted; the change further down writes 1.
    EXPECT_EQ(stored("\"Mode\"", "0004"), "2");

    // Changing it: an emptied date stores Null, the stamp says "editing".
    type(0, "4");
    EXPECT_EQ(txt(1)->text(), "Ovest");
    txt(4)->clear();
    active()->setChecked(false);
    // Calling the two steps one by one, instead of Confirm, leaves the saved record on show, as
    // the title proves. The empty text read for the date means a Null in an existing row.
    ASSERT_TRUE(form->DataOK());
    ASSERT_TRUE(form->SaveData());
    EXPECT_EQ(form->windowTitle(), "Zone - Variazione");
    EXPECT_EQ(stored("DataInizio", "0004"), "");
    EXPECT_EQ(stored("Attiva", "0004"), "0");
    EXPECT_EQ(stored("\"Mode\"", "0004"), "1");
    // Three zones from the setup plus 0004: the change updated its row and did not add another.
    EXPECT_EQ(database.connection().query("SELECT COUNT(*) FROM Zone").value(0).toInt(), 4);
}

// "&Conferma" pressed by its Alt key with the cursor still in a field: the
// field is finished first, as Tab would finish it. Another stored code typed
// over a shown record loads that record (never taking the shown one's data);
// a value the field refuses stops the save with the cursor left in it; an
// accepted number is stored as typed numbers read.
TEST_F(ZoneWindow, AltKeyOfConfirmFinishesTheFieldFirst) {
    QPushButton* confirm = form->findChild<QPushButton*>("cmdConferma");
    ASSERT_TRUE(confirm);
    // Sends Alt+C to the field and waits until the button is no longer down. That also holds at
    // once when the button was never pressed, so the result says nothing about a save and each
    // step checks the database itself.
    const auto pressAltC = [&](QWidget* field) {
        QTest::keyClick(field, Qt::Key_C, Qt::AltModifier);
        // The button, when pressed, acts once its press is shown.
        return test::WaitUntil([&] { return !confirm->isDown(); });
    };
    open("0001");
    txt(0)->setFocus();
    txt(0)->setText("0002");
    ASSERT_TRUE(pressAltC(txt(0)));
    // Both zones must be as before. Had the save used the fields still on show, zone 0002 would
    // now read "Centro" with agent 0001.
    EXPECT_EQ(stored("Descrizione", "0001"), "Centro");
    EXPECT_EQ(stored("Descrizione", "0002"), "Nord");
    EXPECT_EQ(stored("CodAgente", "0002"), "0002");
    EXPECT_EQ(stored("Provvigione", "0002"), "3");

    open("0002");
    {
        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok);
        txt(3)->setFocus();
        // The points do not split 1.25.0 into groups of three digits, so it is no number. The
        // block ends the prompter before the save below, which has to succeed without asking
        // anything.
        txt(3)->setText("1.25.0");
        ASSERT_TRUE(pressAltC(txt(3)));
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked()[0].text, "E' richiesto un valore numerico.");
        EXPECT_EQ(QApplication::focusWidget(), txt(3));
        EXPECT_EQ(txt(3)->text(), "1.25.0");
        EXPECT_EQ(form->windowTitle(), "Zone - Variazione");
    }
    EXPECT_EQ(stored("Provvigione", "0002"), "3");
    // One point followed by three digits is a thousands point, so 1250 is stored and not 1.25.
    txt(3)->setText("1.250");
    ASSERT_TRUE(pressAltC(txt(3)));
    EXPECT_EQ(stored("Provvigione", "0002"), "1250");
    EXPECT_EQ(form->windowTitle(), "Zone");  // saved and emptied
}

TEST_F(ZoneWindow, MoveButtonsWalkTheKeysAndStopAtEitherEnd) {
    open();
    const auto at = [&] { return txt(0)->text() + " " + txt(1)->text(); };
    form->MoveRecord(RecordForm::MoveFirst);
    EXPECT_EQ(at(), "0001 Centro");
    // At the first record a further step back stays there, and MoveNext at the last does the same:
    // the walk does not wrap round.
    form->MoveRecord(RecordForm::MovePrevious);
    EXPECT_EQ(at(), "0001 Centro");
    form->MoveRecord(RecordForm::MoveNext);
    EXPECT_EQ(at(), "0002 Nord");
    form->MoveRecord(RecordForm::MoveLast);
    EXPECT_EQ(at(), "0003 Sud");
    form->MoveRecord(RecordForm::MoveNext);
    EXPECT_EQ(at(), "0003 Sud");
    EXPECT_EQ(form->windowTitle(), "Zone - Variazione");

    // A saved record joins the walk.
    form->Clear();
    type(0, "0004");
    type(1, "Ovest");
    ASSERT_TRUE(form->Confirm());
    form->MoveRecord(RecordForm::MoveLast);
    EXPECT_EQ(at(), "0004 Ovest");
}

TEST_F(ZoneWindow, DeletingAsksFirstAndThenEmptiesTheWindow) {
    open("0003");
    test::ScriptedPrompter prompter;
    // The answers are used in order: No to the first Delete, which must leave the row alone, and
    // Yes to the second.
    prompter.answer(PromptAnswer::No).answer(PromptAnswer::Yes);
    EXPECT_FALSE(form->Delete());
    EXPECT_EQ(stored("Descrizione", "0003"), "Sud");
    EXPECT_TRUE(form->Delete());
    EXPECT_EQ(prompter.asked().at(1).text, "Eliminare il record 0003?");
    EXPECT_EQ(database.connection().query("SELECT COUNT(*) FROM Zone").value(0).toInt(), 2);
    // With 0003 gone the highest code is 0002, so the deleted code is free and comes up as the
    // next one.
    EXPECT_EQ(txt(0)->text(), "0003");  // proposed again
    EXPECT_EQ(form->windowTitle(), "Zone");
}

TEST_F(ZoneWindow, TheLinkedWindowHearsViewClearSaveAndQuit) {
    test::LinkRecorder linked;
    // Linked before the window opens, so the messages sent by Init are recorded too.
    form->LinkedForm = &linked;
    open("0002");
    type(1, "Nord-Est");
    ASSERT_TRUE(form->Confirm());
    form->close();
    // The order matters to a linked window: it is cleared before it is told to view 0002, it hears
    // of the save before the emptying that follows, and QUIT comes last.
    EXPECT_EQ(linked.received, (QStringList{"CLEAR", "CLEAR", "VIEW 0002", "SAVE 0002", "CLEAR", "QUIT"}));
    EXPECT_FALSE(form->IsLoaded);
}

// Records the name of each hook raised and refuses two of them: the check, as long as
// verifyRefuses is set, with a message and the control that takes the focus, and the save,
// whatever the flag says. Other hooks get the default answer.
class Veto : public FormHookHandler {
public:
    HookAnswer raise(const QString& hook, QWidget*) override {
        raised << hook;
        if (hook == "ZoneVerify" && verifyRefuses) return {0, false, "Zona non ammessa.", "txt(1)"};
        if (hook == "ZoneSave") return {0, false, "Salvataggio rifiutato dall'estensione.", {}};
        return {};
    }
    QStringList raised;
    bool verifyRefuses = true;
};

TEST_F(ZoneWindow, ExtensionHooksCanRefuseTheCheckAndVetoTheSave) {
    Veto veto;
    // The handler is a local object, so it is unregistered at the end of the test, before it goes
    // out of scope.
    SetFormHookHandler(&veto);
    open();
    type(0, "0004");
    type(1, "Ovest");
    test::ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    EXPECT_FALSE(form->Confirm());
    EXPECT_EQ(prompter.asked().at(0).text, "Zona non ammessa.");
    EXPECT_EQ(QApplication::focusWidget(), txt(1));
    veto.verifyRefuses = false;
    EXPECT_TRUE(form->DataOK());
    // A vetoed save shows the extension's message, writes no row and keeps the typed data on show,
    // so the user can try again.
    EXPECT_FALSE(form->SaveData());
    EXPECT_EQ(prompter.asked().at(1).text, "Salvataggio rifiutato dall'estensione.");
    EXPECT_EQ(stored("Descrizione", "0004"), "<assente>");
    EXPECT_EQ(txt(1)->text(), "Ovest");
    // Confirm stopped at the refused check and so raised no ZoneSave. The second ZoneVerify comes
    // from DataOK, and SaveData raises ZoneSave without repeating the check.
    EXPECT_EQ(veto.raised, (QStringList{"ZoneInit", "ZoneVerify", "ZoneVerify", "ZoneSave"}));
    SetFormHookHandler(nullptr);
}

// Two workstations on one database: the window proposed a code that the
// other one saved first.
class ZoneDuplicateKey : public ::testing::TestWithParam<db::Engine> {};

TEST_P(ZoneDuplicateKey, ANewCodeTakenMeanwhileIsRefusedAndTheTypedDataStays) {
    test::FixedToday today;
    test::TestDatabase database(GetParam());
    db::Connection& mine = database.connection();
    test::CreateZoneTables(mine);
    test::InsertAgents(mine);
    test::InsertZone(mine, "0001", "Centro");
    db::SetLookupConnection(&mine);
    {
        RefZoneForm form(mine, "mario");
        form.Init();
        test::ShowActive(&form);
        auto* code = qobject_cast<QLineEdit*>(form.control("txt(0)"));
        auto* description = qobject_cast<QLineEdit*>(form.control("txt(1)"));
        EXPECT_EQ(code->text(), "0002");
        code->setFocus();
        // Leaving the key settles 0002 as a new record while it is still free. The other
        // connection inserts the same code afterwards, so the clash can show up no earlier than
        // the save.
        SendKeyString("{TAB}");
        EXPECT_EQ(form.windowTitle(), "Zone - Inserimento");
        description->setText("Ovest");

        std::unique_ptr<db::Connection> theirs = database.openAnother();
        test::InsertZone(*theirs, "0002", "Est");

        test::ScriptedPrompter prompter;
        prompter.answer(PromptAnswer::Ok);
        EXPECT_FALSE(form.Confirm());
        ASSERT_EQ(prompter.asked().size(), 1u);
        EXPECT_EQ(prompter.asked()[0].text,
                  "Il codice 0002 è già stato registrato da un'altra postazione: i dati non sono stati salvati. "
                  "Verificare il codice e ripetere il salvataggio.");
        // The other workstation's row must survive: the save may not turn into an update of 0002.
        EXPECT_EQ(mine.query("SELECT Descrizione FROM Zone WHERE Codice = '0002'").value(0).toText(), "Est");
        EXPECT_EQ(description->text(), "Ovest");
        EXPECT_EQ(QApplication::focusWidget(), code);
        // The failed save has to close its transaction, or the next Confirm would start inside the
        // old one.
        EXPECT_FALSE(mine.inTransaction());

        // Under another code the same data is saved.
        code->setText("0003");
        SendKeyString("{TAB}");
        // Set again, so the result does not depend on whether settling another code emptied the
        // field.
        description->setText("Ovest");
        EXPECT_TRUE(form.Confirm());
        EXPECT_EQ(mine.query("SELECT Descrizione FROM Zone WHERE Codice = '0003'").value(0).toText(), "Ovest");
    }
    db::SetLookupConnection(nullptr);
}

// A TEST_P runs nothing until it is instantiated; this supplies the engines that GetParam returns.
VELMARP_ON_BOTH_ENGINES(ZoneDuplicateKey);

}  // namespace
}  // namespace velmarp::forms
