// The rows of a stored pro-forma note worked with the mouse and the keys on a
// real X display: a click makes the cell clicked the current one, and a
// service code that is not in the archive is refused at its cell, the focus
// kept there, so that the save never meets it.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "editor/frmDoc.h"
#include "forms/KeyString.h"
#include "grid/FlexGrid.h"
#include "support/EventWait.h"
#include "support/UserInput.h"

namespace velmarp::test {
namespace {

using documents::frmDoc;

class StoredNoteGridOnScreen : public ProgramSession {
protected:
    // The company connection is fetched through app() at each call, so the test holds no reference
    // of its own.
    db::Connection& company() { return *app().cnn; }
    // A stored pro-forma note of the company, opened by its key.
    frmDoc* openStoredNote() {
        // Only a note with Stato below 5 and at least one row in MovimentiMagazzino qualifies,
        // since the test works on grid row 1. Ordering by NumDoc makes the pick repeatable: the
        // lowest number.
        const db::Recordset note = company().query(QStringLiteral(
            "SELECT t.NumDoc, t.Esercizio FROM MovMagTestata t WHERE t.TipoDoc = 'PROF' AND t.Stato < 5 AND "
            "EXISTS (SELECT 1 FROM MovimentiMagazzino m WHERE m.Esercizio = t.Esercizio AND m.Numero = t.Numero) "
            "ORDER BY t.NumDoc"));
        if (note.isEmpty()) return nullptr;
        numDoc_ = note.integer(QStringLiteral("NumDoc"));
        // The number goes in unpadded and two backslashes stand before it: Esercizio 2026 and
        // NumDoc 12 give documenti\prof\2026\\12.
        const QString key = QStringLiteral("documenti\\prof\\%1\\\\%2").arg(note.text(QStringLiteral("Esercizio"))).arg(numDoc_);
        EXPECT_TRUE(dispatcher().RunCommand(key)) << key.toStdString();
        Settle();
        // The command answers only success or failure, so the editor is looked up among the MDI
        // windows. The first frmDoc found is returned, or null if none opened, which the caller
        // asserts on.
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* doc = qobject_cast<frmDoc*>(sub->widget())) return doc;
        return nullptr;
    }
    // Takes the row as FlexGrid counts it, header rows included, and the column by name, so the
    // test does not depend on the column order.
    QModelIndex cell(frmDoc* doc, int row, const char* column) {
        FlexGrid* g = doc->grid();
        // The model has no header rows: with one fixed row, grid row 1 is model row 0. The column
        // needs no such shift.
        return g->innerGrid()->model()->index(row - g->FixedRows(), g->ColByName(QString::fromLatin1(column)));
    }
    // Set by openStoredNote and read again at the end to count the note in the database.
    long long numDoc_ = 0;
};

TEST_P(StoredNoteGridOnScreen, AClickMakesTheCellCurrentAndAnUnknownServiceIsRefusedAtItsCellOnScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    loginToProfessionalDemo();
    ASSERT_TRUE(ShowActive(window_));
    frmDoc* doc = openStoredNote();
    ASSERT_NE(doc, nullptr) << "a stored pro-forma note of the demonstration";
    ASSERT_FALSE(doc->isNewDocument());
    QTableWidget* table = doc->grid()->innerGrid();
    ASSERT_TRUE(WaitUntil([&] { return table->isVisible(); }));

    // The order matters: "articolo" comes last, so the loop leaves the current cell where the
    // unknown code is typed next.
    for (const char* column : {"Qta", "descrizione", "articolo"}) {
        SCOPED_TRACE(column);
        const QModelIndex at = cell(doc, 1, column);
        ASSERT_TRUE(at.isValid());
        ClickCell(table, at);
        ASSERT_TRUE(WaitUntil([&] { return doc->grid()->isAncestorOf(QApplication::focusWidget()); }))
            << "the click gives the grid the focus";
        EXPECT_EQ(table->currentIndex(), at) << "the cell clicked is the current one";
        EXPECT_EQ(doc->grid()->Col(), at.column());
    }

    // The good code is read before it is overwritten, because the last part of the test types it
    // back to make the note valid again.
    const QString stored = doc->grid()->TextMatrix(1, cell(doc, 1, "articolo").column());
    // Marks how many prompts were already shown, so that since() yields only those raised from
    // here on.
    const qsizetype before = prompter_.shown.size();
    prompter_.answers = {PromptAnswer::No};  // not created now
    forms::SendKeyString(QStringLiteral("NONESISTE{ENTER}"));
    Settle();
    // Emptied so that no scripted "No" is left over for the prompts of the confirmation below.
    prompter_.answers.clear();
    EXPECT_TRUE(prompter_.since(before).contains(QStringLiteral("Il dato inserito non esiste in archivio.")))
        << prompter_.since(before).join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(doc->grid()->isAncestorOf(QApplication::focusWidget())) << "the focus stays in the grid";
    EXPECT_EQ(doc->grid()->Row(), 1);
    EXPECT_EQ(doc->grid()->Col(), cell(doc, 1, "articolo").column()) << "on the cell refused";

    // "&Conferma" with the code still in its cell: refused there, nothing saved.
    const qsizetype confirming = prompter_.shown.size();
    // The cell is not corrected first: the click on the button must meet the refused code and
    // raise the same message again.
    ClickAt(doc->button(0));
    Settle();
    const QString shown = prompter_.since(confirming).join(QLatin1Char('|'));
    EXPECT_TRUE(shown.contains(QStringLiteral("Il dato inserito non esiste in archivio."))) << shown.toStdString();
    // "Errore" would mean that the code got past the cell and the save itself failed on it.
    EXPECT_FALSE(shown.contains(QStringLiteral("Errore"))) << shown.toStdString();
    // A successful save turns the window into a new document, as the end of the test expects, so a
    // window still on the stored note shows that none took place.
    EXPECT_FALSE(doc->isNewDocument()) << "not saved";
    EXPECT_TRUE(doc->grid()->isAncestorOf(QApplication::focusWidget())) << "the focus back on the cell";
    EXPECT_EQ(doc->grid()->Col(), cell(doc, 1, "articolo").column());

    // The code typed again, the note saves.
    ClickCell(table, cell(doc, 1, "articolo"));
    forms::SendKeyString(stored.trimmed() + QStringLiteral("{ENTER}"));
    Settle();
    const qsizetype saving = prompter_.shown.size();
    ClickAt(doc->button(0));
    Settle();
    EXPECT_TRUE(doc->isNewDocument()) << "saved, the window is ready for the next: "
                                      << prompter_.since(saving).join(QLatin1Char('|')).toStdString();
    // Exactly one: a save that inserted a second note under the same number would give 2, and one
    // that lost the note would give 0.
    EXPECT_EQ(company().query(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'PROF' AND NumDoc = ?"),
                              {Value(numDoc_)}).value(0).toInt(),
              1);
}

VELMARP_ON_BOTH_ENGINES(StoredNoteGridOnScreen);

}  // namespace
}  // namespace velmarp::test
