// The registry print windows reached through their three menu keys on the
// demonstration company: the groups of each mode, the code checks and a
// print of the clients to a PDF file.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include "PrintDialogAnswers.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "dialogs/ModalRunner.h"
#include "prints/frmPrtAnag.h"
#include "support/PdfText.h"
#include "windows/frmPrint.h"

namespace velmarp::test {
namespace {

using reports::frmPrtAnag;

// Drives one window class through three menu keys in a single log-on and leaves each window open
// while the next one is opened. The fixture's helper turns a key into the window it opened, and
// the test then works that window through its controls, its validation and its confirm button. The
// clients' part runs from a refused code to a stored one, and that stored code then limits the
// print whose text is read back from the PDF.
class RegistryPrintWindow : public ProgramSession {
protected:
    // The list comes in creation order, so its last entry is the window just opened; a key that
    // only brought an older window forward would get the wrong one here. Null when no window is
    // open or the last one is of another type.
    frmPrtAnag* open(const QString& key) {
        EXPECT_TRUE(dispatcher().RunCommand(key)) << key.toStdString();
        QCoreApplication::processEvents();
        QList<QMdiSubWindow*> subs = window_.mdiArea()->subWindowList();
        return subs.isEmpty() ? nullptr : qobject_cast<frmPrtAnag*>(subs.last()->widget());
    }
    // Belongs to the fixture, so each engine's run writes its PDF into a fresh folder that goes
    // away with the test.
    QTemporaryDir out;
};

TEST_P(RegistryPrintWindow, EachKeyShowsItsModeAndTheClientsPrint) {
    login();
    frmPrtAnag* suppliers = open(QStringLiteral("archivi\\stampafornitori"));
    ASSERT_TRUE(suppliers);
    EXPECT_EQ(suppliers->windowTitle(), QStringLiteral("Stampa anagrafica fornitori"));
    EXPECT_EQ(suppliers->stripCaption(), QStringLiteral("Stampa anagrafica fornitori"));
    // isVisibleTo asks whether the group would show along with its window, so the check holds even
    // when the main window is not on screen.
    EXPECT_FALSE(suppliers->clientGroup()->isVisibleTo(suppliers));
    EXPECT_TRUE(suppliers->supplierGroup()->isVisibleTo(suppliers));
    frmPrtAnag* agents = open(QStringLiteral("archivi\\stampaagenti"));
    ASSERT_TRUE(agents);
    EXPECT_FALSE(agents->control(QStringLiteral("chk(1)"))->isEnabled());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(agents->control(QStringLiteral("chk(1)")))->isChecked());
    agents->setText(QStringLiteral("txt(0)"), QStringLiteral("nessuno"));
    EXPECT_TRUE(agents->Validate(0, agents->control(QStringLiteral("txt(0)")))) << "agents' codes are not looked up";
    EXPECT_EQ(agents->text(QStringLiteral("txt(0)")), QStringLiteral("NESSUNO"));

    frmPrtAnag* clients = open(QStringLiteral("archivi\\stampaclienti"));
    ASSERT_TRUE(clients);
    EXPECT_EQ(window_.mdiArea()->subWindowList().size(), 3);
    EXPECT_TRUE(clients->clientGroup()->isVisibleTo(clients));
    EXPECT_EQ(clients->combo(QStringLiteral("cboGG(0)"))->itemText(1), QStringLiteral("domenica"));
    // Counted before the refusal, so that only the boxes it raises are compared.
    const qsizetype shown = prompter_.shown.size();
    clients->setText(QStringLiteral("txt(0)"), QStringLiteral("ZZZ999"));
    EXPECT_FALSE(clients->Validate(0, clients->control(QStringLiteral("txt(0)"))));
    EXPECT_EQ(prompter_.since(shown).size(), 1);
    const db::Recordset first = app().cnn->query(
        QStringLiteral("SELECT cmclcodcli, cmclragsoc FROM TbClient ORDER BY cmclcodcli"));
    clients->setText(QStringLiteral("txt(0)"), first.value(0).toText());
    EXPECT_TRUE(clients->Validate(0, clients->control(QStringLiteral("txt(0)"))));
    EXPECT_EQ(clients->text(QStringLiteral("pnl(0)")), first.value(1).toText());
    const QString pdf = out.filePath(QStringLiteral("clienti.pdf"));
    {
        // The runner has to be in place before the click, which opens the output dialog.
        const auto runner = AnswerPdf(pdf);
        clients->confirmButton()->click();
    }
    // simplified() turns line breaks and runs of blanks into single spaces, so a phrase wrapped in
    // the PDF is still found.
    const QString text = PdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Stampa anagrafica clienti"))) << text.toStdString();
    EXPECT_TRUE(text.contains(first.value(1).toText()));
    EXPECT_TRUE(text.contains(QStringLiteral("DaCodice='%1';").arg(first.value(0).toText())));
}

VELMARP_ON_BOTH_ENGINES(RegistryPrintWindow);

}  // namespace
}  // namespace velmarp::test
