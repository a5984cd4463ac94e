// The main road of a new user, walked on a real X display of 1366x768 (the
// test command runs it under Xvfb on both engines; elsewhere it is skipped):
// windows opened by their menu keys, fields, cells, tabs, list rows and
// buttons clicked with the mouse and typed with the keyboard, windows closed
// by their close button or Esc, lists answered as the user answers them. Each
// step checks what the window shows and what the database holds, and a
// failure names its step.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <functional>

#include "PrintDialogAnswers.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "billrun/frmDocmng.h"
#include "billrun/frmLog.h"
#include "register/frmServizi.h"
#include "withholding/frmMngF24.h"
#include "session/AppSession.h"
#include "editor/frmDoc.h"
#include "fatturapa/frmDocFTEL.h"
#include "forms/ControlAddress.h"
#include "forms/ControlValue.h"
#include "forms/KeyString.h"
#include "grid/FlexGrid.h"
#include "support/EventWait.h"
#include "support/PdfText.h"
#include "support/ScriptedInputBox.h"
#include "support/ScriptedPopups.h"
#include "support/UserInput.h"

namespace velmarp::test {
namespace {

// Each step drives a window through the helpers of this fixture and then checks both the window
// and the company database. The helpers build on each other: typing a field or clicking a button
// first brings its page forward, waits until the widget shows, and lets pending events run out
// before the next check. Codes and document numbers created in early steps are kept in members or
// locals and used by later ones, so the steps work only in the order written. Prompts, popup menus
// and PDF printing are answered from scripts set just before the click that brings them up.
class MainRoadOnScreen : public ProgramSession {
protected:
    // Reads app() at each call, so a query always goes to the connection the application holds at
    // that moment.
    db::Connection& company() { return *app().cnn; }
    // A window opened from the menus by its key.
    QWidget* openByMenu(const QString& key) {
        // A refused command is recorded but does not stop the helper. It goes on to return
        // whatever window is in front, or null when there is none, so callers test the result with
        // their own assertion.
        EXPECT_TRUE(dispatcher().RunCommand(key)) << key.toStdString();
        Settle();
        QMdiSubWindow* active = window_.mdiArea()->activeSubWindow();
        // The MDI area reports no active window while the main window itself is not active. The
        // last entry of the list, which Qt gives in creation order by default, then stands in for
        // it.
        if (!active && !window_.mdiArea()->subWindowList().isEmpty()) active = window_.mdiArea()->subWindowList().last();
        return active ? active->widget() : nullptr;
    }
    // Gives null when no control answers to the key, because `found` is only set by a successful
    // search.
    static QWidget* field(QWidget* form, const QString& key) {
        QWidget* found = nullptr;
        forms::FindControl(form, key, found);
        return found;
    }
    static QString text(QWidget* form, const QString& key) {
        return forms::DisplayText(forms::ControlValue(field(form, key)));
    }
    // Characters that have a meaning in a key string are wrapped in braces so that they are typed
    // as themselves: "50%" becomes "50{%}" and "(A)" becomes "{(}A{)}". Without it a folder path
    // holding "~" or "(" would be sent as keys instead of text.
    static QString escaped(const QString& text) {
        QString out;
        for (QChar c : text) out += QStringLiteral("+^%~(){}[]").contains(c) ? QStringLiteral("{%1}").arg(c) : QString(c);
        return out;
    }
    // Counts a focused child as well, since a composite control such as a grid hands the keyboard
    // to a widget inside it. With no focus at all the answer is false.
    static bool hasFocus(QWidget* at) {
        return QApplication::focusWidget() == at || at->isAncestorOf(QApplication::focusWidget());
    }
    // A click into the field, its text selected with the keys and typed over, then Tab.
    void type(QWidget* form, const QString& key, const QString& value) {
        QWidget* at = field(form, key);
        ASSERT_NE(at, nullptr) << key.toStdString();
        // A fatal assertion only leaves the function it stands in, so the failure of clickInto has
        // to be passed on here. Otherwise the keys would go to whichever widget still holds the
        // keyboard.
        ASSERT_NO_FATAL_FAILURE(clickInto(at)) << key.toStdString();
        // Home followed by Shift+End selects the old text, so the first character typed replaces
        // it. The closing Tab leaves the field, which lets the form react to the new value before
        // the next step reads it.
        forms::SendKeyString(QStringLiteral("{HOME}+{END}") + escaped(value) + QStringLiteral("{TAB}"));
        Settle();
    }
    // The page holding `at` brought forward as the user finds it: a click on
    // each tab and side-list item of its window in turn until the widget shows.
    void showPageOf(QWidget* at) {
        // A widget already on the front page ends the search here, so no tab is clicked and the
        // page in view stays as it was. The short wait covers a window that is still being shown.
        if (WaitUntil([at] { return at->isVisible(); }, 200)) return;
        QWidget* owner = at;
        // Climbs to the form itself and stops just below its MDI frame, or at a top-level window.
        // The tabs searched are therefore those of this form and not those of other open windows.
        while (owner->parentWidget() && !owner->isWindow() && !qobject_cast<QMdiSubWindow*>(owner->parentWidget()))
            owner = owner->parentWidget();
        // Visibility is tested before each click, so the walk stops at the right page: with the
        // widget on the second of three tabs, tabs 0 and 1 are clicked and tab 2 is not. Bars that
        // are themselves hidden are skipped.
        for (QTabBar* tabs : owner->findChildren<QTabBar*>())
            for (int i = 0; i < tabs->count() && tabs->isVisible() && !at->isVisible(); ++i) {
                ClickAt(tabs, tabs->tabRect(i).center());
                Settle();
            }
        // Side lists come after the tab bars and follow the same rule. If nothing brings the
        // widget up, no error is raised here; the callers find out through their own wait for
        // visibility.
        for (QListWidget* side : owner->findChildren<QListWidget*>())
            for (int i = 0; i < side->count() && side->isVisible() && !at->isVisible(); ++i) {
                ClickCell(side, side->model()->index(i, 0));
                Settle();
            }
    }
    // A click that gives the widget the keyboard.
    void clickInto(QWidget* at) {
        showPageOf(at);
        ASSERT_TRUE(WaitUntil([at] { return at->isVisible(); })) << at->objectName().toStdString();
        ClickAt(at);
        // The focus change may arrive some time after the click, so it is waited for. Keys sent
        // earlier could land in the field that had the keyboard before.
        ASSERT_TRUE(WaitUntil([at] { return hasFocus(at); })) << at->objectName().toStdString();
    }
    // The address of a client, as the e-invoice needs it.
    void typeAddress(QWidget* form, const QString& street, const QString& postcode, const QString& town, const QString& province) {
        // The five fields are filled from txt(2) to txt(6), each left with Tab, and the country is
        // fixed to IT. A fatal failure in one of them does not stop the rest, but the caller's
        // ASSERT_NO_FATAL_FAILURE still sees it.
        type(form, QStringLiteral("txt(2)"), street);
        type(form, QStringLiteral("txt(3)"), postcode);
        type(form, QStringLiteral("txt(4)"), town);
        type(form, QStringLiteral("txt(5)"), province);
        type(form, QStringLiteral("txt(6)"), QStringLiteral("IT"));
    }
    // A click of the mouse on the button (on a tick box, on its box).
    void click(QAbstractButton* button) {
        // The lookups by name and by caption give null when nothing matches, so the pointer is
        // checked before anything is read from it.
        ASSERT_NE(button, nullptr);
        showPageOf(button);
        ASSERT_TRUE(WaitUntil([button] { return button->isVisible(); })) << button->text().toStdString();
        // Qt ignores a mouse click on a disabled button, so without this check the step would fail
        // later with no hint of the cause.
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        // A tick box can be much wider than its box and label, and a click on the empty part does
        // nothing. The point is taken as far from the left edge as from the top: for a height of
        // 20 it is (10, 10), which lies on the box.
        const int middle = button->height() / 2;
        ClickAt(button, qobject_cast<QCheckBox*>(button) ? QPoint(middle, middle) : QPoint());
        Settle();
    }
    static QPushButton* button(QWidget* form, const QString& name) { return form->findChild<QPushButton*>(name); }
    static QPushButton* buttonCaptioned(QWidget* form, const QString& caption) {
        // The caption must match in full, with the ampersand of its shortcut, as in "&Genera".
        // Hidden buttons are passed over, so a button with the same caption on another page is not
        // returned.
        for (QPushButton* b : form->findChildren<QPushButton*>())
            if (b->text() == caption && b->isVisible()) return b;
        return nullptr;
    }
    // A click of `mouseButton` on a row of a list; the right button brings its menu.
    void clickRow(QAbstractItemView* view, int row, Qt::MouseButton mouseButton = Qt::LeftButton) {
        // `row` is the zero-based row of the model, without headers, and the click lands in the
        // second column.
        const QModelIndex index = view->model()->index(row, 1);
        if (mouseButton == Qt::RightButton) RightClickCell(view, index);
        else ClickCell(view, index);
        Settle();
    }
    // The window in front titled `title`, as the user sees it; none while it is not shown.
    static QWidget* shownWindow(const QString& title) {
        // Being visible is not enough: the window must also be the active one, because only then
        // do the mouse and keys of the script reach it.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == title && top == QApplication::activeWindow()) return top;
        return nullptr;
    }
    // Plays the user in the window titled `title` once it shows, while `run`
    // runs (a window waiting for its answer holds `run` until it closes).
    void whileShown(const QString& title, const std::function<void(QWidget*)>& act, const std::function<void()>& run) {
        // The timer can fire only while `run` processes events, which a modal window does while it
        // waits for its answer. The lambda takes everything by reference, which holds because the
        // timer is local and ends with this call.
        QTimer poll;
        poll.setInterval(20);
        bool done = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* shown = shownWindow(title);
            if (!shown || done) return;
            // The flag is set and the timer stopped before `act` is called, since `act` runs
            // events of its own while it clicks and types. A further tick there would otherwise
            // start the script a second time on the same window.
            done = true;
            poll.stop();
            act(shown);
        });
        poll.start();
        // If the window holds `run`, `act` has to close it before it ends, or this call does not
        // return.
        run();
        poll.stop();
        // Reports a window that never came up, in which case `act` was not run at all.
        EXPECT_TRUE(done) << "the window " << title.toStdString();
    }
    // The close button of the window's frame, as the user clicks it.
    void closeWindow(QWidget* form) {
        auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget());
        ASSERT_NE(frame, nullptr) << form->windowTitle().toStdString();
        // Closing may delete the form. The guarded pointer then turns null, and the check below
        // accepts either a deleted or a hidden form. The title in its message is read only on
        // failure, when the form still exists.
        const QPointer<QWidget> closing(form);
        ASSERT_TRUE(ClickCloseButton(frame));
        Settle();
        EXPECT_TRUE(!closing || !closing->isVisible()) << "closed by its close button: " << form->windowTitle().toStdString();
    }
    // Lists the document editors among the open MDI windows and leaves out the other kinds, so a
    // step can tell how many documents are open.
    QList<documents::frmDoc*> editors() {
        QList<documents::frmDoc*> out;
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* doc = qobject_cast<documents::frmDoc*>(sub->widget())) out << doc;
        return out;
    }
    // "Genera XML..." of the editor: the file written into a folder of its own, valid against the schema.
    QByteArray exportShown(documents::frmDoc* doc, const QString& folderName) {
        click(doc->button(20));
        auto* dialog = window_.findChild<documents::frmDocFTEL*>();
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return {};
        auto* folderField = dialog->findChild<QLineEdit*>(QStringLiteral("txtFolder"));
        EXPECT_NE(folderField, nullptr);
        if (!folderField) return {};
        // The folder proposed must be either a full path or the placeholder text; a relative path
        // would be an error.
        EXPECT_TRUE(QDir::isAbsolutePath(folderField->text()) ||
                    folderField->text() == QStringLiteral("<selezionare una cartella>"));
        // Each export gets its own folder under the temporary directory, so the count of XML files
        // further down sees the result of this export alone.
        const QString folder = out_.filePath(folderName);
        EXPECT_TRUE(QDir().mkpath(folder));
        clickInto(folderField);
        // No Tab is sent here, unlike in type(), and the field is compared at once with the path
        // as it was before escaping.
        forms::SendKeyString(QStringLiteral("{HOME}+{END}") + escaped(folder));
        EXPECT_EQ(folderField->text(), folder);
        auto* openAtEnd = dialog->findChild<QCheckBox*>();
        if (openAtEnd && openAtEnd->isChecked()) click(openAtEnd);
        // Marks how many prompts have been shown so far, so that a failure message quotes only
        // those that came after this point.
        const qsizetype before = prompter_.shown.size();
        prompter_.answers = {PromptAnswer::Ok, PromptAnswer::Ok};
        click(buttonCaptioned(dialog, QStringLiteral("&Genera")));
        // Answers left unused are dropped, so that they cannot reply to a prompt of a later step.
        prompter_.answers.clear();
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files);
        EXPECT_EQ(files.size(), 1) << shownSince(before).toStdString();
        // The dialog is closed before the file count decides the result, so a failed export does
        // not leave it open over the following steps.
        click(buttonCaptioned(dialog, QStringLiteral("&Esci")));
        if (files.size() != 1) return {};
        // The program names a file only once the schema accepted it.
        QFile xml(QDir(folder).filePath(files.first()));
        return xml.open(QIODevice::ReadOnly) ? xml.readAll() : QByteArray();
    }
    // The document print of the editor, its first layout to a PDF file: the file's text.
    QString printShown(documents::frmDoc* doc, const QString& name) {
        // Both helpers are named locals so that they live through the click, which brings up the
        // layout menu and then the print. Without a file the result is empty, and the caller's
        // search for a name in it fails.
        const QString pdf = out_.filePath(name);
        ScriptedPopups popups;
        popups.choose(QStringLiteral("001"));
        const auto runner = AnswerPdf(pdf);
        click(doc->button(4));
        return QFile::exists(pdf) ? PdfText(pdf) : QString();
    }
    // A click on a cell of the editor's rows, then the text typed and Enter.
    void typeCell(documents::frmDoc* doc, int row, const char* column, const QString& value) {
        FlexGrid* g = doc->grid();
        QTableWidget* table = g->innerGrid();
        const int col = g->ColByName(QString::fromLatin1(column));
        ASSERT_GE(col, 0) << column;
        // `row` counts the grid's fixed rows while the inner table does not: with one fixed row,
        // row 1 is table row 0.
        const QModelIndex index = table->model()->index(row - g->FixedRows(), col);
        ClickCell(table, index);
        Settle();
        ASSERT_TRUE(WaitUntil([g] { return g->isAncestorOf(QApplication::focusWidget()); })) << column;
        // Typed keys go to the current cell, so a click that landed on another one must stop the
        // step before any value is written there.
        ASSERT_EQ(table->currentIndex(), index) << "the cell clicked is the current one: " << column;
        forms::SendKeyString(escaped(value) + QStringLiteral("{ENTER}"));
        Settle();
    }
    // Gives the first column of the first row as a number. It serves for COUNT(*) and also for
    // reading one numeric field, such as Stato.
    long long count(const QString& sql, const std::vector<Value>& params = {}) {
        return company().query(sql, params).value(0).toInt();
    }
    QString shownSince(qsizetype before) const { return prompter_.since(before).join(QStringLiteral(" | ")); }

    // Holds the PDF and XML files of the walk and is removed with its contents when the fixture
    // goes.
    QTemporaryDir out_;
    QString privateClient_, companyClient_;
    long long proforma_ = 0;  // the number of the pro-forma note the billing run made
};

