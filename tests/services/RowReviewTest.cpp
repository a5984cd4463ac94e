// The row-by-row review of a documents run: the buffer built from the run's
// arrays, the decisions applied back, and the dialog driven offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "core/LocalDateTime.h"
#include "db/Connection.h"
#include "db/WorkTables.h"
#include "db/schema/SchemaTools.h"
#include "dialogs/ModalRunner.h"
#include "docrun/NonConformityTable.h"
#include "docrun/RowProcessing.h"
#include "docrun/frmDocmngRow.h"
#include "forms/FieldListOpener.h"
#include "lib/forms/FormTestSupport.h"
#include "services/DocumentsRunFixture.h"
#include "support/ScriptedPrompter.h"

namespace velmarp::services {
namespace {

using test::D;
using test::M;

// The engine is the test parameter, so the tests written on this fixture are bound to no single
// database. googletest builds a new fixture object for each test, and the constructor therefore
// sets up the document types, the non-conformity code and the stock anew before a test body
// starts.
class RowReview : public ::testing::TestWithParam<db::Engine> {
protected:
    // db must stay declared ahead of company: members are constructed in declaration order and
    // destroyed in reverse, and company is built on db.
    test::ServicesDatabase db{GetParam()};
    test::DocumentsRunCompany company{db};

    // These settings are what the tests rest on. RichiediEvasione on PROF is what gives the review
    // something to show, and one test switches it off again. NC01 is the code that the
    // non-conformity tests enter.
    RowReview() {
        db::Connection& c = db.connection();
        c.execute(QStringLiteral("UPDATE TipiDoc SET RichiediEvasione = ? WHERE Codice = 'PROF'"), {Value(true)});
        c.execute(QStringLiteral("UPDATE TipiDocExt SET Flags = 4 WHERE Codice = 'FATT' AND Tipo = 'DOC'"));
        c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod) VALUES ('NC', 'NC01')"));
        // The two quantities, 5 and 2, make up the stock of 7 expected for ONO. SPE gets no row
        // here on purpose, so that the buffer must cope with an article without a balance and show
        // 0.
        c.execute(QStringLiteral("INSERT INTO SaldiMagazzino (Esercizio, Deposito, CodArt, GiacInizialeQTA, EsistenzaQTA) "
                                 "VALUES (1, '000', 'ONO', ?, ?)"),
                  {Value(D("5")), Value(D("2"))});
    }

