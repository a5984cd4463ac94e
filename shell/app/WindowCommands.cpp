// The shell's data windows reached from the menus and from the application
// object: the company data (also on its notes, "Memo"), the company
// parameters and the generic viewer. Each is a child window of the main
// window; the company windows exist once and come forward when asked again.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/ShellHost.h"
#include "company/frmAzienda.h"
#include "company/frmOptions.h"
#include "core/Prompt.h"
#include "companies/MaintenanceCommands.h"
#include "mainwindow/frmMain.h"
#include "session/Session.h"
#include "viewer/frmView.h"

namespace velmarp {

void ShellHost::openCompanyWindow(bool memo, int sideItem) {
    if (companyWindow_) {
        window_.bringForward(companyWindow_);
        companyWindow_->Init();
    } else {
        auto* form = new frmAzienda(session_->app());
        form->MemoMode = memo;
        form->openOptions = [this](const QString& pages) { openOptionsWindow(pages); };
        form->onSaved = [this] { refreshMemoButton(); };
        companyWindow_ = form;
        window_.openChild(form, [form] { form->Init(); });
    }
    if (sideItem >= 0) companyWindow_->showSideItem(sideItem);
}

void ShellHost::openOptionsWindow(const QString& pages) {
    if (optionsWindow_) {
        window_.bringForward(optionsWindow_);
        optionsWindow_->Init();
        return;
    }
    auto* form = new frmOptions(session_->app());
    form->UsrTabList = pages;
    optionsWindow_ = form;
    window_.openChild(form, [form] { form->Init(); });
}

void ShellHost::openViewer(const QString& name, const QString& title, const QString& sql) {
    cApplication& app = session_->app();
    if (!app.cnn) return;
    auto* view = new frmView(*app.cnn);
    view->ViewName = name;
    view->ViewTitle = title;
    view->DataSource = sql;
    window_.openChild(view, [view] { view->Init(); });
}

MaintenanceEnvironment ShellHost::maintenanceEnvironment() {
    MaintenanceEnvironment env;
    env.closeChildWindows = [this] { return closeChildWindows(); };
    env.serverBackupFolder = session_->environment().folders.dataFolder();
    return env;
}

void ShellHost::registerWindowCommands() {
    Dispatcher& d = dispatcher_;
    d.registerCommand(QStringLiteral("archivi"), QStringLiteral("azienda"), [this](const Command&) {
        openCompanyWindow(false, -1);
        return true;
    });
    d.registerCommand(QStringLiteral("app"), QStringLiteral("memo"), [this](const Command&) {
        openCompanyWindow(true, -1);
        return true;
    });
    d.registerCommand(QStringLiteral("tools"), QStringLiteral("memo"), [this](const Command&) {
        openCompanyWindow(false, 1);
        return true;
    });
    d.registerCommand(QStringLiteral("contab"), QStringLiteral("parametri"), [this](const Command&) {
        openOptionsWindow(QString());
        return true;
    });
    // The stock price lists are not part of this version.
    d.registerCommand(QStringLiteral("magazzino"), QStringLiteral("listini"), [](const Command&) {
        ShowMessage(QStringLiteral("procedura non disponibile nella versione beta"), QString(), PromptIcon::Information);
        return true;
    });
    // The view's name is the key's own text (its letter case as stored does not matter).
    d.registerCommand(QStringLiteral("view"), QStringLiteral("*"), [this](const Command& c) {
        openViewer(c.key.view(), QString(), QString());
        return true;
    });
}

void ShellHost::registerWindowMembers() {
    cApplication& app = session_->app();
    app.registerMember(QStringLiteral("ShowView"), [this](const QVariantList& a) {
        const QString title = a.value(1).toString();
        openViewer(QString(), title.isEmpty() ? QStringLiteral("Visualizzazione") : title, a.value(0).toString());
        return QVariant();
    });
    app.registerMember(QStringLiteral("BackupDB"), [this](const QVariantList&) {
        return QVariant(AskBackup(session_->app(), maintenanceEnvironment()));
    });
}

}  // namespace velmarp