// Each block relies on rows saved by the ones before it: the clients carry the services, the
// services become the pro-forma note, and that note becomes the invoice. A fatal assertion
// therefore ends the whole walk.
TEST_P(MainRoadOnScreen, ANewUserWalksTheMainRoadOnScreen) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X display";
    loginToProfessionalDemo();
    // Keys reach only the active window, so the walk does not begin until the main window has
    // become that.
    ASSERT_TRUE(ShowActive(window_));

    {
        SCOPED_TRACE("step: a new client, a private person, with payment terms");
        QWidget* w = openByMenu(QStringLiteral("archivi\\clienti"));
        ASSERT_NE(w, nullptr);
        // The proposed code is read and then typed back in. Leaving the code field with it is what
        // puts the form into insertion, as the window title then shows.
        privateClient_ = text(w, QStringLiteral("txt(0)"));
        ASSERT_FALSE(privateClient_.isEmpty()) << "a new code is proposed";
        ASSERT_NO_FATAL_FAILURE(type(w, QStringLiteral("txt(0)"), privateClient_));
        EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral(" - Inserimento"))) << w->windowTitle().toStdString();
        ASSERT_NO_FATAL_FAILURE(type(w, QStringLiteral("txt(1)"), QStringLiteral("VERDI MARIO")));
        ASSERT_NO_FATAL_FAILURE(typeAddress(w, QStringLiteral("VIA ROMA 1"), QStringLiteral("00185"), QStringLiteral("ROMA"), QStringLiteral("RM")));
        auto* person = qobject_cast<QCheckBox*>(field(w, QStringLiteral("chk(4)")));
        ASSERT_NE(person, nullptr);
        ASSERT_NO_FATAL_FAILURE(click(person));
        ASSERT_NO_FATAL_FAILURE(type(w, QStringLiteral("txt(50)"), QStringLiteral("MARIO")));
        ASSERT_NO_FATAL_FAILURE(type(w, QStringLiteral("txt(51)"), QStringLiteral("VERDI")));
        ASSERT_NO_FATAL_FAILURE(type(w, QStringLiteral("txt(8)"), QStringLiteral("VRDMRA80A01H501Q")));
        ASSERT_NO_FATAL_FAILURE(type(w, QStringLiteral("txt(17)"), QStringLiteral("RD")));
        const qsizetype before = prompter_.shown.size();
        ASSERT_NO_FATAL_FAILURE(click(button(w, QStringLiteral("cmdConferma"))));
        const db::Recordset c = company().query(
            QStringLiteral("SELECT cmclragsoc, cmclpersfis, cmclcfiscale, cmclcocopa FROM TbClient WHERE cmclcodcli = ?"),
            {Value(privateClient_)});
        ASSERT_FALSE(c.isEmpty()) << shownSince(before).toStdString();
        // Column 1 is the second one selected, cmclpersfis, which the tick box has set.
        EXPECT_TRUE(c.value(1).toBool());
        EXPECT_EQ(c.text(QStringLiteral("cmclcfiscale")), QStringLiteral("VRDMRA80A01H501Q"));
        EXPECT_EQ(c.text(QStringLiteral("cmclcocopa")), QStringLiteral("RD"));
    }
    {
        SCOPED_TRACE("step: a new company client with its payment terms");
        QWidget* w = openByMenu(QStringLiteral("archivi\\clienti"));
        ASSERT_NE(w, nullptr);
        companyClient_ = text(w, QStringLiteral("txt(0)"));
        // The window of the first client was not closed by the script, so this also shows that
        // saving a client moves the proposal on to a new code.
        ASSERT_NE(companyClient_, privateClient_);
        ASSERT_NO_FATAL_FAILURE(type(w, QStringLiteral("txt(0)"), companyClient_));
        ASSERT_NO_FATAL_FAILURE(type(w, QStringLiteral("txt(1)"), QStringLiteral("ALFA SERVIZI SRL")));
        ASSERT_NO_FATAL_FAILURE(typeAddress(w, QStringLiteral("VIA GARIBALDI 10"), QStringLiteral("40121"), QStringLiteral("BOLOGNA"), QStringLiteral("BO")));
        ASSERT_NO_FATAL_FAILURE(type(w, QStringLiteral("txt(7)"), QStringLiteral("07654321095")));
        ASSERT_NO_FATAL_FAILURE(type(w, QStringLiteral("txt(8)"), QStringLiteral("07654321095")));
        ASSERT_NO_FATAL_FAILURE(type(w, QStringLiteral("txt(17)"), QStringLiteral("BB")));
        const qsizetype before = prompter_.shown.size();
        ASSERT_NO_FATAL_FAILURE(click(button(w, QStringLiteral("cmdConferma"))));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TbClient WHERE cmclcodcli = ? AND cmclpiva = '07654321095' "
                                       "AND cmclcocopa = 'BB'"),
                        {Value(companyClient_)}),
                  1)
            << shownSince(before).toStdString();
        closeWindow(w);
        Settle();
    }
    {
        SCOPED_TRACE("step: three services in the register");
        // The client code is the last part of the key, so the register opens on this client. The
        // later collection step uses the same key with 1 in place of 0.
        QWidget* w = openByMenu(QStringLiteral("zaru\\servizi\\0\\") + companyClient_);
        ASSERT_NE(w, nullptr);
        const struct {
            const char* code;
            const char* quantity;
        } services[] = {{"CONS", "2"}, {"CONT", "1"}, {"DICH", "1"}};
        for (const auto& s : services) {
            SCOPED_TRACE(s.code);
            // Leaving the code field makes the form fetch the description into txt(3), so the code
            // is typed first and the description checked before the quantity.
            ASSERT_NO_FATAL_FAILURE(type(w, QStringLiteral("txt(2)"), QString::fromLatin1(s.code)));
            EXPECT_FALSE(text(w, QStringLiteral("txt(3)")).isEmpty()) << "the service's description";
            ASSERT_NO_FATAL_FAILURE(type(w, QStringLiteral("txt(5)"), QString::fromLatin1(s.quantity)));
            const qsizetype before = prompter_.shown.size();
            ASSERT_NO_FATAL_FAILURE(click(button(w, QStringLiteral("cmd(0)"))));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Servizi WHERE Codice = ? AND CodArt = ?"),
                            {Value(companyClient_), Value(QString::fromLatin1(s.code))}),
                      1)
                << shownSince(before).toStdString();
            // The two texts are equal only if the whole date is selected. The same window takes
            // all the services in turn, so it must be ready for the next one after each save.
            auto* date = qobject_cast<QLineEdit*>(field(w, QStringLiteral("txt(1)")));
            EXPECT_EQ(date->selectedText(), date->text()) << "the date ready to be typed over";
        }
        closeWindow(w);
        Settle();
    }
    {
        SCOPED_TRACE("step: the billing run on the three services");
        auto* run = qobject_cast<services::frmDocmng*>(openByMenu(QStringLiteral("vendite\\docauto")));
        ASSERT_NE(run, nullptr);
        // Takes the lowest code in category DX with flg1 set. Reading it from the table keeps the
        // step independent of a fixed number.
        const int procedure =
            company().query(QStringLiteral("SELECT Cod FROM Tabelle WHERE Cat = 'DX' AND flg1 = ? ORDER BY Cod"), {Value(true)})
                .text(QStringLiteral("Cod"))
                .toInt();
        // A click opens the list of procedures; Esc closes it and the arrows choose.
        ClickAt(run->procedures());
        Settle();
        forms::SendKeyString(QStringLiteral("{ESC}"));
        ASSERT_TRUE(WaitUntil([run] { return hasFocus(run->procedures()); }));
        // One Down key at a time until the wanted code is current. The number of entries limits
        // the loop, so a procedure that is never reached ends in the assertion below and not in an
        // endless loop.
        for (int i = 0; i < run->procedures()->count() && run->procedureCode() != procedure; ++i) {
            forms::SendKeyString(QStringLiteral("{DOWN}"));
            Settle();
        }
        ASSERT_EQ(run->procedureCode(), procedure) << "the services procedure chosen with the keys";
        // The same code goes into both fields, which narrows the selection to this one client.
        ASSERT_NO_FATAL_FAILURE(type(run, QStringLiteral("txt(4)"), companyClient_));
        ASSERT_NO_FATAL_FAILURE(type(run, QStringLiteral("txt(5)"), companyClient_));
        // Takes the last word of the line, which must be 0 before the selection is run; after it
        // the line has to end with 3.
        EXPECT_EQ(run->countLine()->text().section(QLatin1Char(' '), -1), QStringLiteral("0"));
        ASSERT_NO_FATAL_FAILURE(click(run->button(5)));
        EXPECT_TRUE(run->countLine()->text().endsWith(QStringLiteral("Servizi selezionati: 3"))) << run->countLine()->text().toStdString();
        // A date already in the field is kept; one is typed only when the field is empty.
        if (text(run, QStringLiteral("txt(6)")).isEmpty())
            ASSERT_NO_FATAL_FAILURE(type(run, QStringLiteral("txt(6)"), QStringLiteral("04/05/2026")));
        const qsizetype before = prompter_.shown.size();
        prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Ok};
        ASSERT_NO_FATAL_FAILURE(click(run->button(0)));
        prompter_.answers.clear();
        const db::Recordset made = company().query(
            QStringLiteral("SELECT NumDoc FROM MovMagTestata WHERE TipoDoc = 'PROF' AND Contropartita = ?"), {Value(companyClient_)});
        // The three services must end up in a single document, so exactly one pro-forma note is
        // expected for the client.
        ASSERT_EQ(made.recordCount(), 1) << shownSince(before).toStdString();
        proforma_ = made.integer(QStringLiteral("NumDoc"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Servizi WHERE Codice = ? AND Stato = 10"), {Value(companyClient_)}), 3);
        services::frmLog* list = services::frmLog::Loaded();
        ASSERT_NE(list, nullptr) << "the result list";
        ASSERT_EQ(list->grid()->dataRowCount(), 1);
        // The first three words are compared, for example "PROF N° 12" out of a longer text.
        // Number 12 therefore does not pass for 120.
        EXPECT_EQ(list->grid()->cellText(0, 1).section(QLatin1Char(' '), 0, 2), QStringLiteral("PROF N° %1").arg(proforma_))
            << list->grid()->cellText(0, 1).toStdString();
        // The column must be at least as wide in pixels as the text drawn in the grid's font.
        EXPECT_GE(list->grid()->columnWidth(1), list->grid()->fontMetrics().horizontalAdvance(list->grid()->cellText(0, 1)))
            << "the document made shown whole";
    }
    {
        SCOPED_TRACE("step: the pro-forma note opened from the result list, changed, saved and printed");
        services::frmLog* list = services::frmLog::Loaded();
        ASSERT_NE(list, nullptr);
        // The click both selects the row and gives the grid the keyboard; F4 needs the two of them
        // to open the right document.
        clickRow(list->grid(), 0);
        ASSERT_TRUE(hasFocus(list->grid()));
        forms::SendKeyString(QStringLiteral("{F4}"));
        Settle();
        ASSERT_EQ(editors().size(), 1) << "F4 opens the document made";
        documents::frmDoc* doc = editors().first();
        EXPECT_EQ(doc->TipoDoc, QStringLiteral("PROF"));
        EXPECT_EQ(doc->NumDoc, proforma_);
        EXPECT_EQ(text(doc, QStringLiteral("txt(8)")), companyClient_);
        EXPECT_EQ(text(doc, QStringLiteral("txt(15)")), QStringLiteral("BB"));
        // The note came with the client's own terms, BB. Changing them to RD gives the save
        // something that can be seen in the database.
        ASSERT_NO_FATAL_FAILURE(type(doc, QStringLiteral("txt(15)"), QStringLiteral("RD")));
        const qsizetype before = prompter_.shown.size();
        ASSERT_NO_FATAL_FAILURE(click(doc->button(0)));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'PROF' AND NumDoc = ? AND CodPag = 'RD'"),
                        {Value(proforma_)}),
                  1)
            << shownSince(before).toStdString();
        closeWindow(doc);
        Settle();
        // Reopened by key, so the print starts from the saved document. For year 2026 and number
        // 12 the key reads documenti\prof\2026\\12, with an empty part between year and number.
        doc = qobject_cast<documents::frmDoc*>(
            openByMenu(QStringLiteral("documenti\\prof\\%1\\\\%2").arg(app().context().AnnoEsercizio).arg(proforma_)));
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(printShown(doc, QStringLiteral("proforma.pdf")).contains(QStringLiteral("ALFA SERVIZI SRL")));
        closeWindow(doc);
        // The result list is closed too. A later step expects a list with one row, the invoice
        // made at collection.
        closeWindow(list);
        Settle();
    }
    // Declared outside the block because the key built below and the later steps need the number
    // of the fee note.
    long long numDoc = 0;
    {
        SCOPED_TRACE("step: a fee note typed by hand with its contribution row, saved");
        auto* doc = qobject_cast<documents::frmDoc*>(openByMenu(QStringLiteral("documenti\\nota")));
        ASSERT_NE(doc, nullptr);
        numDoc = text(doc, QStringLiteral("txt(4)")).toLongLong();
        // Taken before the client is entered, so the checks on prompts in this step also cover
        // those raised while typing and not only those of the save.
        const qsizetype before = prompter_.shown.size();
        ASSERT_NO_FATAL_FAILURE(type(doc, QStringLiteral("txt(8)"), privateClient_));
        EXPECT_FALSE(shownSince(before).contains(QStringLiteral("Partita I.V.A. mancante"))) << "a private person";
        ASSERT_NO_FATAL_FAILURE(type(doc, QStringLiteral("txt(15)"), QStringLiteral("RD")));
        ASSERT_NO_FATAL_FAILURE(typeCell(doc, 1, "articolo", QStringLiteral("CONS")));
        ASSERT_NO_FATAL_FAILURE(typeCell(doc, 1, "Qta", QStringLiteral("2")));
        ASSERT_NO_FATAL_FAILURE(typeCell(doc, 1, "prezzo", QStringLiteral("80")));
        // The contribution row comes after the service row is complete, because its price is
        // worked out from the amounts already entered.
        ASSERT_NO_FATAL_FAILURE(typeCell(doc, 2, "articolo", QStringLiteral("CPA")));
        FlexGrid* g = doc->grid();
        // Two units at 80 make 160, and the expected 6,40 is 4% of that. The cell shows the
        // decimal comma.
        EXPECT_EQ(g->TextMatrix(2, g->ColByName(QStringLiteral("prezzo"))), QStringLiteral("6,40"))
            << "the contribution computed when entered";
        ASSERT_NO_FATAL_FAILURE(click(doc->button(0)));
        EXPECT_FALSE(shownSince(before).contains(QStringLiteral("non esiste in archivio"))) << shownSince(before).toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'NOTA' AND NumDoc = ? AND "
                                       "Contropartita = ?"),
                        {Value(numDoc), Value(privateClient_)}),
                  1)
            << shownSince(before).toStdString();
        closeWindow(doc);
        Settle();
    }
    // Same form as the key of the pro-forma note, with the type part changed to nota. The
    // reopening steps share it.
    const QString key = QStringLiteral("documenti\\nota\\%1\\\\%2").arg(app().context().AnnoEsercizio).arg(numDoc);
    {
        SCOPED_TRACE("step: the fee note reopened and saved again unchanged");
        auto* doc = qobject_cast<documents::frmDoc*>(openByMenu(key));
        ASSERT_NE(doc, nullptr);
        // Makes sure the key loaded the saved note. On a blank document the save below would test
        // something else.
        ASSERT_FALSE(doc->isNewDocument());
        const qsizetype before = prompter_.shown.size();
        ASSERT_NO_FATAL_FAILURE(click(doc->button(0)));
        EXPECT_FALSE(shownSince(before).contains(QStringLiteral("non esiste in archivio"))) << shownSince(before).toStdString();
        EXPECT_TRUE(doc->isNewDocument()) << "saved, the window is ready for the next";
        closeWindow(doc);
        Settle();
    }
    {
        SCOPED_TRACE("step: the fee note printed to PDF, locked and exported to FatturaPA");
        auto* doc = qobject_cast<documents::frmDoc*>(openByMenu(key));
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(printShown(doc, QStringLiteral("notula.pdf")).contains(QStringLiteral("VERDI MARIO")));
        {
            // Locking asks three things in turn, each with its own script: an entry of the popup
            // menu, a reason in an input box and a Yes. The inner block ends the popup and input
            // scripts before the export begins.
            ScriptedPopups popups;
            popups.choose(QStringLiteral("vendite\\docbloccadettaglio"));
            ScriptedInputBox reason;
            reason.answer(QStringLiteral("Inviata al cliente"));
            prompter_.answers = {PromptAnswer::Yes};
            ASSERT_NO_FATAL_FAILURE(click(doc->button(80)));
            prompter_.answers.clear();
        }
        // Reads the state itself through count(); 5 or more is taken as locked.
        EXPECT_GE(count(QStringLiteral("SELECT Stato FROM MovMagTestata WHERE TipoDoc = 'NOTA' AND NumDoc = ?"),
                        {Value(numDoc)}),
                  5)
            << "locked";
        closeWindow(doc);
        Settle();
        // Opened afresh to show that the lock is read back from the database: the save button must
        // now be disabled, while the export still has to work.
        doc = qobject_cast<documents::frmDoc*>(openByMenu(key));
        ASSERT_NE(doc, nullptr);
        EXPECT_FALSE(doc->button(0)->isEnabled()) << "locked";
        const QByteArray xml = exportShown(doc, QStringLiteral("notula"));
        // TD06 is the FatturaPA document type for a fee note; the invoice exported later must
        // carry TD01. The failure message is cut to the first 400 characters of the file.
        EXPECT_TRUE(xml.contains("<TipoDocumento>TD06</TipoDocumento>")) << xml.left(400).toStdString();
        closeWindow(doc);
        Settle();
    }
    long long invoice = 0;
    {
        SCOPED_TRACE("step: the pro-forma note collected in the services register, its invoice made");
        auto* reg = qobject_cast<services::frmServizi*>(openByMenu(QStringLiteral("zaru\\servizi\\1\\") + companyClient_));
        ASSERT_NE(reg, nullptr);
        DataGrid& account = reg->accountGrid();
        int noteRow = -1;
        // Looks through every column, since the text may stand in any of them, and stops after the
        // first row that matches. The space that ends the pattern keeps note 12 from matching 120.
        for (int r = 0; r < account.displayRowCount() && noteRow < 0; ++r)
            for (int c = 0; c < account.columnCount(); ++c)
                if (account.cellText(r, c).startsWith(QStringLiteral("Notula pro-forma %1-%2 ").arg(app().context().AnnoEsercizio).arg(proforma_)))
                    noteRow = r;
        ASSERT_GE(noteRow, 0) << "the pro-forma note in the client's account";
        clickRow(&account, noteRow);
        ScriptedPopups popups;
        popups.choose(QStringLiteral("incasso"));
        const qsizetype before = prompter_.shown.size();
        prompter_.answers = {PromptAnswer::Ok, PromptAnswer::Ok};
        // The right click given as `run` brings up the menu, whose scripted answer is "incasso".
        // That opens the collection dialog, and the script given as `act` fills it in while the
        // click is still waiting.
        whileShown(
            QStringLiteral("Incasso da Cliente ") + companyClient_,
            [&](QWidget* dialog) {
                QStringList ticks;
                for (QCheckBox* box : dialog->findChildren<QCheckBox*>()) ticks << box->text();
                EXPECT_TRUE(ticks.contains(QStringLiteral("Raggruppa i documenti in un'unica fattura")))
                    << ticks.join(QLatin1Char('|')).toStdString();
                auto* generate = dialog->findChild<QCheckBox*>(QStringLiteral("chk"));
                // A click toggles, so each box is clicked only when it is not yet in the wanted
                // state: the invoice is to be generated, and chkcont is to be off.
                if (!generate->isChecked()) click(generate);
                auto* post = dialog->findChild<QCheckBox*>(QStringLiteral("chkcont"));
                if (post->isChecked()) click(post);
                click(buttonCaptioned(dialog, QStringLiteral("&Conferma")));
            },
            [&] { clickRow(&account, noteRow, Qt::RightButton); });
        prompter_.answers.clear();
        const db::Recordset made = company().query(
            QStringLiteral("SELECT NumDoc FROM MovMagTestata WHERE TipoDoc = 'FATT' AND Contropartita = ?"), {Value(companyClient_)});
        ASSERT_EQ(made.recordCount(), 1) << shownSince(before).toStdString();
        invoice = made.integer(QStringLiteral("NumDoc"));
        // Collecting the note must also move it to state 10, besides creating the invoice.
        EXPECT_EQ(count(QStringLiteral("SELECT Stato FROM MovMagTestata WHERE TipoDoc = 'PROF' AND NumDoc = ?"), {Value(proforma_)}),
                  10);
        closeWindow(reg);
        Settle();
    }
    {
        SCOPED_TRACE("step: the invoice made at collection opened from the result list and exported");
        services::frmLog* list = services::frmLog::Loaded();
        ASSERT_NE(list, nullptr);
        // One row only: the list must show the invoice of this collection and nothing from the
        // earlier billing run.
        ASSERT_EQ(list->grid()->dataRowCount(), 1);
        EXPECT_TRUE(list->grid()->cellText(0, 1).startsWith(QStringLiteral("FATT N° %1").arg(invoice)))
            << list->grid()->cellText(0, 1).toStdString();
        clickRow(list->grid(), 0);
        ASSERT_TRUE(hasFocus(list->grid()));
        forms::SendKeyString(QStringLiteral("{F4}"));
        Settle();
        ASSERT_EQ(editors().size(), 1);
        documents::frmDoc* doc = editors().first();
        EXPECT_EQ(doc->TipoDoc, QStringLiteral("FATT"));
        // Written to a folder other than the fee note's, so that exportShown again finds exactly
        // one file.
        const QByteArray xml = exportShown(doc, QStringLiteral("fattura"));
        EXPECT_TRUE(xml.contains("<TipoDocumento>TD01</TipoDocumento>")) << xml.left(400).toStdString();
        EXPECT_TRUE(xml.contains("ALFA SERVIZI SRL"));
        closeWindow(doc);
        closeWindow(list);
        Settle();
    }
    {
        SCOPED_TRACE("step: the withholding certificates printed");
        auto* w = qobject_cast<collections::frmMngF24*>(openByMenu(QStringLiteral("contab\\certificazioni")));
        ASSERT_NE(w, nullptr);
        const QString pdf = out_.filePath(QStringLiteral("certificazioni.pdf"));
        {
            const auto runner = AnswerPdf(pdf);
            ASSERT_NO_FATAL_FAILURE(click(buttonCaptioned(w, QStringLiteral("&Conferma"))));
        }
        // Runs of spaces and line breaks become single spaces, so a phrase is found even where the
        // PDF text breaks it across lines.
        const QString certificates = PdfText(pdf).simplified();
        for (const char* expected : {"Certificazione n. 1", "Percipiente: 000001", "Data certificazione: 04/05/2026"})
            EXPECT_TRUE(certificates.contains(QString::fromUtf8(expected))) << expected << "\n" << certificates.left(400).toStdString();
        closeWindow(w);
        Settle();
    }
    {
        SCOPED_TRACE("step: a second user with DEMO_P enabled, who logs in");
        // Declared for the whole step, because the menu it answers comes up deep inside the nested
        // windows below.
        ScriptedPopups popups;
        popups.choose(QStringLiteral("new"));
        // Runs inside the inner whileShown, while the control panel behind it is still open. A
        // fatal assertion here leaves only this lambda, not the test.
        const auto newUser = [&](QWidget* editor) {
            type(editor, QStringLiteral("txt(0)"), QStringLiteral("mbianchi"));
            type(editor, QStringLiteral("txt(1)"), QStringLiteral("Maria Bianchi"));
            type(editor, QStringLiteral("txt(4)"), kAdministratorsProfile);
            auto* tabs = editor->findChild<QTabBar*>(QStringLiteral("tbs"));
            // The companies are on the second tab, index 1. Their table is read only after that
            // page has been brought up.
            ClickAt(tabs, tabs->tabRect(1).center());
            Settle();
            auto* companies = editor->findChild<QTableWidget*>(QStringLiteral("grdAzi"));
            ASSERT_NE(companies, nullptr);
            EXPECT_TRUE(companies->isVisible()) << "the page of the enabled companies";
            // Column 1 holds the company code and column 0 its tick. The click makes the cell
            // current, the space changes the tick, and the check then confirms that it ended up
            // set.
            for (int r = 0; r < companies->rowCount(); ++r)
                if (companies->item(r, 1)->text() == QLatin1String("DEMO_P")) {
                    ClickCell(companies, companies->model()->index(r, 0));
                    forms::SendKeyString(QStringLiteral(" "));  // the space ticks the company
                    EXPECT_EQ(companies->item(r, 0)->checkState(), Qt::Checked);
                }
            prompter_.answers = {PromptAnswer::Yes};  // no password for now: the user sets it at the first log-on
            click(buttonCaptioned(editor, QStringLiteral("&OK")));
        };
        // Two windows are nested here. The panel holds RunCommand until it closes, and the right
        // click made from within its script is in turn held by the new user's window, each watched
        // by its own timer.
        whileShown(
            QStringLiteral("Pannello di controllo"),
            [&](QWidget* panel) {
                auto* sections = panel->findChild<QTreeWidget*>(QStringLiteral("tvw"));
                // The search goes through all levels of the tree, as findItems otherwise looks
                // only at the top one. A single match is required, so the click cannot go to the
                // wrong section.
                const QList<QTreeWidgetItem*> users = sections->findItems(QStringLiteral("Utenti"), Qt::MatchExactly | Qt::MatchRecursive);
                ASSERT_EQ(users.size(), 1);
                ClickCell(sections, sections->indexFromItem(users.first()));
                Settle();
                auto* list = panel->findChild<QTreeWidget*>(QStringLiteral("lvw"));
                ASSERT_TRUE(list->isVisible()) << "the users listed";
                whileShown(QStringLiteral("Nuovo utente"), newUser,
                           [&] { RightClickCell(list, list->model()->index(0, 0)); });
                // The list takes the keyboard first so that Esc reaches the panel. Closing the
                // panel is what lets RunCommand return.
                clickInto(list);
                forms::SendKeyString(QStringLiteral("{ESC}"));  // the panel closed
            },
            [&] { EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("tools\\usrmgr"))); });
        prompter_.answers.clear();
        // The users' companies are looked up through cnnb, not through the company connection that
        // the other steps query.
        db::Connection& base = *app().cnnb;
        EXPECT_EQ(base.query(QStringLiteral("SELECT COUNT(*) FROM TbUtenti2 WHERE Codice_Utente_UT2 = 'mbianchi' AND "
                                            "Codice_Ditta_UT2 = 'DEMO_P'"))
                      .value(0)
                      .toInt(),
                  1);
        // The login is queued before the restart, which uses it to open the session. The checks
        // then ask app() again and do not reuse references taken before the restart.
        host_.logins = {{QStringLiteral("mbianchi"), QStringLiteral("DEMO_P")}};
        host_.restart();
        Settle();
        EXPECT_EQ(app().session().UserName, QStringLiteral("mbianchi"));
        EXPECT_EQ(app().session().IDAzienda, QStringLiteral("DEMO_P"));
    }
}

// A TEST_P body runs only once it is instantiated; this line does that, giving one full walk for
// each engine.
VELMARP_ON_BOTH_ENGINES(MainRoadOnScreen);

}  // namespace
}  // namespace velmarp::test
