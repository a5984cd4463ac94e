// On a real X display (the test command runs the "OnScreen" cases under
// Xvfb, elsewhere they are skipped), with the mouse and the keys: nothing
// typed is lost or misread. A button that leaves or clears a window acts
// without the field's check; an Alt key in a grid's cell presses the button
// after the cell is committed; a whole-number cell refuses decimals; a
// document number typed with a thousands point opens that document.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

#include "AccountNote.h"
#include "FeeNoteEntry.h"
#include "OnScreenTyping.h"
#include "ProgramSession.h"
#include "TableContents.h"
#include "app/cApplication.h"
#include "editor/frmDoc.h"
#include "forms/ControlValue.h"
#include "grid/FlexGrid.h"
#include "register/frmServizi.h"
#include "support/EventWait.h"
#include "support/ScriptedPopups.h"
#include "support/UserInput.h"
#include "users/frmUsrMgr.h"
#include "windows/frmDest.h"
#include "windows/frmGenLis.h"

namespace velmarp::test {
namespace {

using documents::frmDoc;

const QString kNumberMessage = QStringLiteral("E' richiesto un valore numerico.");

enum class By { Click, AltKey };

class TypedWorkOnScreen : public OnScreenSession {
protected:
    void pressBy(QPushButton* button, By how) {
        if (how == By::AltKey) PressAltKeyOf(button);
        else ClickAt(button);
        Settle();
    }
    QModelIndex cell(frmDoc* doc, int row, const char* column) {
        FlexGrid* g = doc->grid();
        return g->innerGrid()->model()->index(row - g->FixedRows(), g->ColByName(QString::fromLatin1(column)));
    }
    // A new fee note with its header and one row filled, the cursor in the row's cell.
    frmDoc* newNoteInCell(const char* column) {
        auto* doc = qobject_cast<frmDoc*>(open(QStringLiteral("documenti\\nota")));
        if (!doc) return nullptr;
        ClickAt(doc->control(QStringLiteral("txt(8)")));
        FillFeeNote(*doc);
        ClickCell(doc->grid()->innerGrid(), cell(doc, 1, column));
        WaitUntil([doc] { return doc->grid()->isAncestorOf(QApplication::focusWidget()); });
        return doc;
    }
    // Types into the current cell of the grid: F2 opens its box, the text replaces what it held.
    void typeInCell(frmDoc* doc, const QString& text) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QWidget* box = QApplication::focusWidget();
        EXPECT_TRUE(doc->grid()->isAncestorOf(box));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
    // New fee notes saved through the editor.
    void storeNewNotes(int count) {
        for (int stored = 0; stored < count; ++stored) {
            frmDoc* doc = newNoteInCell("descrizione");
            ASSERT_TRUE(doc);
            ClickAt(doc->button(0));
            Settle();
            closeAll();
        }
    }
    long long lastDocumentId() {
        return app().cnn->query(QStringLiteral("SELECT MAX(ID) FROM MovMagTestata")).value(0).toInt();
    }
};

// A window opened by its menu key with a field to type into and the buttons
// that leave or clear it.
struct LeavingWindow {
    const char* name;
    const char* menuKey;
    const char* field;
    QStringList buttons;
    bool clearsField;  // "&Pulisci" and "&Nuovo" empty the field
    // What each of the buttons asks about the work typed (answered Sì); empty: nothing.
    QString leavingQuestion = {};
};

// "abc" typed into a checked field, then "&Esci", "&Pulisci" or "&Nuovo"
// clicked or pressed by its Alt key: no message (but the question each asks
// about a service half typed), the window left or the field cleared; by the
// mouse as by the keys.
TEST_P(TypedWorkOnScreen, ButtonsThatLeaveOrClearNeverFinishTheField) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    loginToProfessionalDemo();
    ASSERT_TRUE(ShowActive(window_));
    const QString esci = QStringLiteral("&Esci"), pulisci = QStringLiteral("&Pulisci"), nuovo = QStringLiteral("&Nuovo");
    const LeavingWindow windows[] = {
        {"services register (header)", "zaru\\servizi\\0\\000002", "txt(11)", {pulisci, esci}, true},
        {"services register (editor)", "zaru\\servizi\\0\\000002", "txt(5)", {nuovo, pulisci, esci}, true,
         QStringLiteral("Il servizio corrente risulta modificato. Proseguire senza salvare le modifiche?")},
        {"billing run", "vendite\\docauto", "txt(0)", {pulisci, esci}, true},
        {"document print window", "vendite\\docprt", "txt(9)", {pulisci, esci}, true},
        {"schedule view", "contab\\scadview", "txt(1)", {pulisci, esci}, false},
        {"F24 window", "contab\\modf24", "txt(0)", {esci}, false},
    };
    for (const LeavingWindow& w : windows) {
        for (const QString& caption : w.buttons) {
            for (By how : {By::Click, By::AltKey}) {
                SCOPED_TRACE(std::string(w.name) + " " + caption.toStdString() +
                             (how == By::Click ? " clicked" : " by its Alt key"));
                QPointer<QWidget> form = open(QString::fromLatin1(w.menuKey));
                ASSERT_TRUE(form);
                auto* field = qobject_cast<QLineEdit*>(FieldOf(form, QString::fromLatin1(w.field)));
                ASSERT_TRUE(field && field->isVisible());
                QPushButton* button = ButtonOf(form, caption);
                ASSERT_TRUE(button);
                const qsizetype before = prompter_.shown.size();
                TypeInto(field, QStringLiteral("abc"));
                const bool asks = !w.leavingQuestion.isEmpty();
                if (asks) prompter_.answers = {PromptAnswer::Yes};
                pressBy(button, how);
                prompter_.answers.clear();
                EXPECT_EQ(prompter_.since(before).join(QLatin1Char('|')), asks ? w.leavingQuestion : QString());
                if (caption == esci) {
                    EXPECT_TRUE(WaitUntil([form] { return !form || !form->isVisible(); })) << "the window is left";
                } else {
                    ASSERT_TRUE(form);
                    EXPECT_TRUE(form->isVisible());
                    if (w.clearsField) {
                        EXPECT_NE(field->text(), QStringLiteral("abc")) << "the field is cleared";
                    }
                }
                closeAll();
            }
        }
    }
}

// Enter in a window whose fields take it as Tab: it moves on from a one-line
// field to where Tab goes (not to a button it would press) and from a note,
// Ctrl+Enter starts a new line in a note, and no "..." button is the default
// button that Enter would press.
void ExpectEnterMovesOn(QWidget* form) {
    QLineEdit* line = nullptr;
    for (QLineEdit* l : form->findChildren<QLineEdit*>())
        if (!line && l->isVisible() && l->isEnabled() && !l->isReadOnly() && !l->parentWidget()->inherits("QComboBox")) line = l;
    QPlainTextEdit* notes = nullptr;
    for (QPlainTextEdit* n : form->findChildren<QPlainTextEdit*>())
        if (!notes && n->isVisible() && n->isEnabled() && !n->isReadOnly()) notes = n;
    ASSERT_TRUE(line || notes);
    if (line) {
        // Emptied, as an office empties a field it does not use: no check refuses it.
        TypeInto(line, QString());
        QTest::keyClick(line, Qt::Key_Delete);
        QTest::keyClick(line, Qt::Key_Tab);
        const QPointer<QWidget> byTab = QApplication::focusWidget();
        ASSERT_NE(byTab, line) << "Tab moves on from " << line->objectName().toStdString();
        TypeInto(line, QString());
        QTest::keyClick(line, Qt::Key_Return);
        EXPECT_TRUE(WaitUntil([line, byTab] { return QApplication::focusWidget() == byTab; }))
            << "Enter moves on from " << line->objectName().toStdString() << " \"" << line->text().toStdString()
            << "\" as Tab does, to " << (byTab ? byTab->objectName().toStdString() : std::string());
    }
    if (notes) {
        ClickAt(notes);
        ASSERT_TRUE(WaitUntil([notes] { return notes->hasFocus(); }));
        notes->moveCursor(QTextCursor::End);
        const QString before = notes->toPlainText();
        QTest::keyClick(notes, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(notes->toPlainText(), before + QLatin1Char('\n')) << "Ctrl+Enter starts a new line";
        EXPECT_TRUE(notes->hasFocus());
        QTest::keyClick(notes, Qt::Key_Return);
        EXPECT_TRUE(WaitUntil([notes] { return !notes->hasFocus(); })) << "Enter moves on from a note";
        EXPECT_EQ(notes->toPlainText(), before + QLatin1Char('\n'));
    }
    for (QPushButton* b : form->findChildren<QPushButton*>())
        if (b->text() == QLatin1String("...")) EXPECT_FALSE(b->isDefault() || b->autoDefault()) << "a \"...\" button";
}

TEST_P(TypedWorkOnScreen, EnterMovesOnInTheCompanyWindowsAndTheUsersEditor) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    ASSERT_TRUE(ShowActive(window_));
    for (const char* key : {"archivi\\azienda", "tools\\memo", "contab\\parametri"}) {
        SCOPED_TRACE(key);
        QWidget* form = open(QString::fromLatin1(key));
        ASSERT_TRUE(form);
        ExpectEnterMovesOn(form);
        closeAll();
    }
    SCOPED_TRACE("users editor");
    frmUsrMgr editor(app(), &window_);
    editor.ItemType = 0;
    editor.ItemName = QString();
    editor.Init();
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &editor; }));
    ExpectEnterMovesOn(&editor);
    const qsizetype before = prompter_.shown.size();
    editor.close();
    EXPECT_EQ(prompter_.since(before).join(QLatin1Char('|')), QString()) << "no list was opened";
}

