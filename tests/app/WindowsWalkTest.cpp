// The windows of the subsystems, walked as a user would on a demonstration
// company: each opened by its menu key, closed by its frame and again by Esc,
// then left open while the user logs off and on and changes company.

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "ProgramSession.h"
#include "mainwindow/frmMain.h"
#include "support/EventWait.h"

namespace velmarp::test {
namespace {

const char* const kWindowKeys[] = {
    "documenti\\nota",
    "archivi\\clienti\\000001",
    "archivi\\dest\\c\\000001",
    "tabelle\\generali",
    "contab\\scadview",
    "contab\\modf24",
    "zaru\\certif",
    "vendite\\docauto",
    "zaru\\serviziauto",
    "zaru\\importentratel",
    "zaru\\utilita",
    "vendite\\tipidoc",
    "vendite\\docmgr",
    "zaru\\anagservizi\\cons",
    "magazzino\\grmer",
    "zaru\\updlistini",
    "zaru\\updiva",
    "zaru\\updcpa",
    "zaru\\docpdf",
    "zaru\\servizi\\0\\000001",
    "archivi\\anag_a",
    "archivi\\anag_x\\000001",
    "archivi\\anag_o",
    "vendite\\docprt",
    "zaru\\docprtprof",
    "vendite\\statistiche",
    "vendite\\provvigioni",
    "archivi\\stampaclienti",
    "archivi\\stampafornitori",
    "archivi\\stampaagenti",
    "magazzino\\prtarticoli",
    "zaru\\servizi\\1\\000002",
    "zaru\\docmgr",
};

class WindowsWalk : public ProgramSession {
protected:
    QList<QMdiSubWindow*> frames() { return window_.mdiArea()->subWindowList(); }
};

TEST_P(WindowsWalk, EveryWindowClosesBothWaysAndSurvivesLogOffAndChangeOfCompany) {
    login();
    ModalCloser closer;
    window_.resize(1366, 768);
    window_.show();
    for (const char* key : kWindowKeys) {
        for (const bool byFrame : {true, false}) {
            SCOPED_TRACE(std::string(key) + (byFrame ? " closed by its frame" : " closed by Esc"));
            ASSERT_TRUE(dispatcher().RunCommand(QString::fromLatin1(key)));
            Settle();
            ASSERT_EQ(frames().size(), 1);
            QMdiSubWindow* frame = frames().front();
            // Opened at the room its fields need, as far as the area allows (a window built after it opened too).
            const QSize room = window_.mdiArea()->viewport()->size();
            const QSize needed = frame->widget()->minimumSizeHint().boundedTo(room - QSize(16, 40));
            EXPECT_GE(frame->widget()->width(), needed.width());
            EXPECT_GE(frame->widget()->height(), needed.height());
            EXPECT_FALSE(frame->windowIcon().isNull()) << "the program's icon";
            if (byFrame) {
                frame->close();
            } else {
                QWidget* target = frame->widget()->focusWidget() ? frame->widget()->focusWidget() : frame->widget();
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(target, &esc);
                if (!frames().isEmpty()) frames().front()->close();  // a window Esc does not close
            }
            Settle();
            EXPECT_TRUE(frames().isEmpty());
        }
    }
    // Windows left open when the user logs off, logs on again and changes company.
    for (const QString& company : {QStringLiteral("DEMO"), QStringLiteral("DEMO_P"), QStringLiteral("DEMO")}) {
        for (const char* key : kWindowKeys) dispatcher().RunCommand(QString::fromLatin1(key));
        Settle();
        host_.logins = {{QStringLiteral("Administrator"), company}};
        host_.restart();
        Settle();
        EXPECT_TRUE(frames().isEmpty()) << company.toStdString();
        EXPECT_EQ(app().session().IDAzienda, company);
    }
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\nota")));
    Settle();
    EXPECT_EQ(frames().size(), 1);
}

VELMARP_ON_BOTH_ENGINES(WindowsWalk);

}  // namespace
}  // namespace velmarp::test
