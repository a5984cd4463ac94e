#include "app/ShellHost.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>

#include "companies/FrmAziendaImp.h"
#include "mainwindow/frmMain.h"
#include "session/FrmPath.h"
#include "session/LoginForm.h"
#include "session/Session.h"
#include "session/frmLogin.h"

namespace velmarp {

ShellHost::ShellHost(frmMain& window) : window_(window) {
    for (QLabel*& panel : panels_) {
        panel = new QLabel;
        window_.statusBar()->addWidget(panel, 1);
    }
    window_.installEventFilter(this);
    QMenu* file = window_.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("Cambia &azienda"), this, &ShellHost::restart);
    file->addAction(QStringLiteral("&Disconnetti"), this, &ShellHost::restart);
    file->addSeparator();
    file->addAction(QStringLiteral("&Esci"), &window_, &QWidget::close);
}

void ShellHost::attach(Session& session) { session_ = &session; }

bool ShellHost::runLogin(LoginForm& form, bool& maintenance) {
    frmLogin login(form, window_.isVisible() ? &window_ : nullptr);
    const bool ok = login.exec() == QDialog::Accepted;
    maintenance = login.maintenanceMode();
    return ok;
}

bool ShellHost::runArchivesDialog(int mode, QString& baseLocation) {
    FrmPath dialog(mode, baseLocation, window_.isVisible() ? &window_ : nullptr);
    if (dialog.exec() != QDialog::Accepted) return false;
    baseLocation = dialog.path();
    return true;
}

bool ShellHost::runFirstCompany() {
    if (!session_) return false;
    return RunCompanyWizard(session_->app(), session_->environment().folders.dataFolder(),
                            window_.isVisible() ? &window_ : nullptr);
}

bool ShellHost::closeChildWindows() {
    QMdiArea* mdi = window_.mdiArea();
    while (QMdiSubWindow* child = mdi->activeSubWindow() ? mdi->activeSubWindow()
                                                          : (mdi->subWindowList().isEmpty() ? nullptr
                                                                                            : mdi->subWindowList().first())) {
        mdi->setActiveSubWindow(child);
        if (!child->close()) return false;
        QApplication::processEvents();
        if (mdi->subWindowList().contains(child) && child->isVisible()) return false;
    }
    return true;
}

void ShellHost::setStatusPanel(int panel, const QString& text) {
    if (panel >= 1 && panel <= 3) panels_[panel - 1]->setText(text);
}

void ShellHost::setCaption(const QString& caption) { window_.setWindowTitle(caption); }

void ShellHost::setHint(const QString& text) { window_.statusBar()->showMessage(text, 3000); }

void ShellHost::restart() {
    if (session_ && !session_->RestartSession()) QApplication::exit(0);
}

bool ShellHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Close && session_) {
        if (!session_->AppQuit(true)) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace velmarp
