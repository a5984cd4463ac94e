/*
 * Ties the main window to the session: commands asked for by the window go to the dispatcher, and
 * the session calls back here for its dialogs and at each change of state. The constructor wires
 * the signals while there is no session yet; attach must follow before menus are built or a
 * company is opened. Opening a company connects the application object to the dispatcher,
 * registers its members, builds the menus and then loads the extensions. Menus and task panel take
 * their levels from the same dispatcher rule. Closing the window passes through the event filter,
 * which asks the session first.
 */
#include "app/ShellHost.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>

#include "KeyRights.h"
#include "companies/FrmAziendaImp.h"
#include "core/Prompt.h"
#include "dialogs/frmVoid.h"
#include "errors/ErrorReporter.h"
#include "extensions/ExtensionList.h"
#include "mainwindow/ContactSearch.h"
#include "mainwindow/MenuBuilder.h"
#include "mainwindow/MenuCatalogue.h"
#include "mainwindow/SearchPane.h"
#include "mainwindow/TaskPanel.h"
#include "mainwindow/frmMain.h"
#include "session/FrmPath.h"
#include "session/LoginForm.h"
#include "session/Session.h"
#include "session/frmLogin.h"
#include "users/SessionRights.h"

namespace velmarp {

// The callbacks capture this and read session_ when they are called, not now. It is null until
// attach, so each of them tests it.
ShellHost::ShellHost(frmMain& window)
    : window_(window),
      dispatcher_([this](const QString& key) { return rightsOf(key); },
                  [this] {
                      if (session_) session_->app().Hint(QString());
                  }),
      extensionApp_(dispatcher_, [this]() -> cApplication* { return session_ ? &session_->app() : nullptr; }),
      extensions_(std::make_unique<Extensions>(QString())) {
    // Puts eventFilter in front of the window's own handling, which is how a close request can be
    // stopped there.
    window_.installEventFilter(this);
    connect(&window_, &frmMain::commandRequested, this, [this](const QString& key) { dispatcher_.RunCommand(key); });
    connect(&window_, &frmMain::menuRebuildRequested, this, &ShellHost::buildMenus);
    // A field of a window taking the focus gives the task panel its hint; lists give their columns' own.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Widgets outside the document area, such as those of the task panel itself, leave the
        // current hint in place.
        if (!session_ || !now || !window_.mdiArea()->isAncestorOf(now)) return;
        // The walk starts at the focused widget and climbs its parents, so an editor opened inside
        // a list cell is recognised as part of the list.
        for (QWidget* w = now; w; w = w->parentWidget())
            if (qobject_cast<QAbstractItemView*>(w)) return;
        session_->app().Hint(now->toolTip());
    });
}

ShellHost::~ShellHost() = default;

// The session is kept by pointer and not owned, so it must outlive its use here. It is set first
// because the registered handlers dereference it when they run.
void ShellHost::attach(Session& session) {
    session_ = &session;
    // Replaces the placeholder made by the constructor, now that the program folder and the
    // application name are known.
    extensions_ = std::make_unique<Extensions>(
        QDir(session.environment().folders.programFolder()).filePath(QStringLiteral("plugins")),
        session.session().AppName);
    registerShellCommands();
    registerMaintenanceCommands();
    registerAdministrationCommands();
    registerWindowCommands();
}

QStringList ShellHost::rightsOf(const QString& key) {
    if (!session_) return {};
    cApplication& app = session_->app();
    // Rights need the base archive open. Before that the list is empty, the same answer as with no
    // session.
    if (!app.cnnb) return {};
    return SessionKeyRights(app, key);
}

bool ShellHost::runLogin(LoginForm& form, bool& maintenance) {
    // A hidden main window is not used as parent, so at start-up the login stands as a window of
    // its own.
    frmLogin login(form, window_.isVisible() ? &window_ : nullptr);
    const bool ok = login.exec() == QDialog::Accepted;
    // Read whatever the outcome: the caller gets the maintenance choice even when the login was
    // cancelled.
    maintenance = login.maintenanceMode();
    return ok;
}

