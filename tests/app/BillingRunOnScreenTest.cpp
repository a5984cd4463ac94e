// On a real X display (the test command runs the "OnScreen" cases under
// Xvfb, elsewhere they are skipped): a long billing run started from
// "vendite\docauto" keeps its progress window painting on the screen, the
// dispatcher refuses a menu command while it works, and the window, disabled,
// takes no second "&Conferma"; a run that ends brings its result list, open
// already, in front. The run is long because the test bills many
// services, and the test looks at it from inside its own progress updates.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "ProgramSession.h"
#include "billrun/frmDocmng.h"
#include "billrun/frmLog.h"
#include "core/RunningOperation.h"
#include "dialogs/ModalRunner.h"
#include "dialogs/frmMessage.h"
#include "lists/frmList2.h"
#include "support/EventWait.h"
#include "support/FieldLeaving.h"

namespace velmarp::test {
namespace {

const QString kRefused = QStringLiteral(
    "Operazione in corso (Generazione automatica documenti): attendere che termini prima di eseguire altri comandi.");

class BillingRunOnScreen : public ProgramSession {
protected:
    // The window as the X server shows it.
    static QImage onScreen(QWidget* window) {
        const QRect area = window->geometry();
        return window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    }
    // Drawn: the window's background in its corner and more than one colour.
    static bool painted(const QImage& image) {
        if (image.isNull() || image.width() < 10 || image.height() < 10) return false;
        const QRgb corner = image.pixel(4, 4);
        if (corner != QApplication::palette().color(QPalette::Window).rgb()) return false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != corner) return true;
        return false;
    }
    services::frmDocmng* form() {
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* f = qobject_cast<services::frmDocmng*>(sub->widget())) return f;
        return nullptr;
    }
    CommandTool* menuTool(const QString& key) {
        CommandBar& bar = window_.commandBar();
        for (int b = 0; b < bar.bandCount(); ++b)
            if (CommandTool* tool = bar.bandAt(b).tool(key)) return tool;
        return nullptr;
    }
    int count(const QString& sql) { return int(app().cnn->query(sql).value(0).toInt()); }
    // The window on the screen, the demonstration's open services copied
    // `copies` times, with its services procedure chosen.
    services::frmDocmng* openOnScreen(int copies) {
        loginToProfessionalDemo();
        window_.show();
        window_.activateWindow();
        WaitUntil([&] { return QApplication::activeWindow() == &window_; });
        if (copies > 0) copyOpenServices(copies);
        if (!dispatcher().RunCommand(QStringLiteral("vendite\\docauto"))) return nullptr;
        services::frmDocmng* f = form();
        if (!f) return nullptr;
        f->selectProcedure(
            app().cnn->query("SELECT Cod FROM Tabelle WHERE Cat = 'DX' AND flg1 = ? ORDER BY Cod", {Value(true)})
                .text("Cod")
                .toInt());
        return f;
    }
    // Copies every open, unsuspended service of the demonstration `times` times.
    void copyOpenServices(int times) {
        db::Connection& c = *app().cnn;
        const long long last = c.query(QStringLiteral("SELECT MAX(ID) FROM Servizi")).value(0).toInt();
        db::Transaction t = c.transaction();
        for (int i = 0; i < times; ++i)
            c.execute(QStringLiteral("INSERT INTO Servizi (Tipo, Codice, Data, CodArt, Des, UM, Qta, Prz, CodIVA, Aliquota, "
                                     "Sospeso, Stato, TipoZaru) SELECT Tipo, Codice, Data, CodArt, Des, UM, Qta, Prz, "
                                     "CodIVA, Aliquota, Sospeso, Stato, TipoZaru FROM Servizi WHERE ID <= ? AND "
                                     "COALESCE(Stato, 0) < 10 AND Sospeso = ? ORDER BY ID"),
                      {Value(last), Value(false)});
        t.commit();
    }
};

// What the test saw from inside the run's progress updates.
struct DuringTheRun {
    bool looked = false;
    bool formEnabled = true;
    std::optional<QString> running;
    bool cancellable = true;
    QImage first, later;
    int firstValue = -1, laterValue = -1;
    QStringList menuAnswer;      // shown after the menu command
    QStringList confirmAnswer;   // shown after the second "&Conferma"
};

