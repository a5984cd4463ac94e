// The commands the shell carries out itself: windows, clipboard, log-off and
// quit, the address-book search, company archives, help, extension commands
// and the documents submenu.
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include "app/ShellHost.h"
#include "core/Prompt.h"
#include "files/IniAccess.h"
#include "mainwindow/MenuBuilder.h"
#include "mainwindow/frmMain.h"
#include "session/AboutView.h"
#include "session/Session.h"

namespace velmarp {

namespace {

QString activeText(QWidget* w) {
    // qobject_cast yields null both for a null widget and for one of another class, so with no
    // focus the tests fall through to the empty string.
    if (auto* line = qobject_cast<QLineEdit*>(w)) return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return plain->toPlainText();
    // toPlainText drops the formatting of a rich text control, so what reaches the clipboard from
    // here is bare characters.
    if (auto* rich = qobject_cast<QTextEdit*>(w)) return rich->toPlainText();
    return {};
}

// Counterpart of activeText, with the same three control types. The control's whole content is
// replaced, and any other widget is left as it is.
void setActiveText(QWidget* w, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(w)) line->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(w)) rich->setPlainText(text);
}

// Must name the same classes as activeText and setActiveText: a type added to one needs adding to
// all three. A null widget gives false, which lets the clipboard commands pass the focus widget in
// unchecked.
bool isTextControl(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

}  // namespace

// Called once the session is bound, because the handlers use session_ without testing it. Each
// handler returns true even when it finds nothing to do, as with copy when no text control has the
// focus.
void ShellHost::registerShellCommands() {
    Dispatcher& d = dispatcher_;
    d.registerCommand(QStringLiteral("window"), QStringLiteral("*"), [this](const Command& c) {
        // The group is registered with a star, so one handler serves every window entry and the
        // number in the key tells which form to activate.
        window_.activateForm(c.key.number(1));
        // Lets the pending events of the activation run before the command returns.
        QApplication::processEvents();
        return true;
    });

    // Log-off, change of company and quit close the menus they were chosen from: they run after the click.
    auto restartLater = [this](const Command&) {
        QTimer::singleShot(0, this, &ShellHost::restart);
        return true;
    };
    // Both keys share one handler: log-off and change of company go through the same restart of
    // the session.
    d.registerCommand(QStringLiteral("app"), QStringLiteral("logoff"), restartLater);
    d.registerCommand(QStringLiteral("tools"), QStringLiteral("cambia_azienda"), restartLater);
    d.registerCommand(QStringLiteral("app"), QStringLiteral("quit"), [this](const Command&) {
        // Closing the main window, rather than ending the application here, sends a close event
        // through ShellHost's event filter, where the session can still refuse to quit.
        QTimer::singleShot(0, &window_, &QWidget::close);
        return true;
    });
    d.registerCommand(QStringLiteral("app"), QStringLiteral("search"), [this](const Command& c) {
        searchContacts(c.key.argument());
        return true;
    });

    d.registerCommand(QStringLiteral("pop"), QStringLiteral("cut"), [](const Command&) {
        QWidget* w = QApplication::focusWidget();
        if (isTextControl(w)) {
            // The text is copied before the control is emptied; in the other order the clipboard
            // would receive an empty string.
            QApplication::clipboard()->setText(activeText(w));
            setActiveText(w, QString());
        }
        return true;
    });
    d.registerCommand(QStringLiteral("pop"), QStringLiteral("copy"), [](const Command&) {
        QWidget* w = QApplication::focusWidget();
        if (isTextControl(w)) QApplication::clipboard()->setText(activeText(w));
        return true;
    });
    d.registerCommand(QStringLiteral("pop"), QStringLiteral("paste"), [](const Command&) {
        QWidget* w = QApplication::focusWidget();
        if (isTextControl(w)) setActiveText(w, QApplication::clipboard()->text());
        return true;
    });

    d.registerCommand(QStringLiteral("tools"), QStringLiteral("config_archivi"), [this](const Command&) {
        session_->LocateBaseArchive(1);
        return true;
    });
    d.registerCommand(QStringLiteral("help"), QStringLiteral("about"), [this](const Command&) {
        ShowAboutView(CurrentAboutFacts(session_->app(), QCoreApplication::applicationFilePath(),
                                        session_->environment().version),
                      &window_);
        return true;
    });
    d.registerCommand(QStringLiteral("help"), QStringLiteral("velmarupdate"), [this](const Command&) {
        // Only a web page is opened: a setting never starts a program.
        const QUrl page(IniRead(QStringLiteral("Percorsi"), QStringLiteral("PaginaAggiornamenti"),
                                session_->session().IniFile).trimmed());
        // Only web schemes pass. A value typed without one, such as a bare host name, parses as a
        // relative address with an empty scheme and ends in the message below. QUrl stores the
        // scheme in lower case, so a setting written in capitals is accepted too.
        if (!page.isValid() || (page.scheme() != QLatin1String("https") && page.scheme() != QLatin1String("http"))) {
            ShowMessage(QStringLiteral("L'indirizzo della pagina degli aggiornamenti non è impostato."),
                        QStringLiteral("Aggiornamenti via Internet"), PromptIcon::Warning);
            return true;
        }
        QDesktopServices::openUrl(page);
        return true;
    });
    d.registerCommand(QStringLiteral("activex"), QStringLiteral("*"), [this](const Command& c) {
        // The star sends every key of this group here, and the key's own text is what tells the
        // extensions which hook to run.
        extensions_->RunExtensionHook(QVariant(c.key.view()));
        return true;
    });
    d.registerCommand(QStringLiteral("sys"), QStringLiteral("loadmnudocs"), [this](const Command&) {
        // The submenu is read from the company database; with no company open the command leaves
        // the menu unchanged.
        if (session_->app().cnn) LoadMnuDocs(window_.commandBar(), *session_->app().cnn, window_.images());
        return true;
    });
}

}  // namespace velmarp