// Asks twice until both entries agree. No value means the user cancelled; an empty string means
// the first box was confirmed empty. The two must stay distinct for the caller.
std::optional<QString> ShellHost::askNewPassword(const QString& user) {
    QWidget* parent = window_.isVisible() ? &window_ : nullptr;
    // Only a mismatch comes round again, and it starts from the first box, so both entries are
    // typed anew.
    for (;;) {
        bool ok = false;
        const QString first = QInputDialog::getText(
            parent, kNewPasswordTitle,
            QStringLiteral("L'utente %1 non ha ancora una password: impostarne una per proseguire.\nNuova password:")
                .arg(user),
            QLineEdit::Password, QString(), &ok);
        if (!ok) return std::nullopt;
        if (first.isEmpty()) return first;  // refused, with its message, by the login
        const QString second = QInputDialog::getText(parent, kNewPasswordTitle, QStringLiteral("Ripetere la nuova password:"),
                                                     QLineEdit::Password, QString(), &ok);
        if (!ok) return std::nullopt;
        if (first == second) return first;
        ShowMessage(QStringLiteral("Le due password non coincidono."), kNewPasswordTitle, PromptIcon::Warning);
    }
}

// The choice is written only on acceptance: after a cancel the caller's location and password are
// as they were.
bool ShellHost::runArchivesDialog(int mode, ArchivesChoice& choice) {
    // The dialog can run before a session is attached; it then gets no application object and an
    // empty data folder.
    FrmPath dialog(mode, choice.location, session_ ? &session_->app() : nullptr,
                   session_ ? session_->environment().folders.dataFolder() : QString(),
                   window_.isVisible() ? &window_ : nullptr);
    if (dialog.exec() != QDialog::Accepted) return false;
    choice.location = dialog.path();
    choice.serverPassword = dialog.newServerPassword();
    return true;
}

bool ShellHost::runFirstCompany() {
    if (!session_) return false;
    return RunCompanyWizard(session_->app(), session_->environment().folders.dataFolder(),
                            window_.isVisible() ? &window_ : nullptr);
}

// Closes the children one at a time and stops at the first that refuses, so false can mean that
// some are already closed.
bool ShellHost::closeChildWindows() {
    QMdiArea* mdi = window_.mdiArea();
    // The area may have children but no active one; the first in the list is then taken. The loop
    // ends when the list is empty.
    while (QMdiSubWindow* child = mdi->activeSubWindow() ? mdi->activeSubWindow()
                                                          : (mdi->subWindowList().isEmpty() ? nullptr
                                                                                            : mdi->subWindowList().first())) {
        mdi->setActiveSubWindow(child);
        if (!child->close()) return false;
        QApplication::processEvents();
        // The events just run may have deleted the child. The list is searched by pointer value
        // first, and isVisible is called only if the child is still in it.
        if (mdi->subWindowList().contains(child) && child->isVisible()) return false;
    }
    return true;
}

void ShellHost::buildMenus() {
    cApplication& app = session_->app();
    AppSession& s = session_->session();
    std::vector<MenuEntry> rows;
    bool fromCompany = false;
    try {
        // If the read throws, the error is reported and rows stays empty, so the menus are still
        // built, without profile entries.
        rows = ReadProfileMenu(*app.cnnb, app.cnn.get(), s.UserProfile, &fromCompany);
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("InitMenu"));
    }
    s.RightsFromCompany = fromCompany;
    // An entry is offered only when the dispatcher would carry it out: a key
    // held as well to a shorter form of it (the register's pages to the
    // register's own row) is not offered to be refused at the click.
    std::erase_if(rows, [this](const MenuEntry& entry) {
        // Rows without a key have no right to test and are kept.
        if (entry.Chiave.isEmpty()) return false;
        try {
            return !host::LevelMayView(dispatcher_.KeyLevel(entry.Chiave, [this](const QString& k) { return rightsOf(k); }));
        } catch (const std::exception&) {
            return true;  // rights that cannot be read offer nothing
        }
    });
    CommandBar& bar = window_.commandBar();
    InitMenu(bar, rows, window_.images());
    // Without an open company the build ends here: the documents, the memo button, the search box
    // and the task panel are not touched.
    if (!app.cnn) return;
    LoadMnuDocs(bar, *app.cnn, window_.images());
    refreshMemoButton();
    InitContactSearchTool(bar, window_.searchTool());
    buildTaskPanel();
}

