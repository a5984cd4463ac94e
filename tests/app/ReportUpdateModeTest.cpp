// The control panel reached through tools\controlpanel on the demonstration
// company: "Salva" with "Attiva la modalità di aggiornamento reports di
// stampa" ticked turns the update mode of the company's report object on for
// the session, so a template printed afterwards is saved back into the
// company's reports folder.

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "ProgramHost.h"
#include "ProgramSession.h"
#include "call/ReportDestination.h"
#include "call/cReport.h"
#include "controlpanel/frmConfig.h"
#include "lookup/ReportFileLookup.h"

namespace velmarp::test {
namespace {

class ReportUpdateMode : public ProgramSession {};

TEST_P(ReportUpdateMode, SaveWithTheBoxTickedSavesThePrintedTemplateBack) {
    login();
    reports::cReport* report = host::Host().ReportObject();
    ASSERT_NE(report, nullptr);
    QTemporaryDir folder;
    report->ReportsPath = folder.path();
    EXPECT_FALSE(report->UpdateReportMode);

    bool saved = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* panel = qobject_cast<frmConfig*>(QApplication::activeModalWidget());
        if (!panel || saved) return;
        ASSERT_TRUE(panel->selectSection(QStringLiteral("SETTINGS")));
        panel->setting(2)->setChecked(true);
        panel->SalvaImpostazioni();
        saved = true;
        panel->reject();
    });
    poll.start(10);
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("tools\\controlpanel")));
    poll.stop();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(report->UpdateReportMode);

    const QString shipped = reports::FindReportFile(folder.path(), QString(), QStringLiteral("elenco.generico.rpt"), true);
    QTemporaryDir out;
    EXPECT_EQ(report->StampaReport(shipped, QStringLiteral("Prova"), QStringList{"IDPC=\"PC1\""},
                                   reports::DestinationPdf, 0, out.filePath(QStringLiteral("prova.pdf"))),
              0);
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("elenco.generico.rpt"))).isFile());
}

VELMARP_ON_BOTH_ENGINES(ReportUpdateMode);

}  // namespace
}  // namespace velmarp::test
