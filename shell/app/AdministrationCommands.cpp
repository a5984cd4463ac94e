// The administrator's windows of the shell: fiscal years, users and profiles,
// control panel, printer, font and manual.
#include <QFontDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "ProgramHost.h"
#include "app/ShellHost.h"
#include "call/cReport.h"
#include "companies/SessionServices.h"
#include "controlpanel/frmConfig.h"
#include "dispatch/Dispatcher.h"
#include "mainwindow/frmMain.h"
#include "session/Session.h"
#include "years/FrmCambioEsercizio.h"
#include "years/FrmNuovoEsercizio.h"

namespace velmarp {

namespace {

// The control panel, modal, opened on a section (empty: none chosen).
bool runControlPanel(cApplication& app, QWidget* parent, const QString& section) {
    frmConfig panel(app, parent);
    panel.Section = section;
    // "Attiva la modalità di aggiornamento reports di stampa": every template
    // printed from now on in this session is saved back to the reports folder.
    panel.enableReportUpdateMode = [] {
        if (reports::cReport* report = host::Host().ReportObject()) report->UpdateReportMode = true;
    };
    panel.Init();
    panel.exec();
    return true;
}

}  // namespace

void ShellHost::registerAdministrationCommands() {
    Dispatcher& d = dispatcher_;
    // Each year window exists once: asked again, the open one comes forward.
    d.registerCommand(QStringLiteral("tools"), QStringLiteral("nuovo_esercizio"), [this](const Command&) {
        if (newYearWindow_) window_.bringForward(newYearWindow_);
        else window_.openChild(newYearWindow_ = new FrmNuovoEsercizio(session_->app()));
        return true;
    });
    d.registerCommand(QStringLiteral("tools"), QStringLiteral("cambia_esercizio"), [this](const Command&) {
        if (yearChangeWindow_) window_.bringForward(yearChangeWindow_);
        else window_.openChild(yearChangeWindow_ = new FrmCambioEsercizio(session_->app()));
        return true;
    });
    d.registerCommand(QStringLiteral("tools"), QStringLiteral("usrmgr"), [this](const Command&) {
        return runControlPanel(session_->app(), &window_, QStringLiteral("VELMAR\\USRMGR"));
    });
    d.registerCommand(QStringLiteral("tools"), QStringLiteral("controlpanel"), [this](const Command&) {
        return runControlPanel(session_->app(), &window_, QString());
    });
    d.registerCommand(QStringLiteral("app"), QStringLiteral("setupprinter"), [this](const Command&) {
        SetupPrinter(session_->app());
        return true;
    });
    d.registerCommand(QStringLiteral("app"), QStringLiteral("setupfont"), [this](const Command&) {
        SetupFont(session_->app(), [this](const QFont& current) -> std::optional<QFont> {
            bool chosen = false;
            const QFont font = QFontDialog::getFont(&chosen, current, &window_);
            return chosen ? std::optional<QFont>(font) : std::nullopt;
        });
        return true;
    });
    d.registerCommand(QStringLiteral("help"), QStringLiteral("guida"), [this](const Command&) {
        ShowManual(session_->app().programFolder());
        return true;
    });
}

}  // namespace velmarp