// Enter moves on in every window built on a field table: those opened by their
// menu keys (the print window stands for every print window), the numbering
// dialog its key runs modally, the generation-procedure editor the billing
// run's procedure button opens, and the price-list generator its caller opens.
TEST_P(TypedWorkOnScreen, EnterMovesOnInTheFieldTableWindows) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    loginToProfessionalDemo();
    ASSERT_TRUE(ShowActive(window_));
    for (const char* key : {"archivi\\dest\\c", "tabelle\\generali", "magazzino\\grmer", "zaru\\updlistini",
                            "zaru\\updiva", "zaru\\updcpa", "archivi\\stampaclienti"}) {
        SCOPED_TRACE(key);
        QWidget* form = open(QString::fromLatin1(key));
        ASSERT_TRUE(form);
        ExpectEnterMovesOn(form);
        closeAll();
    }
    {
        SCOPED_TRACE("numbering");
        inDialog([&] { dispatcher().RunCommand(QStringLiteral("magazzino\\numerazione")); },
                 [](QDialog* dialog) { ExpectEnterMovesOn(dialog); });
    }
    {
        SCOPED_TRACE("generation-procedure editor");
        QWidget* billing = open(QStringLiteral("vendite\\docauto"));
        ASSERT_TRUE(billing);
        QPushButton* procedures = nullptr;
        for (QPushButton* b : billing->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("...")) procedures = b;
        ASSERT_TRUE(procedures);
        ScriptedPopups popups;
        popups.choose(QStringLiteral("new"));
        inDialog([&] { procedures->click(); }, [](QDialog* dialog) { ExpectEnterMovesOn(dialog); });
        closeAll();
    }
    SCOPED_TRACE("price-list generator");
    registries::frmGenLis generator(*app().cnn, &window_);
    generator.show();
    generator.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &generator; }));
    ExpectEnterMovesOn(&generator);
}