TEST_P(BillingRunOnScreen, ALongRunPaintsRefusesMenuCommandsAndTakesNoSecondConfirmOnScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    services::frmDocmng* f = openOnScreen(40);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->billsServices());
    f->selectAll();
    const std::vector<long long> ticked = f->tickedIds();
    ASSERT_GT(ticked.size(), 200u);
    f->field(6)->setText(QStringLiteral("15/03/2026"));
    CommandTool* clients = menuTool(QStringLiteral("archivi\\clienti"));
    ASSERT_NE(clients, nullptr);
    const int lastDocument = count(QStringLiteral("SELECT MAX(ID) FROM MovMagTestata"));
    const int billedBefore = count(QStringLiteral("SELECT COUNT(*) FROM Servizi WHERE Stato = 10"));

    DuringTheRun seen;
    bool busy = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        frmMessage* progress = MessageWindow();
        if (!progress || !progress->isVisible() || busy) return;
        busy = true;
        if (!seen.looked) {
            seen.looked = true;
            seen.formEnabled = f->isEnabled();
            seen.running = RunningOperation::current();
            seen.cancellable = progress->cancelEnabled();
            WaitUntil([&] {
                return progress->windowHandle() && progress->windowHandle()->isExposed() &&
                       painted(onScreen(progress));
            });
            seen.first = onScreen(progress);
            seen.firstValue = progress->progressBar()->value();

            qsizetype before = prompter_.shown.size();
            window_.commandBar().clickTool(*clients);
            WaitUntil([&] { return prompter_.shown.size() > before; });
            seen.menuAnswer = prompter_.since(before);

            // A second "&Conferma": clicked, pressed with the mouse, and its signal given by hand.
            before = prompter_.shown.size();
            QPushButton* confirm = f->button(0);
            confirm->click();
            const QPointF centre = QRectF(confirm->rect()).center();
            QMouseEvent press(QEvent::MouseButtonPress, centre, confirm->mapToGlobal(centre), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, centre, confirm->mapToGlobal(centre), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(confirm, &press);
            QApplication::sendEvent(confirm, &release);
            emit confirm->clicked();
            QApplication::processEvents();
            seen.confirmAnswer = prompter_.since(before);
        } else if (seen.later.isNull() && progress->progressBar()->value() >= 50 && progress->progressBar()->value() < 90) {
            // Half-way through the services, well before the window closes.
            seen.laterValue = progress->progressBar()->value();
            WaitUntil([&] { return onScreen(progress) != seen.first; });
            seen.later = onScreen(progress);
        }
        busy = false;
    });
    watch.start();
    const qsizetype before = prompter_.shown.size();
    f->button(0)->click();
    watch.stop();
    QApplication::processEvents();

    ASSERT_TRUE(seen.looked) << "the run showed no progress window";
    EXPECT_FALSE(seen.formEnabled);
    EXPECT_EQ(seen.running, std::optional<QString>(QStringLiteral("Generazione automatica documenti")));
    EXPECT_FALSE(seen.cancellable);
    EXPECT_TRUE(painted(seen.first)) << "the progress window was not drawn on the screen";
    EXPECT_LT(seen.firstValue, 50);
    EXPECT_GE(seen.laterValue, 50);
    EXPECT_TRUE(painted(seen.later));
    EXPECT_NE(seen.later, seen.first) << "the progress window did not keep painting as the run went on";
    EXPECT_EQ(seen.menuAnswer, QStringList{kRefused});
    EXPECT_EQ(seen.confirmAnswer, QStringList());
    EXPECT_EQ(prompter_.since(before), QStringList{kRefused});

    // One run only: one document per client, every ticked service billed once.
    const int clientsBilled = count(QStringLiteral("SELECT COUNT(DISTINCT Codice) FROM Servizi WHERE Stato = 10 AND "
                                                   "RifNumero IN (SELECT Numero FROM MovMagTestata WHERE ID > %1)")
                                        .arg(lastDocument));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata WHERE ID > %1").arg(lastDocument)), clientsBilled);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Servizi WHERE Stato = 10")) - billedBefore, int(ticked.size()));
    services::frmLog* list = services::frmLog::Loaded();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->grid()->dataRowCount(), clientsBilled);
    EXPECT_EQ(MessageWindow(), nullptr);
    EXPECT_TRUE(f->isEnabled());

    // Once the run is over the same menu command opens its window.
    const qsizetype after = prompter_.shown.size();
    const qsizetype windows = window_.mdiArea()->subWindowList().size();
    window_.commandBar().clickTool(*clients);
    QApplication::processEvents();
    EXPECT_EQ(prompter_.since(after), QStringList());
    EXPECT_EQ(window_.mdiArea()->subWindowList().size(), windows + 1);
    EXPECT_FALSE(RunningOperation::current());
}