    // One note of client C1: ONO ordered 10 with 4 processed, a descriptive row, SPE 1.
    DocumentsRunInput selected() {
        test::SourceDocSpec d;
        test::SourceRowSpec ono;
        ono.quantita = "10";
        ono.qte = "4";
        ono.prezzo = "10";
        test::SourceRowSpec text;
        // A row with no article code is what the buffer marks as descriptive; the zero quantity
        // goes with it.
        text.articolo.clear();
        text.quantita = "0";
        text.descrizione = "Come da accordi";
        test::SourceRowSpec spe;
        spe.articolo = "SPE";
        d.rows = {ono, text, spe};
        ParametriGenerazione run = test::DocumentsRun({company.add(d)});
        DocumentsRunInput input;
        QString refusal;
        // The selection has to come first, since the rows are loaded from the documents it
        // returns.
        input.sources = SelectSourceDocuments(db.context(), run, refusal);
        input.lines = LoadSourceRows(db.context(), input.sources);
        input.generationDate = run.generationDate;
        return input;
    }
};

// The callback stands in for the dialog. By the time it is called, the non-conformity table must
// exist and be empty, even though a row was written to it just before the review.
TEST_P(RowReview, BuildsTheBufferWithStockAndAFreshNonConformityTable) {
    DocumentsRunInput input = selected();
    WriteNonConformities(db.context(), {{1, 1, 1, "OLD", D("1")}});  // left by an earlier run
    // The expectations on the buffer sit inside the callback and would be skipped silently if it
    // were not called. The counter turns that into a failure, and also catches a second call.
    int shown = 0;
    ASSERT_TRUE(VisualizzazioneRigheDaEvadere(db.context(), input,
                                              [&](const ProcessingBuffer& b, bool nonConformity, RowReviewResult& r) {
                                                  ++shown;
                                                  EXPECT_TRUE(nonConformity);
                                                  EXPECT_TRUE(ReadNonConformities(db.context()).empty());
                                                  EXPECT_TRUE(db::TableExists(db.connection(),
                                                                              NonConformityTableName(db.context())));
                                                  // One entry for the document and three for its rows.
                                                  EXPECT_EQ(b.size(), 4u);
                                                  EXPECT_TRUE(b[0].header);
                                                  EXPECT_EQ(b[0].code, QStringLiteral("C1"));
                                                  EXPECT_EQ(b[0].name, QStringLiteral("Alfa S.r.l."));
                                                  EXPECT_EQ(b[1].document, QStringLiteral("riga 1"));
                                                  // Ordered 10 less 4 already processed leaves 6 to
                                                  // take.
                                                  EXPECT_EQ(b[1].toTake, D("6"));
                                                  EXPECT_EQ(b[1].stock, D("7"));
                                                  EXPECT_TRUE(b[2].descriptive);
                                                  EXPECT_EQ(b[3].stock, D("0"));  // no balance row
                                                  // The callback's true means confirmed, and the
                                                  // decisions travel back in the result. Here the
                                                  // buffer is returned as it came.
                                                  r.buffer = b;
                                                  return true;
                                              }));
    EXPECT_EQ(shown, 1);
}

// With no row to review the function must still return true, so that the run goes on, and must
// leave the lines as they were. The flag is switched off before selected() is called, so the
// selection and the review both work with the new setting.
TEST_P(RowReview, NothingToReviewShowsNothing) {
    db.connection().execute(QStringLiteral("UPDATE TipiDoc SET RichiediEvasione = ? WHERE Codice = 'PROF'"),
                            {Value(false)});
    DocumentsRunInput input = selected();
    const DocLineArray before = input.lines;
    EXPECT_TRUE(VisualizzazioneRigheDaEvadere(db.context(), input, [](const ProcessingBuffer&, bool, RowReviewResult&) {
        ADD_FAILURE() << "shown";
        return false;
    }));
    EXPECT_EQ(input.lines.size(), before.size());
    EXPECT_EQ(input.lines[0].toTake, before[0].toTake);
}

// Checks how the edited buffer is carried over to the lines. toTake is the quantity entered, while
// taken is what counts as settled on the source row, and the two differ when a row is closed
// early.
TEST_P(RowReview, AppliesTheDecisions) {
    struct Case {
        const char* entered;
        int state;
        const char* taken;
    };
    // With 6 left on the row, entering 3 as final settles all 6, so nothing stays open. Entering 3
    // as partial settles 3 and leaves 3 for later. Entering 6 settles 6 even when marked partial.
    const Case cases[] = {{"6", TakePartial, "6"}, {"3", TakeFinal, "6"}, {"3", TakePartial, "3"}};
    const DocumentsRunInput input = selected();
    bool nonConformity = false;
    const ProcessingBuffer built = BuildProcessingBuffer(db.context(), input.sources, input.lines, nonConformity);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.entered);
        // The buffer is built once and copied for each case, as are the lines, so a decision from
        // one case cannot leak into the next.
        ProcessingBuffer b = built;
        b[1].toTake = D(k.entered);
        b[1].state = k.state;
        b[3].tick = false;
        DocLineArray lines = input.lines;
        ApplyProcessingBuffer(b, lines);
        EXPECT_EQ(lines[0].toTake, D(k.entered));
        EXPECT_EQ(lines[0].state, k.state);
        EXPECT_EQ(lines[0].taken, D(k.taken));
        EXPECT_TRUE(lines[1].take);  // the descriptive row stays taken while ticked
        EXPECT_FALSE(lines[2].take);
    }
}