// Enter on a window's page list moves on as Tab does: the focus goes where Tab sends it.
TEST_P(TypedWorkOnScreen, EnterOnAPageListMovesOnAsTabDoes) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    ASSERT_TRUE(ShowActive(window_));
    for (const char* key : {"tabelle\\generali"}) {
        SCOPED_TRACE(key);
        QWidget* form = open(QString::fromLatin1(key));
        ASSERT_TRUE(form);
        QListWidget* pages = form->findChild<QListWidget*>(QStringLiteral("lvw"));
        ASSERT_TRUE(pages && pages->isVisible() && pages->count() > 1);
        const auto intoList = [pages] {
            // The page shown: a click on another would turn the page and empty the window.
            ClickAt(pages->viewport(), pages->visualItemRect(pages->item(std::max(0, pages->currentRow()))).center());
            Settle();
            return WaitUntil([pages] { return QApplication::focusWidget() == pages; });
        };
        ASSERT_TRUE(intoList());
        QTest::keyClick(pages, Qt::Key_Tab);
        Settle();
        const QPointer<QWidget> byTab = QApplication::focusWidget();
        ASSERT_NE(byTab, pages) << "Tab moves on";
        ASSERT_TRUE(intoList());
        QTest::keyClick(pages, Qt::Key_Return);
        EXPECT_TRUE(WaitUntil([byTab] { return QApplication::focusWidget() == byTab; }))
            << "Enter moves on to " << (byTab ? byTab->objectName().toStdString() : std::string());
        closeAll();
    }
}

