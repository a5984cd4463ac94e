// The service catalogue print reached through magazzino\prtarticoli on the
// demonstration company: the price-list fields follow the proposed value, a
// price-list code fills its description, currency and title, and the
// catalogue prints to a PDF file.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include "PrintDialogAnswers.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "prints/frmPrtArt.h"
#include "support/PdfText.h"

namespace velmarp::test {
namespace {

using reports::frmPrtArt;

// Drives one catalogue window through a single case whose steps build on each other: open it by
// key, ask for it again, pick a price list, leave that choice, then print. The print therefore
// runs with the value mode and the cleared code that the earlier steps left behind.
class ServiceCatalogWindow : public ProgramSession {};

TEST_P(ServiceCatalogWindow, PriceListFieldsFollowTheProposedValueAndTheCataloguePrints) {
    login();
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("magazzino\\prtarticoli")));
    QCoreApplication::processEvents();
    // Subwindows are listed in creation order, so the last one is the window just opened; a widget
    // of another type casts to null and stops the case.
    auto* w = qobject_cast<frmPrtArt*>(window_.mdiArea()->subWindowList().last()->widget());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Stampa servizi/listini"));
    EXPECT_FALSE(w->combo(QStringLiteral("cbo(3)"))->isEnabled()) << "no extension added print options";
    EXPECT_FALSE(w->control(QStringLiteral("txt(2)"))->isEnabled());
    EXPECT_TRUE(qobject_cast<QCheckBox*>(w->control(QStringLiteral("chk(2)")))->isChecked());
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("magazzino\\prtarticoli")));
    EXPECT_EQ(window_.mdiArea()->subWindowList().size(), 1) << "one window, brought forward";

    w->selectValueMode(7);
    EXPECT_TRUE(w->control(QStringLiteral("txt(2)"))->isEnabled());
    // Typed in lower case on purpose: Validate has to turn "base" into "BASE" before the
    // description and title are compared.
    w->setText(QStringLiteral("txt(2)"), QStringLiteral("base"));
    ASSERT_TRUE(w->Validate(0, w->control(QStringLiteral("txt(2)"))));
    EXPECT_EQ(w->text(QStringLiteral("txt(2)")), QStringLiteral("BASE"));
    EXPECT_EQ(w->text(QStringLiteral("pnl(2)")), QStringLiteral("Listino base"));
    EXPECT_EQ(w->text(QStringLiteral("txt(6)")), QStringLiteral("Listino: Listino base"));
    EXPECT_TRUE(qobject_cast<QCheckBox*>(w->control(QStringLiteral("chk(0)")))->isChecked());
    w->selectValueMode(1);
    EXPECT_EQ(w->text(QStringLiteral("txt(2)")), QString());
    EXPECT_FALSE(qobject_cast<QCheckBox*>(w->control(QStringLiteral("chk(0)")))->isChecked());

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("servizi.pdf"));
    {
        // The runner has to outlive PrintData, which it answers with the PDF path; the block ends
        // its life before the file is read.
        const auto runner = AnswerPdf(pdf);
        EXPECT_TRUE(w->PrintData());
    }
    // Runs of spaces and line breaks become one space, so a two-word heading matches however the
    // page splits it.
    const QString text = PdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Prezzo Standard"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Consulenza")));
}

VELMARP_ON_BOTH_ENGINES(ServiceCatalogWindow);

}  // namespace
}  // namespace velmarp::test