// Drives the dialog as the user would, offscreen.
class RowDialog : public RowReview {
protected:
    // Message boxes are answered from this script. A test queues the answer before the step that
    // opens the box and afterwards reads from asked() what was shown.
    test::ScriptedPrompter prompts;

    // Enters a value without key events: it makes the cell current, writes the text and runs the
    // validation that leaving the cell would need. ValidateCell returns true when it refuses the
    // value, hence the meaning of the last parameter. The move must come first because
    // ValidateCell is given no cell.
    void type(FlexGrid* g, int row, const char* key, const QString& text, bool refused = false) {
        g->MoveTo(row, g->ColByName(QString::fromLatin1(key)));
        g->setTextMatrix(row, g->ColByName(QString::fromLatin1(key)), text);
        EXPECT_EQ(g->ValidateCell(), refused) << key << " " << text.toStdString();
    }
    QString at(frmDocmngRow& f, int row, const char* key) {
        return f.grid()->TextMatrix(row, f.grid()->ColByName(QString::fromLatin1(key)));
    }
    // The buffer and the non-conformity flag are set before InitRowsForm, which prepares the form
    // from them. What the build reports in offered is dropped: the test decides through its own
    // parameter whether non-conformities are available.
    void open(frmDocmngRow& f, const DocumentsRunInput& input, bool nonConformity = false) {
        bool offered = false;
        f.setBuffer(BuildProcessingBuffer(db.context(), input.sources, input.lines, offered));
        f.NonConformita = nonConformity;
        f.InitRowsForm();
    }
};

TEST_P(RowDialog, QuantitiesSwitchTheStateAndAreChecked) {
    frmDocmngRow f(db.context());
    open(f, selected());
    // The cursor starts on the first detail row, as row 1 is the document.
    EXPECT_EQ(f.grid()->Row(), 2);
    EXPECT_EQ(at(f, 2, "accontosaldo"), QStringLiteral("Saldo"));
    // The state follows the quantity: below the remaining 6 it becomes "Acconto", at 6 or above
    // "Saldo". The amount is recalculated too, 5 at a price of 10 giving 50,00.
    type(f.grid(), 2, "qta", "5");
    EXPECT_EQ(at(f, 2, "accontosaldo"), QStringLiteral("Acconto"));  // 10 - 4 > 5
    EXPECT_EQ(at(f, 2, "imponibile"), QStringLiteral("50,00"));
    type(f.grid(), 2, "qta", "7");
    EXPECT_EQ(at(f, 2, "accontosaldo"), QStringLiteral("Saldo"));
    // An emptied cell is accepted and becomes zero, unlike a negative number, which is refused
    // with a message.
    type(f.grid(), 2, "qta", "");
    EXPECT_EQ(at(f, 2, "qta"), QStringLiteral("0,0"));
    prompts.answer(PromptAnswer::Ok);
    type(f.grid(), 2, "qta", "-1", true);
    // The count of one also proves that the earlier entries, 7 and the empty text among them,
    // opened no box.
    ASSERT_EQ(prompts.asked().size(), 1u);
    EXPECT_EQ(prompts.asked()[0].text, QStringLiteral("E' richiesta una quantità valida!"));
    EXPECT_TRUE(f.button(2)->isHidden());
}

// Two ways of dropping the document are tried: unticking its own row, and clearing all the ticks
// with the button. Either way the confirmation must be refused with the warning and OKSelected
// must stay false.
TEST_P(RowDialog, AWholeDocumentCannotBeLeftOut) {
    const DocumentsRunInput input = selected();
    const QString warning = QStringLiteral("Per escludere un documento dall'elaborazione modificare i parametri di "
                                           "selezione oppure procedere con una selezione manuale dei documenti.");
    {
        frmDocmngRow f(db.context());
        open(f, input);
        f.grid()->setTextMatrix(1, 0, QStringLiteral("0"));
        prompts.answer(PromptAnswer::Ok);
        f.button(0)->click();
        EXPECT_FALSE(f.OKSelected);
        EXPECT_EQ(prompts.asked().back().text, warning);
    }
    {
        frmDocmngRow f(db.context());
        open(f, input);
        // This button is a toggle. Once it has cleared the ticks, its caption offers to select
        // everything again.
        f.button(1)->click();
        EXPECT_EQ(f.button(1)->text(), QStringLiteral("&Seleziona tutti"));
        prompts.answer(PromptAnswer::Ok);
        f.button(0)->click();
        EXPECT_FALSE(f.OKSelected);
        EXPECT_EQ(prompts.asked().back().text, warning);
    }
}