// Tabelle generali by its keys. Tab and Enter from the side list go to the
// first field of the table shown, never to the area that scrolls it. The
// arrows walk the list with the focus kept in it, each table shown as the list
// reaches it. A new record typed asks before the list takes it away: "No"
// keeps what was typed and turns the list back to its table, "Sì" goes on.
TEST_P(TypedWorkOnScreen, TheGeneralTablesListIsWalkedByItsKeysAndAsksOverANewRecord) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    ASSERT_TRUE(ShowActive(window_));
    QWidget* form = open(QStringLiteral("tabelle\\generali"));
    ASSERT_TRUE(form);
    auto* pages = form->findChild<QListWidget*>(QStringLiteral("lvw"));
    auto* stack = form->findChild<QStackedWidget*>();
    ASSERT_TRUE(pages && stack && pages->count() > 3);
    const auto shownPage = [stack] {
        auto* scroll = qobject_cast<QScrollArea*>(stack->currentWidget());
        return scroll ? scroll->widget() : nullptr;
    };
    const auto clickRow = [pages](int row) {
        ClickAt(pages->viewport(), pages->visualItemRect(pages->item(row)).center());
        Settle();
        return WaitUntil([pages, row] { return QApplication::focusWidget() == pages && pages->currentRow() == row; });
    };
    int units = -1;
    for (int r = 0; r < pages->count(); ++r)
        if (pages->item(r)->text().trimmed() == QStringLiteral("Unità di misura")) units = r;
    ASSERT_GE(units, 0);
    ASSERT_LT(units + 2, pages->count());

    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Enter");
        ASSERT_TRUE(clickRow(units)) << "the list keeps the focus its click gave it";
        QTest::keyClick(pages, key);
        Settle();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_TRUE(shownPage() && shownPage()->isAncestorOf(focus) && focus->isVisible())
            << "the focus went to " << focus->metaObject()->className() << " " << focus->objectName().toStdString();
    }

    ASSERT_TRUE(clickRow(units));
    const QWidget* unitsPage = shownPage();
    const QWidget* previousPage = unitsPage;
    for (int step = 1; step <= 2; ++step) {
        QTest::keyClick(pages, Qt::Key_Down);
        Settle();
        EXPECT_EQ(pages->currentRow(), units + step);
        EXPECT_EQ(QApplication::focusWidget(), pages) << "step " << step;
        EXPECT_NE(shownPage(), previousPage) << "the table reached is shown";
        previousPage = shownPage();
    }

    // A new unit of measure typed, then the list walked on.
    ASSERT_TRUE(clickRow(units));
    ASSERT_EQ(shownPage(), unitsPage);
    TypeInto(FieldOf(form, QStringLiteral("txt(0)")), QStringLiteral("KGX"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Settle();
    TypeInto(FieldOf(form, QStringLiteral("txt(1)")), QStringLiteral("Chilogrammi extra"));
    ASSERT_TRUE(clickRow(units));
    const auto fieldText = [form](const char* key) {
        return forms::DisplayText(forms::ControlValue(FieldOf(form, QString::fromLatin1(key)))).trimmed();
    };
    const QString question =
        QStringLiteral("Il record corrente risulta modificato. Proseguire senza salvare le modifiche?");
    for (PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        SCOPED_TRACE(answer == PromptAnswer::Yes ? "Sì" : "No");
        prompter_.answers = {answer};
        const qsizetype before = prompter_.shown.size();
        QTest::keyClick(pages, Qt::Key_Down);
        Settle();
        EXPECT_EQ(prompter_.since(before), QStringList{question});
        const bool kept = answer == PromptAnswer::No;
        EXPECT_EQ(pages->currentRow(), kept ? units : units + 1);
        EXPECT_EQ(fieldText("txt(0)"), kept ? QStringLiteral("KGX") : QString());
        EXPECT_EQ(fieldText("txt(1)"), kept ? QStringLiteral("Chilogrammi extra") : QString());
        EXPECT_EQ(QApplication::focusWidget(), pages);
    }
    prompter_.answers.clear();
    closeAll();
}

// "Recapiti diversi" opened without a party type: a code typed is left by Tab
// without a word; "&Conferma" asks for the type and stores nothing; the type
// chosen then lists the party of the code typed, the destination typed kept.
TEST_P(TypedWorkOnScreen, TheDestinationsCodeIsLeftBeforeThePartyTypeAndTheSaveAsks) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    ASSERT_TRUE(ShowActive(window_));
    auto* form = qobject_cast<registries::frmDest*>(open(QStringLiteral("archivi\\dest")));
    ASSERT_TRUE(form);
    auto* type = qobject_cast<QComboBox*>(FieldOf(form, QStringLiteral("cbo(0)")));
    ASSERT_TRUE(type && type->isEnabled());
    ASSERT_EQ(type->currentIndex(), -1);
    QWidget* code = FieldOf(form, QStringLiteral("txt(0)"));
    const long long stored = app().cnn->query(QStringLiteral("SELECT COUNT(*) FROM Destinazioni")).value(0).toInt();
    qsizetype before = prompter_.shown.size();
    TypeInto(code, QStringLiteral("000001"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Settle();
    EXPECT_NE(QApplication::focusWidget(), code) << "Tab leaves the code";
    EXPECT_EQ(prompter_.since(before), QStringList());
    TypeInto(FieldOf(form, QStringLiteral("txt(1)")), QStringLiteral("Magazzino nord"));
    before = prompter_.shown.size();
    pressBy(ButtonOf(form, QStringLiteral("&Conferma")), By::Click);
    EXPECT_EQ(prompter_.since(before), QStringList{QStringLiteral("Selezionare il tipo anagrafica (C: Cliente o F: Fornitore).")});
    EXPECT_EQ(app().cnn->query(QStringLiteral("SELECT COUNT(*) FROM Destinazioni")).value(0).toInt(), stored);
    type->setCurrentIndex(0);
    Settle();
    EXPECT_EQ(forms::DisplayText(forms::ControlValue(code)), QStringLiteral("000001"));
    EXPECT_GT(form->list()->topLevelItemCount(), 0) << "the client's destinations listed";
    EXPECT_EQ(forms::DisplayText(forms::ControlValue(FieldOf(form, QStringLiteral("txt(1)")))), QStringLiteral("Magazzino nord"));
    closeAll();
}

// A window whose fields are checked as they are left, the value typed that
// its check refuses and the message it shows.
struct CheckedField {
    const char* name;
    const char* menuKey;
    std::function<void(QWidget*)> prepare;
    const char* field;
    const char* typed;
    const char* message;
};

// A value refused at its field, then "&Conferma" by its Alt key twice: the
// check runs at each press, the message is shown each time, the cursor stays
// in the field and the window's action never runs under the refused value.
TEST_P(TypedWorkOnScreen, AFieldIsCheckedAtEveryFinishNotOnlyWhenItsTextChanged) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    loginToProfessionalDemo();
    ASSERT_TRUE(ShowActive(window_));
    const char* badDate = "La data definita non è corretta.";
    const auto none = [](QWidget*) {};
    const CheckedField windows[] = {
        {"PDF mailing", "zaru\\docpdf",
         [](QWidget* w) {
             TypeInto(FieldOf(w, QStringLiteral("txt(6)")), QStringLiteral("FATT"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             Settle();
         },
         "txt(0)", "3102", badDate},
        {"billing run", "vendite\\docauto", none, "txt(0)", "3102", badDate},
        {"periodic services", "zaru\\serviziauto", none, "txt(0)", "NOCLI", "Codice inesistente!"},
        {"payroll import", "zaru\\utilita", none, "txt(0)", "NOSERV", "Codice inesistente!"},
        {"Entratel import", "zaru\\importentratel", none, "txt(2)", "3102", badDate},
    };
    for (const CheckedField& w : windows) {
        SCOPED_TRACE(w.name);
        QWidget* form = open(QString::fromLatin1(w.menuKey));
        ASSERT_TRUE(form);
        w.prepare(form);
        QWidget* field = FieldOf(form, QString::fromLatin1(w.field));
        ASSERT_TRUE(field && field->isVisible());
        QPushButton* confirm = ButtonOf(form, QStringLiteral("&Conferma"));
        ASSERT_TRUE(confirm);
        TypeInto(field, QString::fromLatin1(w.typed));
        const qsizetype before = prompter_.shown.size();
        for (int press = 1; press <= 2; ++press) {
            SCOPED_TRACE(press);
            PressAltKeyOf(confirm);
            Settle();
            EXPECT_EQ(prompter_.since(before).join(QLatin1Char('|')),
                      QStringList(press, QString::fromUtf8(w.message)).join(QLatin1Char('|')));
            EXPECT_EQ(QApplication::focusWidget(), field) << "the cursor stays in the field";
        }
        closeAll();
    }
}

// The collect dialog and the instalment editor: "abc" in an amount, then
// "&Esci" by a click or its Alt key leaves without a message.
TEST_P(TypedWorkOnScreen, TheDialogsAreLeftWithoutTheFieldsCheck) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    loginToProfessionalDemo();
    ASSERT_TRUE(ShowActive(window_));
    const long long instalment = app().cnn->query(QStringLiteral("SELECT MIN(IDRec) FROM ScadRighe")).value(0).toInt();
    ASSERT_GT(instalment, 0);
    for (By how : {By::Click, By::AltKey}) {
        SCOPED_TRACE(how == By::Click ? "clicked" : "by its Alt key");
        const auto leave = [&](QDialog* dialog) {
            const qsizetype before = prompter_.shown.size();
            TypeInto(FieldOf(dialog, QStringLiteral("txt(1)")), QStringLiteral("abc"));
            pressBy(ButtonOf(dialog, QStringLiteral("&Esci")), how);
            EXPECT_TRUE(WaitUntil([dialog] { return !dialog->isVisible(); })) << "the dialog is left";
            EXPECT_EQ(prompter_.since(before), QStringList());
        };
        {
            SCOPED_TRACE("collect dialog");
            auto* f = qobject_cast<services::frmServizi*>(open(QStringLiteral("zaru\\servizi\\1\\000002")));
            ASSERT_TRUE(f && MakeNoteCurrent(*f));
            inDialog([&] { f->RunGridPopupKey(1, QStringLiteral("incasso")); }, leave);
        }
        {
            SCOPED_TRACE("instalment editor");
            inDialog([&] { dispatcher().RunCommand(QStringLiteral("contab\\scadenzeexec\\view\\%1").arg(instalment)); },
                     leave);
        }
        closeAll();
    }
}

// A new row's description typed into its cell and "&Conferma" pressed by its
// Alt key with the cursor still in the cell: the note is stored with the
// description typed, as Tab and a click store it.
TEST_P(TypedWorkOnScreen, AnAltKeyInAGridCellCommitsTheCellThenPressesTheButton) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    ASSERT_TRUE(ShowActive(window_));
    for (By how : {By::AltKey, By::Click}) {
        SCOPED_TRACE(how == By::Click ? "Tab and a click" : "the Alt key in the cell");
        frmDoc* doc = newNoteInCell("descrizione");
        ASSERT_TRUE(doc);
        const long long before = lastDocumentId();
        typeInCell(doc, QStringLiteral("Consulenza fiscale"));
        if (how == By::Click) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const qsizetype shown = prompter_.shown.size();
        pressBy(doc->button(0), how);
        ASSERT_GT(lastDocumentId(), before) << prompter_.since(shown).join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(app().cnn->query(QStringLiteral("SELECT Descrizione FROM MovimentiMagazzino m JOIN MovMagTestata t "
                                                  "ON m.Esercizio = t.Esercizio AND m.Numero = t.Numero WHERE t.ID = ?"),
                                   {Value(lastDocumentId())})
                      .text(QStringLiteral("Descrizione")),
                  QStringLiteral("Consulenza fiscale"));
        closeAll();
    }
}

// The position of a row is a whole number: "1,5" and "1,2,3" are refused at
// the cell with the number message, the cursor kept there; "1.250" is 1250.
TEST_P(TypedWorkOnScreen, AWholeNumberCellRefusesWhatIsNoWholeNumber) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    ASSERT_EQ(app().cnn->execute(QStringLiteral("UPDATE TipiDocExt SET Flags = Flags + 8 WHERE Codice = 'NOTA' AND "
                                                "Tipo = 'DOC' AND CodSub = '1' AND Flags - (Flags / 16) * 16 < 8")),
              1);
    ASSERT_TRUE(ShowActive(window_));
    struct Typed {
        const char* text;
        const char* shown;  // once left; nullptr for refused
    };
    for (const Typed& t : {Typed{"1,5", nullptr}, Typed{"1,2,3", nullptr}, Typed{"abc", nullptr}, Typed{"1.250", "1250"},
                           Typed{"3", "3"}}) {
        SCOPED_TRACE(t.text);
        frmDoc* doc = newNoteInCell("Posizione");
        ASSERT_TRUE(doc);
        const int column = doc->grid()->ColByName(QStringLiteral("Posizione"));
        ASSERT_GE(column, 0) << "the type shows positions";
        const qsizetype before = prompter_.shown.size();
        typeInCell(doc, QString::fromLatin1(t.text));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Settle();
        if (t.shown) {
            EXPECT_EQ(prompter_.since(before), QStringList());
            EXPECT_EQ(doc->grid()->TextMatrix(1, column), QString::fromLatin1(t.shown));
        } else {
            EXPECT_EQ(prompter_.since(before).value(0), kNumberMessage);
            EXPECT_EQ(doc->grid()->Col(), column) << "the cursor stays on the cell";
        }
        closeAll();
    }
}