// On the screen: a field selects its text as it gets the focus, Enter moves
// on as Tab, and a client chosen from the list key's list is written, then
// the focus moves on to the next field.
TEST_P(BillingRunOnScreen, FieldsSelectOnFocusEnterMovesOnAndAListChoiceTabsOnScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    services::frmDocmng* f = openOnScreen(0);
    ASSERT_NE(f, nullptr);
    const auto typeKey = [](QWidget* to, int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &press);
    };

    f->field(0)->setText(QStringLiteral("01/01/2020"));
    f->field(0)->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == f->field(0); }));
    EXPECT_EQ(f->field(0)->selectedText(), QStringLiteral("01/01/2020"));
    typeKey(f->field(0), Qt::Key_Return);
    EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == f->field(1); }));

    ScopedModalRunner chooser([](QDialog& d) {
        auto* list = dynamic_cast<frmList2*>(&d);
        if (!list) return 0;
        for (int r = 0; r < list->grid()->dataRowCount(); ++r)
            if (list->grid()->cellText(r, 0) == QLatin1String("000001")) list->grid()->setCurrentCell(r, 0);
        list->accept();
        return list->OKSelected ? 1 : 0;
    });
    f->field(4)->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == f->field(4); }));
    typeKey(f->field(4), Qt::Key_F8);
    EXPECT_EQ(f->field(4)->text(), QStringLiteral("000001"));
    EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == f->field(5); }));
}

// On the screen: the run result list, open already from an earlier run and
// now behind the billing window, comes in front of it when a run ends.
TEST_P(BillingRunOnScreen, TheResultListOpenAlreadyComesInFrontOfTheRunOnScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    services::frmDocmng* f = openOnScreen(0);
    ASSERT_NE(f, nullptr);
    // The first run bills client 000001 alone and opens the list.
    for (int field : {4, 5}) {
        f->field(field)->setText(QStringLiteral("000001"));
        LeaveField(f->field(field));
    }
    f->selectAll();
    f->field(6)->setText(QStringLiteral("15/03/2026"));
    f->button(0)->click();
    QApplication::processEvents();
    services::frmLog* list = services::frmLog::Loaded();
    ASSERT_NE(list, nullptr);
    auto* listFrame = qobject_cast<QMdiSubWindow*>(list->parentWidget());
    ASSERT_NE(listFrame, nullptr);
    QMdiArea& area = *window_.mdiArea();
    const auto onTop = [&] { return ShownInFront(*listFrame); };
    ASSERT_TRUE(WaitUntil(onTop));

    // The billing window clicked comes in front; the second run bills the other clients.
    auto* runFrame = qobject_cast<QMdiSubWindow*>(f->parentWidget());
    ASSERT_NE(runFrame, nullptr);
    area.setActiveSubWindow(runFrame);
    ASSERT_TRUE(WaitUntil([&] { return !onTop(); }));
    for (int field : {4, 5}) {
        f->field(field)->clear();
        LeaveField(f->field(field));
    }
    f->selectAll();
    ASSERT_FALSE(f->tickedIds().empty());
    f->button(0)->click();
    QApplication::processEvents();
    EXPECT_EQ(services::frmLog::Loaded(), list);
    EXPECT_TRUE(WaitUntil([&] { return area.activeSubWindow() == listFrame; }));
    EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).last(), listFrame);
    EXPECT_TRUE(WaitUntil(onTop)) << "the list is not in front on the display";
    EXPECT_TRUE(area.viewport()->rect().contains(listFrame->geometry()));
}

INSTANTIATE_TEST_SUITE_P(SQLite, BillingRunOnScreen, ::testing::Values(db::Engine::SQLite), EngineTestName);

}  // namespace
}  // namespace velmarp::test
