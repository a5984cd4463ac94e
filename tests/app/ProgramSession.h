#pragma once
// A whole program on a temporary folder, its databases SQLite files or on
// the test server: the real session, main window, dispatcher and wiring of
// the subsystems (the program host, the company's objects, the extension
// hooks), logged on to the demonstration company.
// Boxes are recorded and answered from a queue, then as a user pressing Esc
// would; modal dialogs close as soon as they show.

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <gtest/gtest.h>
#include <deque>
#include <memory>

#include "SubsystemWiring.h"
#include "core/Clock.h"
#include "core/LocalDateTime.h"
#include "core/Prompt.h"
#include "db/PostgresConnection.h"
#include "mainwindow/frmMain.h"
#include "support/DbTestSupport.h"
#include "support/EscapingPrompter.h"
#include "support/ScriptedShellHost.h"

namespace velmarp::test {

// Closes each modal dialog as soon as it runs, as Esc would; with
// `popupsToo`, each popup menu as well; never `kept`, the modal window worked in.
class ModalCloser {
public:
    explicit ModalCloser(bool popupsToo = false, const QWidget* kept = nullptr) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [popupsToo, kept] {
            if (QWidget* popup = popupsToo ? QApplication::activePopupWidget() : nullptr) popup->close();
            else if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != kept) modal->close();
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

class ProgramSession : public ::testing::TestWithParam<db::Engine> {
protected:
    void SetUp() override {
        SetClock(&clock_);
        if (GetParam() == db::Engine::PostgreSQL) {
            const db::ConnectionSettings server = PostgresTestServer();
            baseDb_ = QStringLiteral("prg%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter_);
            IniWrite("Percorsi", "Archivio_BASE",
                     QStringLiteral("postgresql://%1@/%2?host=%3&port=%4").arg(server.user, baseDb_, server.host).arg(server.port),
                     iniFile());
        }
        session_ = std::make_unique<Session>(dir_.environment(), host_);
        host_.attach(*session_);
        ASSERT_TRUE(session_->Main());
        wiring_ = std::make_unique<ProgramWiring>(*session_, host_);
        session_->app().setStatusSink(&host_);
    }
    void TearDown() override {
        wiring_.reset();
        session_.reset();
        if (GetParam() == db::Engine::PostgreSQL)
            for (const QString& name : {baseDb_, baseDb_ + "_demo", baseDb_ + "_demo_p"})
                db::DropPostgresDatabase(PostgresTestServer(), name);
        SetClock(nullptr);
    }

    // Logs on and opens the company.
    void login(const QString& user = QStringLiteral("Administrator"), const QString& company = QStringLiteral("DEMO")) {
        host_.logins = {{user, company}};
        ASSERT_TRUE(session_->OpenArchives());
    }
    void loginToProfessionalDemo() { login(QStringLiteral("Administrator"), QStringLiteral("DEMO_P")); }
    // The test component that calls the application's members when asked
    // ("Call"), in the demonstration company's list: installed before the log-on.
    void installAnswerComponent() {
        ASSERT_TRUE(QFile::copy(VELMARP_TEST_ANSWER_PLUGIN, pluginFolder() + "/risposta.so"));
        const QString list = programFile("estensioni.ini");
        IniWrite("Estensioni", "DEMO", "estensioni.ini", iniFile());
        IniWrite("ActiveX", "001", "Prova.Risposta", list);
        IniWrite("Prova.Risposta", "Path", "risposta.so", list);
    }
    // A member of the application called by that component; its answer.
    QVariant componentCalls(const QString& member, const QVariantList& arguments) {
        QVariant reply;
        host_.extensions().RunExtensionHook(QVariantList{"Call", member, arguments}, &reply);
        return reply;
    }
    cApplication& app() { return session_->app(); }
    // The open data window of type Form, once pending events have run; null when there is none.
    template <typename Form>
    Form* child() {
        QApplication::processEvents();
        for (QMdiSubWindow* w : window_.mdiArea()->subWindowList())
            if (auto* form = qobject_cast<Form*>(w->widget())) return form;
        return nullptr;
    }
    Dispatcher& dispatcher() { return host_.dispatcher(); }
    QString pluginFolder() const { return dir_.filePath("program/plugins"); }
    QString iniFile() const { return dir_.filePath("program/VELMARP.INI"); }
    QString programFile(const QString& name) const { return dir_.filePath("program/" + name); }

    FixedClock clock_{LocalDateTime(QDate(2026, 5, 4), QTime(8, 0))};
    SessionFolders dir_;
    EscapingPrompter prompter_;
    frmMain window_;
    ScriptedShellHost host_{window_};
    std::unique_ptr<Session> session_;
    std::unique_ptr<ProgramWiring> wiring_;
    QString baseDb_;  // the base database on the server
    static inline int counter_ = 0;
};

}  // namespace velmarp::test