// A service picked in a new row of the fee note: its quantity is 1, so Enter
// past it never makes a row of 0,00; a quantity typed first stays.
TEST_P(TypedWorkOnScreen, AServicePickedInANewRowCountsOnce) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    ASSERT_TRUE(ShowActive(window_));
    for (const auto& [typedQuantity, shown] : {std::pair{"", "1,00"}, std::pair{"3", "3"}}) {
        SCOPED_TRACE(typedQuantity);
        auto* doc = qobject_cast<frmDoc*>(open(QStringLiteral("documenti\\nota")));
        ASSERT_TRUE(doc);
        ClickAt(doc->control(QStringLiteral("txt(8)")));
        forms::SetControlText(doc->control(QStringLiteral("txt(8)")), QStringLiteral("000002"));
        forms::SetControlText(doc->control(QStringLiteral("txt(15)")), QStringLiteral("BB"));
        FlexGrid* rows = doc->grid();
        const int quantity = rows->ColByName(QStringLiteral("Qta"));
        if (*typedQuantity) rows->setTextMatrix(1, quantity, QString::fromLatin1(typedQuantity));
        ClickCell(rows->innerGrid(), cell(doc, 1, "articolo"));
        ASSERT_TRUE(WaitUntil([doc] { return doc->grid()->isAncestorOf(QApplication::focusWidget()); }));
        const qsizetype before = prompter_.shown.size();
        typeInCell(doc, QStringLiteral("CONS"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Settle();
        EXPECT_EQ(prompter_.since(before).join(QLatin1Char('|')), QString());
        EXPECT_EQ(rows->TextMatrix(1, quantity), QString::fromLatin1(shown));
        EXPECT_NE(rows->TextMatrix(1, rows->ColByName(QStringLiteral("imponibile"))).trimmed(), QStringLiteral("0,00"));
        closeAll();
    }
}

// A stored note numbered 1250 beside note 1: "1.250" typed into the number
// of the editor opens note 1250, never note 1.
TEST_P(TypedWorkOnScreen, ADocumentNumberTypedWithAThousandsPointOpensThatDocument) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    ASSERT_TRUE(ShowActive(window_));
    ASSERT_NO_FATAL_FAILURE(storeNewNotes(2));
    db::Connection& c = *app().cnn;
    const long long id = lastDocumentId();
    c.execute(QStringLiteral("UPDATE MovMagTestata SET NumDoc = 1250 WHERE ID = ?"), {Value(id)});
    c.execute(QStringLiteral("UPDATE MovMagTestata SET NumDoc = 1 WHERE ID = (SELECT MIN(ID) FROM MovMagTestata "
                             "WHERE TipoDoc = 'NOTA')"));
    auto* doc = qobject_cast<frmDoc*>(open(QStringLiteral("documenti\\nota")));
    ASSERT_TRUE(doc);
    TypeInto(doc->control(QStringLiteral("txt(4)")), QStringLiteral("1.250"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    Settle();
    EXPECT_FALSE(doc->isNewDocument());
    EXPECT_EQ(doc->text(QStringLiteral("pnlID")), QString::number(id));
    // The load itself reads the number as typed, whatever the field's check left in it.
    forms::SetControlText(doc->control(QStringLiteral("txt(4)")), QStringLiteral("1.250"));
    doc->ShowData();
    EXPECT_EQ(doc->text(QStringLiteral("pnlID")), QString::number(id));
    closeAll();
}

// A stored record shown, a change typed into one of its fields, then a route
// that brings another record into its window: a move button, another key
// typed and left by Tab, the document editor's "Cliente" label that opens
// the client card on its code. Each asks first, as "&Esci" asks about the
// changes; "No" keeps the record shown with the change, "Sì" shows the other
// record. Nothing is written either way.
struct ChangedRecordWindow {
    const char* name;
    const char* keyField;
    const char* changedField;
    QString question;
};

struct ChangedRecordRoute {
    const char* name;
    std::function<void(QWidget* form, const QString& otherKey)> take;
};

TEST_P(TypedWorkOnScreen, ChangesTypedOnAStoredRecordAreDroppedOnlyWhenTheUserSaysSo) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    login();
    ASSERT_TRUE(ShowActive(window_));
    ASSERT_NO_FATAL_FAILURE(storeNewNotes(2));
    db::Recordset notes = app().cnn->query(
        QStringLiteral("SELECT NumDoc FROM MovMagTestata WHERE TipoDoc = 'NOTA' AND Esercizio = ? AND "
                       "COALESCE(SerieDoc, '') = '' ORDER BY NumDoc"),
        {Value(app().context().Esercizio)});
    ASSERT_GE(notes.recordCount(), 2);
    notes.moveFirst();
    const QString firstNote = QString::number(notes.integer(QStringLiteral("NumDoc")));
    notes.moveNext();
    const QString secondNote = QString::number(notes.integer(QStringLiteral("NumDoc")));

    const ChangedRecordWindow clientCard{"client card", "txt(0)", "txt(1)",
                                         QStringLiteral("Il record corrente risulta modificato. Proseguire senza salvare "
                                                        "le modifiche?")};
    const ChangedRecordWindow note{"fee note", "txt(4)", "txt(26)",
                                   QStringLiteral("Il documento risulta modificato. Uscire senza salvare le modifiche?")};
    const auto click = [](const char* caption) {
        return [caption](QWidget* form, const QString&) {
            QPushButton* button = ButtonOf(form, QString::fromLatin1(caption));
            ASSERT_TRUE(button) << caption;
            ClickAt(button);
            Settle();
        };
    };
    const ChangedRecordRoute next{"the move button to the next record", click(">")};
    const ChangedRecordRoute previous{"the move button to the previous record", click("<")};
    const ChangedRecordWindow* shown = nullptr;
    const ChangedRecordRoute typed{"another key typed and left by Tab", [&shown](QWidget* form, const QString& other) {
                                       TypeInto(FieldOf(form, QString::fromLatin1(shown->keyField)), other);
                                       QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                                       Settle();
                                   }};
    const ChangedRecordRoute editorLabel{"the document editor's \"Cliente\" label", [this](QWidget*, const QString& other) {
                                             auto* doc = qobject_cast<frmDoc*>(open(QStringLiteral("documenti\\nota")));
                                             ASSERT_TRUE(doc);
                                             TypeInto(doc->control(QStringLiteral("txt(8)")), other);
                                             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                                             Settle();
                                             ClickAt(doc->control(QStringLiteral("pnl(4)")));
                                             Settle();
                                         }};
    struct Case {
        const ChangedRecordWindow& window;
        const ChangedRecordRoute& route;
        QString menuKey;  // opens the window on the stored record
        QString loadedKey;
        QString otherKey;
    };
    const QString noteKey = QStringLiteral("documenti\\nota\\%1\\\\%2").arg(app().context().AnnoEsercizio);
    const Case cases[] = {
        {clientCard, next, QStringLiteral("archivi\\clienti\\000001"), QStringLiteral("000001"), QStringLiteral("000002")},
        {clientCard, typed, QStringLiteral("archivi\\clienti\\000001"), QStringLiteral("000001"), QStringLiteral("000002")},
        {clientCard, editorLabel, QStringLiteral("archivi\\clienti\\000001"), QStringLiteral("000001"),
         QStringLiteral("000002")},
        {note, next, noteKey.arg(firstNote), firstNote, secondNote},
        {note, previous, noteKey.arg(secondNote), secondNote, firstNote},
        {note, typed, noteKey.arg(firstNote), firstNote, secondNote},
    };
    const QString changed = QStringLiteral("MODIFICA DIGITATA");
    const auto fieldText = [](QWidget* form, const char* key) {
        return forms::DisplayText(forms::ControlValue(FieldOf(form, QString::fromLatin1(key)))).trimmed();
    };
    for (const Case& c : cases) {
        for (PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
            SCOPED_TRACE(std::string(c.window.name) + ", " + c.route.name + (answer == PromptAnswer::Yes ? ": Sì" : ": No"));
            shown = &c.window;
            QPointer<QWidget> form = open(c.menuKey);
            ASSERT_TRUE(form);
            ASSERT_EQ(fieldText(form, c.window.keyField), c.loadedKey) << "the stored record is shown";
            TypeInto(FieldOf(form, QString::fromLatin1(c.window.changedField)), changed);
            const QMap<QString, QByteArray> before = Contents(*app().cnn);
            const qsizetype shownBefore = prompter_.shown.size();
            prompter_.answers = {answer};
            c.route.take(form, c.otherKey);
            prompter_.answers.clear();
            ASSERT_TRUE(form) << "the window stays open";
            EXPECT_EQ(prompter_.since(shownBefore), QStringList{c.window.question});
            EXPECT_EQ(Changed(before, Contents(*app().cnn)), QStringList()) << "nothing is written";
            if (answer == PromptAnswer::No) {
                EXPECT_EQ(fieldText(form, c.window.keyField), c.loadedKey) << "the record shown stays";
                EXPECT_EQ(fieldText(form, c.window.changedField), changed) << "with the change typed";
            } else {
                EXPECT_EQ(fieldText(form, c.window.keyField), c.otherKey) << "the other record is shown";
                EXPECT_NE(fieldText(form, c.window.changedField), changed);
            }
            closeAll();
        }
    }
}

VELMARP_ON_BOTH_ENGINES(TypedWorkOnScreen);

}  // namespace
}  // namespace velmarp::test