// Corrections hold changes to the source rows themselves, here a cancellation and a new price. The
// quantity and state entered for ONO are decisions of this run, so they come back in the buffer
// alone and produce no correction.
TEST_P(RowDialog, ConfirmHandsBackCorrectionsOnly) {
    frmDocmngRow f(db.context());
    open(f, selected());
    type(f.grid(), 2, "qta", "3");
    type(f.grid(), 4, "prezzo", "12");
    // "Annulla" works on the tick as well: the row comes back unticked in the buffer, besides
    // being reported as a correction.
    f.grid()->setTextMatrix(3, f.grid()->ColByName(QStringLiteral("accontosaldo")), QStringLiteral("Annulla"));
    f.grid()->MoveTo(4, 0);  // the tick of the last row, unticked with Space
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // The key is sent to the inner grid because a tick cell is toggled there, not through a text
    // editor.
    QApplication::sendEvent(f.grid()->innerGrid(), &space);
    f.button(0)->click();
    ASSERT_TRUE(f.OKSelected);
    EXPECT_TRUE(f.Buffer()[1].tick);
    EXPECT_FALSE(f.Buffer()[3].tick);
    ASSERT_EQ(f.Corrections().size(), 2u);
    EXPECT_EQ(f.Corrections()[0].numRiga, 2);  // the cancelled descriptive row
    EXPECT_TRUE(f.Corrections()[0].cancel);
    // The new price of SPE is kept although its row was unticked: leaving a row out of the run
    // does not discard a price entered for it.
    EXPECT_EQ(f.Corrections()[1].numRiga, 3);
    ASSERT_TRUE(f.Corrections()[1].price.has_value());
    EXPECT_EQ(f.Corrections()[1].price->costounitario, D("12"));
    EXPECT_EQ(f.Corrections()[1].price->przNetto, D("12"));
    EXPECT_FALSE(f.Buffer()[2].tick);
    EXPECT_EQ(f.Buffer()[1].toTake, D("3"));
    EXPECT_EQ(f.Buffer()[1].state, TakePartial);
}

// The limit is checked when the panel is closed, not when the quantity is typed. A quantity of 7
// is accepted in the cell, but closing is refused because only 6 are to be taken, and the panel
// stays open for correction.
TEST_P(RowDialog, NonConformitiesStayWithinTheQuantityToTake) {
    frmDocmngRow f(db.context());
    open(f, selected(), true);
    ASSERT_FALSE(f.button(2)->isHidden());
    // The panel works on the current row of the main grid, so the cursor is put on ONO before the
    // panel is opened.
    f.grid()->MoveTo(2, f.grid()->ColByName(QStringLiteral("qta")));
    f.button(2)->click();
    ASSERT_TRUE(f.nonConformityPanel()->isVisibleTo(&f));
    FlexGrid* nc = f.nonConformityGrid();
    // Validating the code does two things: it turns the text into upper case and fills the
    // quantity with the 6 to take.
    type(nc, 1, "codnc", "nc01");
    EXPECT_EQ(nc->TextMatrix(1, 0), QStringLiteral("NC01"));
    EXPECT_EQ(nc->TextMatrix(1, 1), QStringLiteral("6,0"));  // "Da evadere" by default
    type(nc, 1, "qta", "7");
    prompts.answer(PromptAnswer::Ok);
    f.ToggleNonConformityPanel(false);
    ASSERT_FALSE(prompts.asked().empty());
    EXPECT_EQ(prompts.asked().back().text, QStringLiteral("La quantità non conforme supera la quantità da evadere!"));
    EXPECT_TRUE(f.nonConformityPanel()->isVisibleTo(&f));
    // With 2 the total is within 6, so the panel closes and the main row is marked in its nonconf
    // column.
    type(nc, 1, "qta", "2");
    f.ToggleNonConformityPanel(false);
    EXPECT_FALSE(f.nonConformityPanel()->isVisibleTo(&f));
    EXPECT_EQ(at(f, 2, "nonconf"), QStringLiteral("1"));
    f.button(0)->click();
    ASSERT_TRUE(f.OKSelected);
    ASSERT_EQ(f.NonConformities().size(), 1u);
    EXPECT_EQ(f.NonConformities()[0].codNC, QStringLiteral("NC01"));
    EXPECT_EQ(f.NonConformities()[0].qta, D("2"));
}

