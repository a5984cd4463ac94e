// The statistics and commission windows reached through their menu keys on
// the demonstration company: kinds and defaults of each mode, a statistic
// printed to a PDF file, and the saved statistics kept and reloaded.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <deque>

#include "PrintDialogAnswers.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "dialogs/ModalRunner.h"
#include "prints/frmStat.h"
#include "reports/prints/PrintsFixture.h"
#include "support/PdfText.h"
#include "windows/frmPrint.h"

namespace velmarp::test {
namespace {

using reports::frmStat;

// Fixture for the two modes of frmStat, run inside a logged-on program session. Tests open a
// window by its menu key, set its controls by name and read the result from the window, the
// prompts shown or the text of the PDF.
class StatisticsWindow : public ProgramSession {
protected:
    // Picks the statistic windows out of all the MDI children: qobject_cast gives null for another
    // kind of window, which is skipped. subWindowList() lists in creation order by default, so the
    // last element is the window opened latest.
    QList<frmStat*> windows() {
        QList<frmStat*> out;
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* w = qobject_cast<frmStat*>(sub->widget())) out << w;
        return out;
    }
    // Events are processed before looking, so that work queued by the command is done. The result
    // is the newest statistic window, or null when there is none, hence the ASSERT after each
    // call.
    frmStat* open(const QString& key) {
        EXPECT_TRUE(dispatcher().RunCommand(key)) << key.toStdString();
        QCoreApplication::processEvents();
        return windows().isEmpty() ? nullptr : windows().last();
    }
    // Keeps the order of the box, so a comparison with a list checks the sequence of the entries
    // as well as their texts.
    QStringList items(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }
    // Holds the printed PDF files and is removed with its contents when the fixture is destroyed.
    QTemporaryDir out;
};

TEST_P(StatisticsWindow, EachKeyOpensItsModeWithItsKindsAndDefaults) {
    login();
    frmStat* stats = open(QStringLiteral("vendite\\statistiche"));
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->windowTitle(), QStringLiteral("Statistiche"));
    EXPECT_EQ(stats->combo(QStringLiteral("cbo(1)"))->count(), 10);
    EXPECT_EQ(stats->text(QStringLiteral("txt(2)")), QStringLiteral("01/01/2026"));
    EXPECT_EQ(stats->text(QStringLiteral("txt(3)")), QStringLiteral("31/12/2026"));
    EXPECT_EQ(stats->combo(QStringLiteral("cbo(0)"))->currentText(), QStringLiteral("C: clienti"));
    EXPECT_EQ(items(stats->combo(QStringLiteral("cbo(2)"))), QStringList({"Nessuno", "Costo Standard"}))
        << "no discounted cost without the setting";
    EXPECT_TRUE(stats->filter().excludeContribution);
    // No saved statistic is chosen yet, so there is nothing to delete.
    EXPECT_FALSE(stats->deleteButton()->isEnabled());
    frmStat* commissions = open(QStringLiteral("vendite\\provvigioni"));
    ASSERT_TRUE(commissions);
    EXPECT_EQ(windows().size(), 2) << "a window for each command";
    EXPECT_EQ(commissions->windowTitle(), QStringLiteral("Provvigioni"));
    // value(4) yields an empty string when the box has fewer than five entries, so a short list
    // shows up as a mismatch here and not as an access out of range.
    EXPECT_EQ(items(commissions->combo(QStringLiteral("cbo(1)"))).value(4), QStringLiteral("Zona/Agente/dettaglio documenti"));
    EXPECT_EQ(commissions->category(), QStringLiteral("SXPR"));
    // Statistics group by service at will; commissions keep one of party and document ticked.
    EXPECT_TRUE(stats->grouping(2)->isEnabled());
    EXPECT_FALSE(stats->grouping(1)->isEnabled());
    EXPECT_FALSE(commissions->grouping(2)->isEnabled());
    // Ticked first so that unticking is a real change: setChecked() emits no signal when the state
    // stays the same. Clearing box 0 must tick box 1, and clearing box 1 below must tick box 0
    // again.
    commissions->grouping(0)->setChecked(true);
    commissions->grouping(0)->setChecked(false);
    EXPECT_TRUE(commissions->grouping(1)->isChecked());
    commissions->grouping(1)->setChecked(false);
    EXPECT_TRUE(commissions->grouping(0)->isChecked());

