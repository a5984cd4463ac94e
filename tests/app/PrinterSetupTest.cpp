// "app\setupprinter" on the demonstration company: the output dialog in its
// printer set-up mode proposes the session's copies; confirming keeps the
// printer and copies in the session and the user's settings, cancelling
// keeps what there was.

#include <QSettings>
#include <QTemporaryDir>

#include "PrintDialogAnswers.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "dialogs/ModalRunner.h"
#include "files/SettingsStore.h"
#include "session/AppSession.h"

namespace velmarp::test {
namespace {

class PrinterSetup : public ProgramSession {};

TEST_P(PrinterSetup, TheOutputDialogsPrinterTileStoresWhatIsConfirmed) {
    QTemporaryDir settings;  // the user's settings, away from this machine's
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    login();
    AppSession& s = app().session();
    s.PrinterDeviceName = QStringLiteral("Ufficio");
    s.PrinterCopies = 2;
    {
        ScopedModalRunner runner([](QDialog& dialog) {
            auto& print = dynamic_cast<reports::frmPrint&>(dialog);
            EXPECT_EQ(print.Mode, reports::OutputPrinterSetup);
            EXPECT_EQ(print.chosenTile(), 1);
            print.copiesField().setValue(5);
            print.reject();
            return dialog.result();
        });
        EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("app\\setupprinter")));
    }
    EXPECT_EQ(s.PrinterDeviceName, QStringLiteral("Ufficio"));
    EXPECT_EQ(s.PrinterCopies, 2);

    short mode = 0;
    int proposed = 0;
    {
        const auto runner = AnswerPrinter(QStringLiteral("Segreteria"), 4, &mode, &proposed);
        EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("app\\setupprinter")));
    }
    EXPECT_EQ(mode, reports::OutputPrinterSetup);
    EXPECT_EQ(proposed, 2);
    EXPECT_EQ(s.PrinterDeviceName, QStringLiteral("Segreteria"));
    EXPECT_EQ(s.PrinterCopies, 4);
    const auto store = OpenUserSettingsStore(s.AppName);
    EXPECT_EQ(store->value(QStringLiteral("Settings/PrinterDeviceName")).toString(), QStringLiteral("Segreteria"));
    EXPECT_EQ(store->value(QStringLiteral("Settings/PrinterCopies")).toString(), QStringLiteral("4"));
}

VELMARP_ON_BOTH_ENGINES(PrinterSetup);

}  // namespace
}  // namespace velmarp::test