TEST_P(RowDialog, F8ListsTheNonConformityCodes) {
    forms::FieldList asked;
    int opened = 0;
    // The opener is a global hook, replaced here so that no list window appears. It keeps a copy
    // of the list asked for and writes the chosen code into the cell, then returns true as a real
    // choice would.
    forms::SetFieldListOpener([&](QWidget* control, const forms::FieldList& list, int row, int col) {
        ++opened;
        asked = list;
        auto* g = static_cast<FlexGrid*>(control);
        g->setTextMatrix(row, col, QStringLiteral("NC01"));
        return true;
    });
    frmDocmngRow f(db.context());
    open(f, selected(), true);
    f.grid()->MoveTo(2, f.grid()->ColByName(QStringLiteral("qta")));
    // F11 sent to the form opens the panel, the same result as clicking button 2.
    QKeyEvent f11(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
    QApplication::sendEvent(&f, &f11);
    ASSERT_TRUE(f.nonConformityPanel()->isVisibleTo(&f));
    FlexGrid* nc = f.nonConformityGrid();
    nc->MoveTo(1, 0);
    QKeyEvent f8(QEvent::KeyPress, Qt::Key_F8, Qt::NoModifier);
    // F8 goes to the editor of the cell, where a user's key press would arrive, and must reach the
    // opener from there.
    QApplication::sendEvent(nc->editor(), &f8);
    // The hook is cleared because the lambda refers to local variables of this test, which are
    // gone once it returns.
    forms::SetFieldListOpener({});
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(asked.title, QStringLiteral("Codici Non conformità"));
    EXPECT_TRUE(asked.source.contains(QStringLiteral("Cat = 'NC'")));
    EXPECT_EQ(nc->TextMatrix(1, 0), QStringLiteral("NC01"));
}

// Unlike the tests that use type(), this one sends real key presses, since the conversion of the
// keypad point and the movement on Enter happen while keys are handled.
TEST_P(RowDialog, EnterMovesOnAndTheKeypadPointTypesAComma) {
    frmDocmngRow f(db.context());
    open(f, selected(), true);
    // The window must be shown and active, or Qt would report no focus widget for the check on the
    // buttons.
    test::ShowActive(&f);
    FlexGrid* g = f.grid();
    const auto key = [](QWidget* to, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, const char* text = "") {
        QKeyEvent press(QEvent::KeyPress, k, mods, QString::fromLatin1(text));
        QApplication::sendEvent(to, &press);
    };
    // Typed in "Da evadere" of the first detail row (ordered 10, 4 processed), then Enter.
    struct Case {
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        const char* qta;
        const char* state;
    };
    const Qt::KeyboardModifiers pad = Qt::KeypadModifier, none = Qt::NoModifier;
    // The keypad point must arrive as a comma, while a comma is kept from either part of the
    // keyboard. Against the remaining 6, a quantity of 2,5 leaves something open and gives
    // "Acconto"; 6,5 and 7,2 cover it and give "Saldo".
    const Case cases[] = {
        {{{Qt::Key_2, none}, {Qt::Key_Period, pad}, {Qt::Key_5, none}}, "2,5", "Acconto"},
        {{{Qt::Key_6, pad}, {Qt::Key_Comma, pad}, {Qt::Key_5, pad}}, "6,5", "Saldo"},
        {{{Qt::Key_7, none}, {Qt::Key_Comma, none}, {Qt::Key_2, none}}, "7,2", "Saldo"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.qta);
        g->MoveTo(2, g->ColByName(QStringLiteral("qta")));
        for (const auto& [code, mods] : k.keys) {
            // Qt takes the typed character from the event's text and not from the key code, so the
            // text has to be derived: the two separators by name, a digit by its distance from
            // Key_0.
            const QString text = code == Qt::Key_Period ? QStringLiteral(".")
                                 : code == Qt::Key_Comma ? QStringLiteral(",")
                                                         : QString(QChar('0' + (code - Qt::Key_0)));
            key(g->editor(), code, mods, text.toLatin1().constData());
        }
        key(g->editor(), Qt::Key_Return);
        EXPECT_EQ(at(f, 2, "qta"), QString::fromLatin1(k.qta));
        EXPECT_EQ(at(f, 2, "accontosaldo"), QString::fromLatin1(k.state));
        EXPECT_EQ(g->colname(g->Col()), QStringLiteral("accontosaldo"));  // Enter moved on as Tab
    }
    // A point typed on the main keyboard stays a point.
    g->MoveTo(2, g->ColByName(QStringLiteral("qta")));
    key(g->editor(), Qt::Key_Period, none, ".");
    EXPECT_EQ(g->editor()->text(), QStringLiteral("."));
    // A lone point is not a quantity, so a valid one is put back before the focus leaves the cell.
    g->editor()->setText(QStringLiteral("6"));
    // Enter on a button moves on to the next one, as Tab.
    f.button(0)->setFocus();
    key(f.button(0), Qt::Key_Return);
    // Enter on the confirm button must not confirm; it only passes the focus to button 1.
    EXPECT_FALSE(f.OKSelected);
    EXPECT_EQ(QApplication::focusWidget(), f.button(1));
    // The non-conformity quantities take the keypad comma too.
    f.grid()->MoveTo(2, g->ColByName(QStringLiteral("qta")));
    f.ToggleNonConformityPanel(true);
    FlexGrid* nc = f.nonConformityGrid();
    nc->MoveTo(1, 1);
    key(nc->editor(), Qt::Key_1, none, "1");
    key(nc->editor(), Qt::Key_Period, pad, ".");
    key(nc->editor(), Qt::Key_5, none, "5");
    EXPECT_EQ(nc->editor()->text(), QStringLiteral("1,5"));
}

TEST_P(RowDialog, ResizingKeepsTitleGridAndButtonsInPlace) {
    const DocumentsRunInput input = selected();
    struct Case {
        bool nonConformity;
        QSize size;  // empty: as opened; (1, 1): as small as it goes
    };
    // Both values of the flag are tried because it decides whether button 2 is visible, and so how
    // much room the button row needs. An empty size here is QSize(), which is not valid, so the
    // resize is skipped.
    const Case cases[] = {
        {false, {}}, {true, {}}, {false, {1, 1}}, {true, {1, 1}}, {true, {1366, 700}}, {false, {700, 500}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.nonConformity << " " << k.size.width() << "x" << k.size.height());
        frmDocmngRow f(db.context());
        open(f, input, k.nonConformity);
        test::ShowActive(&f);
        if (k.size.isValid()) f.resize(k.size);
        QApplication::processEvents();
        const int w = f.width(), h = f.height();
        // The form must fit a 1366 by 768 screen and may not shrink below 5000 by 3000 twips,
        // which at 15 twips to the pixel is 333 by 200. The request for 1 by 1 tests that lower
        // bound.
        EXPECT_LE(w, 1366);
        EXPECT_LE(h, 768);
        EXPECT_GE(w, 5000 / 15);
        EXPECT_GE(h, 3000 / 15);
        // The title across the top, 510 twips high.
        const QWidget* title = f.findChild<QLabel*>();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->geometry(), QRect(2, 2, w - 4, 34));
        // The grid under it, 2 pixels from the sides, 8 above the buttons.
        const QRect grid = f.grid()->geometry();
        const QRect conferma = f.button(0)->geometry(), esci = f.button(99)->geometry();
        EXPECT_EQ(grid.left(), 2);
        EXPECT_EQ(grid.top(), 36);
        // QRect::right() and bottom() give the last pixel inside the rectangle, so a margin of 2
        // is written as w - 3, and the gap of 8 below the grid is counted from bottom() + 1.
        EXPECT_EQ(grid.right(), w - 3);
        EXPECT_EQ(grid.bottom() + 1 + 8, conferma.top());
        EXPECT_GT(grid.height(), 0);
        // The buttons on the bottom edge, "&Esci" at the right, none overlapping.
        EXPECT_EQ(conferma.left(), 2);
        EXPECT_EQ(conferma.bottom(), h - 3);
        EXPECT_EQ(esci.right(), w - 3);
        EXPECT_EQ(esci.top(), conferma.top());
        QRect last = conferma;
        // Walks the buttons from left to right and compares each visible one with the last visible
        // one before it, so a hidden button 2 leaves no false neighbour.
        for (int b : {1, 2, 99}) {
            if (f.button(b)->isHidden()) continue;
            EXPECT_GE(f.button(b)->geometry().left(), last.right() + 1) << b;
            last = f.button(b)->geometry();
        }
    }
}