    // A from code fills an empty to code; a typology "to" alone opens the range from ten blanks.
    commissions->setText(QStringLiteral("txt(6)"), QStringLiteral("zz"));
    // Counted before the validation, so that since(shown) returns just the messages it caused.
    const qsizetype shown = prompter_.shown.size();
    EXPECT_FALSE(commissions->Validate(0, commissions->control(QStringLiteral("txt(6)"))));
    EXPECT_EQ(prompter_.since(shown).size(), 1) << "an unknown zone";
    commissions->setText(QStringLiteral("txt(9)"), QStringLiteral("T1"));
    // The comparison is exact: the lower bound must be ten spaces, in the filter and in the field,
    // and an empty string would not do.
    EXPECT_EQ(commissions->filter().typeFrom, QString(10, QLatin1Char(' ')));
    EXPECT_EQ(commissions->text(QStringLiteral("txt(8)")), QString(10, QLatin1Char(' ')));
}

TEST_P(StatisticsWindow, ConfirmPrintsTheStatisticToPdf) {
    login();
    // The clients and documents are written through the company's own connection, so the window
    // finds them as stored data without any editor being opened.
    reports::test::PrintsData data(*app().cnn);
    data.client(QStringLiteral("ZC1"), QStringLiteral("Zeta \"Uno\""));
    // The two amounts add up to the 223,45 expected on the page: 123.45 + 100. The last value of a
    // row does not multiply the amount, or the second document would count 200 and the total would
    // be 323,45.
    data.document(QStringLiteral("NOTA"), 1, QDate(2026, 5, 2), QStringLiteral("C"), QStringLiteral("ZC1"),
                  {{"CONS", "123.45", "1"}});
    data.document(QStringLiteral("NOTA"), 2, QDate(2026, 5, 3), QStringLiteral("C"), QStringLiteral("ZC1"),
                  {{"CONS", "100", "2"}});
    frmStat* w = open(QStringLiteral("vendite\\statistiche"));
    ASSERT_TRUE(w);
    w->setText(QStringLiteral("txt(0)"), QStringLiteral("NOTA"));
    ASSERT_TRUE(w->Validate(0, w->control(QStringLiteral("txt(0)"))));
    const QString pdf = out.filePath(QStringLiteral("statistica.pdf"));
    const qsizetype shown = prompter_.shown.size();
    {
        // The runner must exist before the click, because the print dialog is answered while the
        // click is still being handled. The block ends its life before the checks.
        const auto runner = AnswerPdf(pdf);
        w->confirmButton()->click();
    }
    // The user is told where the file went.
    EXPECT_EQ(prompter_.since(shown), QStringList{QStringLiteral("Il file PDF è stato salvato in:\n") + pdf});
    // simplified() turns line breaks and runs of spaces into single spaces, so a phrase is found
    // however the page spaced its pieces.
    const QString text = PdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Fatturato totale per Cliente"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Notula - Dal 01/01/2026 al 31/12/2026;")));
    EXPECT_TRUE(text.contains(QStringLiteral("Zeta \"Uno\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("223,45")));
}

// The two percentage statistics print each value and its share of the whole
// in full on the page, with totals that add up: by service (its value once
// cut to "12.9" beyond the page) and by client typology (once without shares
// and with a running total summed again).
TEST_P(StatisticsWindow, ThePercentageStatisticsPrintValuesAndSharesThatAddUp) {
    login();
    reports::test::PrintsData data(*app().cnn);
    // Two clients share typology T1 and one has T2, so the typology statistic needs a subtotal of
    // several clients as well as one of a single client.
    data.client(QStringLiteral("ZA"), QStringLiteral("Alfa"), QStringLiteral("T1"));
    data.client(QStringLiteral("ZB"), QStringLiteral("Beta"), QStringLiteral("T1"));
    data.client(QStringLiteral("ZC"), QStringLiteral("Gamma"), QStringLiteral("T2"));
    data.document(QStringLiteral("NOTA"), 1, QDate(2026, 5, 2), QStringLiteral("C"), QStringLiteral("ZA"),
                  {{"CONS", "100", "1"}});
    data.document(QStringLiteral("NOTA"), 2, QDate(2026, 5, 3), QStringLiteral("C"), QStringLiteral("ZB"),
                  {{"CONS", "200", "1"}});
    data.document(QStringLiteral("NOTA"), 3, QDate(2026, 5, 4), QStringLiteral("C"), QStringLiteral("ZC"),
                  {{"DICH", "12345.67", "1"}});
    // Shares worked out from the documents: 100, 200 and 12.345,67 of 12.645,67.
    struct Case {
        // Index of the statistic in cbo(1); it also names the PDF file of the case.
        int kind;
        // Label and figures stand in one piece where they must follow each other in the extracted
        // text, so a figure printed beside the wrong label is not accepted.
        QStringList printed;
    };
    // Each share is the value over 12.645,67, rounded to two decimals: 100 gives 0,79, 200 gives
    // 1,58, 300 gives 2,37 and 12.345,67 gives 97,63. The rounded shares still add up: 0,79 + 1,58
    // = 2,37 and 2,37 + 97,63 = 100,00.
    const Case cases[] = {
        {7, {"CONS", "300,00", "2,37", "DICH", "12.345,67", "97,63", "Totale generale 12.645,67 100,00"}},
        {9, {"Alfa 100,00 0,79", "Beta 200,00 1,58", "Totale tipologia T1 300,00 2,37", "Gamma 12.345,67 97,63",
             "Totale tipologia T2 12.345,67 97,63", "Totale generale 12.645,67 100,00"}},
    };
    frmStat* w = open(QStringLiteral("vendite\\statistiche"));
    ASSERT_TRUE(w);
    w->setText(QStringLiteral("txt(0)"), QStringLiteral("NOTA"));
    ASSERT_TRUE(w->Validate(0, w->control(QStringLiteral("txt(0)"))));
    for (const Case& c : cases) {
        // One window serves both cases: the kind changes and the document type validated above
        // stays in force.
        w->combo(QStringLiteral("cbo(1)"))->setCurrentIndex(c.kind);
        SCOPED_TRACE(w->combo(QStringLiteral("cbo(1)"))->currentText().toStdString());
        // A file for each kind, so the second case cannot read the page left by the first.
        const QString pdf = out.filePath(QStringLiteral("statistica%1.pdf").arg(c.kind));
        {
            const auto runner = AnswerPdf(pdf);
            w->confirmButton()->click();
        }
        const QString text = PdfText(pdf).simplified();
        for (const QString& piece : c.printed) EXPECT_TRUE(text.contains(piece)) << piece.toStdString() << "\n" << text.toStdString();
    }
}

TEST_P(StatisticsWindow, SavedStatisticsComeBackWithTheirFields) {
    login();
    frmStat* w = open(QStringLiteral("vendite\\statistiche"));
    ASSERT_TRUE(w);
    // Answers for the name question, one for each call of SaveStatParameters below. The hook takes
    // the front without testing for an empty queue, so another save in this test would need
    // another entry.
    std::deque<std::optional<QString>> names{QStringLiteral(""), QStringLiteral("Fornitori di maggio")};
    QString proposed;
    // askName is static and so shared by the whole program. It is kept here and put back at the
    // end, because the replacement refers to local variables of this test. Nothing in between may
    // leave the test early, which is why only EXPECT checks follow.
    const auto previous = frmStat::askName;
    frmStat::askName = [&](QWidget*, const QString&, const QString& proposal) {
        proposed = proposal;
        const std::optional<QString> n = names.front();
        names.pop_front();
        return n;
    };
    // Party, start date and kind are all moved away from what a new window shows, so finding them
    // again after the reload proves that they were stored.
    w->combo(QStringLiteral("cbo(0)"))->setCurrentIndex(1);  // F: fornitori
    w->setText(QStringLiteral("txt(2)"), QStringLiteral("01/05/2026"));
    w->combo(QStringLiteral("cbo(1)"))->setCurrentIndex(5);
    // An empty name saves nothing.
    EXPECT_FALSE(w->SaveStatParameters(-1));
    // This is the proposal made during the refused save. Number 1 is still free after it, as the
    // code of the next save shows.
    EXPECT_EQ(proposed, QStringLiteral("Procedura personalizzata n.1"));
    EXPECT_TRUE(w->SaveStatParameters(-1));
    const int code = w->chosenSaved();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(w->deleteButton()->isEnabled());

    // The window is emptied before the reload; otherwise the fields checked below could simply be
    // the ones typed above.
    w->Clear(0);
    EXPECT_EQ(w->chosenSaved(), 0);
    EXPECT_EQ(w->combo(QStringLiteral("cbo(0)"))->currentIndex(), 0);
    w->chooseSaved(code);
    EXPECT_EQ(w->combo(QStringLiteral("cbo(0)"))->currentText(), QStringLiteral("F: fornitori"));
    EXPECT_EQ(w->text(QStringLiteral("txt(2)")), QStringLiteral("01/05/2026"));
    EXPECT_EQ(w->combo(QStringLiteral("cbo(1)"))->currentIndex(), 5);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Statistiche - Fornitori di maggio"));

    // Deleting asks first; No keeps it.
    prompter_.answers = {PromptAnswer::No, PromptAnswer::Yes};
    w->deleteButton()->click();
    EXPECT_EQ(w->chosenSaved(), code);
    EXPECT_EQ(prompter_.shown.last(), QStringLiteral("Eliminare la statistica \"Fornitori di maggio\" ?"));
    w->deleteButton()->click();
    EXPECT_EQ(w->chosenSaved(), 0);
    // The row must be gone from the table too, not just from the window. Statistics are kept under
    // SXMG, while the commission window's category is SXPR.
    EXPECT_EQ(app().cnn->query(QStringLiteral("SELECT COUNT(*) FROM Tabelle WHERE Cat = 'SXMG'")).value(0).toInt(), 0);
    // Puts the real name question back for the tests that follow in the same process.
    frmStat::askName = previous;
}

TEST_P(StatisticsWindow, TheProfessionalDemoKeepsASavedStatisticInEachMode) {
    loginToProfessionalDemo();
    EXPECT_EQ(app().cnn->query(QStringLiteral("SELECT COUNT(*) FROM TabZone")).value(0).toInt(), 2);
    frmStat* commissions = open(QStringLiteral("vendite\\provvigioni"));
    ASSERT_TRUE(commissions);
    // The test stops here unless exactly one statistic is listed, since the next step chooses code
    // 1.
    ASSERT_EQ(commissions->savedList()->count(), 1);
    commissions->chooseSaved(1);
    EXPECT_EQ(commissions->text(QStringLiteral("txt(10)")), QStringLiteral("AG0001"));
    // Choosing the saved entry must bring back the agent's description as well as the code.
    EXPECT_EQ(commissions->text(QStringLiteral("pnl(10)")), QStringLiteral("Rossi Mario (agente)"));
    frmStat* stats = open(QStringLiteral("vendite\\statistiche"));
    ASSERT_TRUE(stats);
    // One entry here and one in the commission window: each mode lists its own saved statistics.
    EXPECT_EQ(stats->savedList()->count(), 1);
}

// Supplies the parameter of the TEST_P bodies above; GoogleTest does not run a parameterised test
// that is never instantiated.
VELMARP_ON_BOTH_ENGINES(StatisticsWindow);

}  // namespace
}  // namespace velmarp::test
