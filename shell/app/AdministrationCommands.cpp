// The administrator's windows of the shell: fiscal years, users and profiles,
// control panel, printer, font and manual.
#include <QFontDialog>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/ShellHost.h"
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
    panel.Init();
    panel.exec();
    return true;
}

}  // namespace

void ShellHost::registerAdministrationCommands() {
    Dispatcher& d = dispatcher_;
    d.registerCommand(QStringLiteral("tools"), QStringLiteral("nuovo_esercizio"), [this](const Command&) {
        window_.openChild(new FrmNuovoEsercizio(session_->app()));
        return true;
    });
    d.registerCommand(QStringLiteral("tools"), QStringLiteral("cambia_esercizio"), [this](const Command&) {
        window_.openChild(new FrmCambioEsercizio(session_->app()));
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