TEST_P(RowDialog, LeavingWritesNothingAndConfirmingReachesTheRun) {
    DocumentsRunInput input = selected();
    const QString before = test::RunSnapshot(db.connection());
    {
        // The runner takes the place of the modal loop, which would otherwise wait for a user. Its
        // scope ends with this block, before the second runner is installed.
        ScopedModalRunner leave([](QDialog& d) {
            static_cast<frmDocmngRow&>(d).button(99)->click();
            return d.result();
        });
        // The first review works on a copy, so the second starts from the input as it was
        // selected.
        DocumentsRunInput copy = input;
        EXPECT_FALSE(VisualizzazioneRigheDaEvadere(db.context(), copy, StandardRowReviewDialog(db.context())));
        EXPECT_EQ(test::RunSnapshot(db.connection()), before);
    }
    ScopedModalRunner confirm([&](QDialog& d) {
        auto& f = static_cast<frmDocmngRow&>(d);
        type(f.grid(), 2, "prezzo", "12");
        f.button(0)->click();
        return d.result();
    });
    ASSERT_TRUE(VisualizzazioneRigheDaEvadere(db.context(), input, StandardRowReviewDialog(db.context())));
    EXPECT_EQ(test::RunSnapshot(db.connection()), before);  // the dialog only decides
    const DocumentsRunOutcome out = GenerateDocuments(db.context(), input, test::QuietDocumentsRun());
    ASSERT_EQ(out.result, DocumentsRunDone) << out.stopMessage.toStdString();
    // The new price reaches the source document for the full ordered quantity, 10 at 12 making
    // 120, while the generated document carries just the 6 taken.
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino WHERE TipoDoc = 'PROF' AND NumRiga = 1 "
                                      "AND TotImp = ?"),
                       {Value(M("120"))}),
              1);
    EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM MovimentiMagazzino WHERE TipoDoc = 'FATT' AND TotImp = ?"),
                       {Value(M("72"))}),
              1);  // 6 at 12
}

// Parameterized tests run only once they are instantiated. RowDialog is a suite of its own in
// spite of its base class, so it needs a separate line.
VELMARP_ON_BOTH_ENGINES(RowReview);
VELMARP_ON_BOTH_ENGINES(RowDialog);

}  // namespace
}  // namespace velmarp::services