void ShellHost::buildTaskPanel() {
    // The profile's levels as the dispatcher reads them (rights that cannot be read: none).
    window_.taskPanel()->CreateTaskPanel(window_.images(), [this](const QString& key) {
        // The exception is turned into a level here, for each key on its own, so one unreadable
        // right does not stop the rest of the panel.
        try {
            return dispatcher_.KeyLevel(key, [this](const QString& k) { return rightsOf(k); });
        } catch (const std::exception&) {
            return QStringLiteral("none");
        }
    });
}

void ShellHost::refreshMemoButton() {
    cApplication& app = session_->app();
    if (!app.cnn) return;
    QString notes;
    try {
        // A failed read or an empty table leaves notes empty, and the button is still set up
        // below.
        db::Recordset ditta = app.cnn->query(QStringLiteral("SELECT Note FROM Ditta"));
        if (!ditta.isEmpty()) notes = ditta.text(QStringLiteral("Note"));
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Memo azienda"));
    }
    InitMemoButton(window_.commandBar(), notes, window_.images());
}

// The application object carries keys out through the dispatcher and answers
// levels by its rule.
void ShellHost::connectDispatcher(cApplication& app) {
    app.setCommandRunner([this](const QString& key) { return dispatcher_.RunCommand(key); });
    app.setLevelRule([this](const QString& key, const Dispatcher::RightsReader& rights) {
        return dispatcher_.KeyLevel(key, rights);
    });
}

// The members are registered before the extensions load, so a component can call them while it
// starts. The menus come before the extensions as well, and a failure in loading is reported
// without undoing the opening.
void ShellHost::companyOpened() {
    cApplication& app = session_->app();
    connectDispatcher(app);
    // The callback looks extensions_ up at each call. It runs after every reload of the accounting
    // context, for example when the financial year changes.
    app.setContextReloaded([this] { extensions_->ReinitExtensions(&extensionApp_); });
    registerWindowMembers();
    registerExtensionMembers();
    const AppSession& s = session_->session();
    buildMenus();
    try {
        extensions_->LoadExtensions(
            ReadExtensionList(s.IniFile, s.IDAzienda, session_->environment().folders.programFolder()),
            &extensionApp_, [&app](const QString& text) { app.AppMsg(text); });
    } catch (const std::exception& e) {
        MngError(e, QStringLiteral("Inizializzazione componenti esterni"));
    }
}

// Maintenance gets a fixed menu in place of the profile's. The dispatcher is still connected, so
// levels and commands follow the same rule.
void ShellHost::maintenanceOpened() {
    connectDispatcher(session_->app());
    InitMaintenanceMenu(window_.commandBar(), window_.images());
    window_.taskPanel()->hide();
}

void ShellHost::sessionClosed() {
    if (session_ && session_->session().Quitting) {
        // Extensions are unloaded only when the program is ending; a log-off or change of company
        // releases them instead. The frame list holds guarded pointers, so clearing it deletes no
        // window.
        extensions_->UnloadExtensions();
        guestFrames_.clear();
    } else {
        extensions_->ReleaseExtensions();
    }
    window_.searchPane()->hide();
}

void ShellHost::searchContacts(const QString& text) {
    if (text.isEmpty() || !session_ || !session_->app().cnn) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        window_.searchPane()->showHits(SearchContacts(*session_->app().cnn, text));
    } catch (...) {
        // Qt stacks override cursors, so each set needs exactly one restore. Without this one a
        // failed search would leave the wait cursor on; the error then goes on to the caller.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void ShellHost::setStatusPanel(int panel, const QString& text) {
    // Panels are numbered from 1; a number outside 1 to 3 is ignored.
    if (panel >= 1 && panel <= 3) window_.statusPanel(panel)->setText(text);
}

void ShellHost::setCaption(const QString& caption) { window_.setWindowTitle(caption); }

void ShellHost::setHint(const QString& text) { window_.taskPanel()->setHint(text); }

void ShellHost::restart() {
    // A false answer from the session ends the event loop, and with it the program.
    if (session_ && !session_->RestartSession()) QApplication::exit(0);
}

bool ShellHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::Close && session_) {
        if (!session_->AppQuit(true)) {
            // Ignoring the event tells Qt that the window stays open, and returning true keeps the
            // event from reaching the window. When the session agrees to quit, the event goes on
            // and the window closes normally.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace velmarp
