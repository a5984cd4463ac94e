// The document editor reached as the program reaches it: a whole session on
// the demonstration company, the program's wiring and host, and the command
// key "documenti\<type>[\year\series\number]" through the dispatcher; a
// send recorded by hand through "vendite\docinviato\<fiscal year>\<number>".

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "ProgramSession.h"
#include "app/cApplication.h"
#include "editor/frmDoc.h"
#include "send/frmLogInvio.h"
#include "mainwindow/TaskPanel.h"

namespace velmarp::test {
namespace {

// Each case logs in on a ProgramSession, sends a command key through the dispatcher and checks
// what it leaves: the frmDoc windows in the MDI area, the state of their buttons, or the rows a
// send dialog writes. Accounts and rights go to the base connection (cnnb), documents, instalments
// and send records to the company connection (cnn). Rights written by grant are followed by a
// session restart as that user before a window is opened. Windows are counted through editors, so
// closeAll has to empty the area between rounds of the same case.
class DocumentKey : public ProgramSession {
protected:
    // The profile and the account are created together, so finding the account stands for both.
    // When the account already exists its profile is left as it is, and the right goes to the
    // profile named in the call.
    void grant(const QString& user, const QString& profile, const QString& key, const QString& level) {
        db::Connection& base = *app().cnnb;
        if (base.query("SELECT Codice FROM Accounts WHERE Codice = ?", {Value(user)}).isEmpty()) {
            base.execute("INSERT INTO Profiles (Profilo, Descrizione) VALUES (?, ?)", {Value(profile), Value(profile)});
            base.execute("INSERT INTO Accounts (Codice, Nominativo, Profilo, Pwd, Stato) VALUES (?, ?, ?, '', 0)",
                         {Value(user), Value(user), Value(profile)});
            base.execute("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2, Denominazione_UT2) "
                         "VALUES (?, 'DEMO', 'Demo')", {Value(user)});
        }
        // Deleting before inserting leaves one row for the profile and key however often the level
        // is changed, with the same SQL on both engines.
        base.execute("DELETE FROM Rights WHERE Profilo = ? AND Chiave = ?", {Value(profile), Value(key)});
        base.execute("INSERT INTO Rights (Profilo, Chiave, Abilitazione) VALUES (?, ?, ?)",
                     {Value(profile), Value(key), Value(level)});
    }
    void closeAll() {
        window_.mdiArea()->closeAllSubWindows();
        QCoreApplication::processEvents();
        // processEvents does not deliver deletions that deleteLater posted outside a running event
        // loop. Sending them here makes the closed windows really go before the next count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Subwindows come in creation order, the default of subWindowList, so first() is the editor
    // opened earliest. Windows of another class are skipped by the cast.
    QList<documents::frmDoc*> editors() {
        QList<documents::frmDoc*> out;
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* doc = qobject_cast<documents::frmDoc*>(sub->widget())) out << doc;
        return out;
    }
};

TEST_P(DocumentKey, TheKeyOpensOneEditorPerTypeWithTheNextNumbers) {
    login();
    window_.taskPanel()->clickItem(13);  // "Crea una fattura manuale"
    QCoreApplication::processEvents();
    // An assertion that stops the case, because first() on an empty list is not allowed.
    ASSERT_EQ(editors().size(), 1);
    documents::frmDoc* doc = editors().first();
    EXPECT_EQ(doc->TipoDoc, QStringLiteral("FATT"));
    EXPECT_TRUE(doc->IsLoaded);
    EXPECT_TRUE(doc->isNewDocument());
    // txt(4) shows the document number and txt(1) the registration number; a new document has both
    // proposed before anything is saved.
    EXPECT_FALSE(doc->text(QStringLiteral("txt(4)")).isEmpty());
    EXPECT_FALSE(doc->text(QStringLiteral("txt(1)")).isEmpty());
    EXPECT_EQ(doc->AnnoDoc(), app().context().AnnoEsercizio);
    EXPECT_TRUE(doc->button(0)->isEnabled());
    // The bare key of the open type only brings that window forward; a key
    // naming a document opens a new editor on it every time.
    EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\fatt")));
    EXPECT_EQ(editors().size(), 1);
    EXPECT_TRUE(doc->isNewDocument());
    // The key is documenti\fatt\2026\\99 once the C++ escapes are read: the empty part between the
    // last two backslashes is the series. Sent twice it adds two editors to the one already open,
    // hence 3, and the bare key of another type then makes 4.
    EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\fatt\\2026\\\\99")));
    EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\fatt\\2026\\\\99")));
    EXPECT_EQ(editors().size(), 3);
    EXPECT_TRUE(doc->isNewDocument());
    for (documents::frmDoc* other : editors())
        if (other != doc) EXPECT_EQ(other->NumDoc, 99);
    EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\prof")));
    EXPECT_EQ(editors().size(), 4);
}

// On a 1366x768 screen the editor fills the window area with nothing cut and
// every button in view; its own Esci closes it with its frame.
TEST_P(DocumentKey, TheEditorFitsTheScreenAndClosesWithItsFrame) {
    const QRect screen(0, 0, 1366, 768);
    window_.show();
    window_.setGeometry(screen);
    login();
    QCoreApplication::processEvents();
    ASSERT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\nota")));
    QCoreApplication::processEvents();
    ASSERT_EQ(editors().size(), 1);
    documents::frmDoc* doc = editors().first();
    // A layout given less than its minimum hint cuts or overlaps its contents, so the hint must
    // fit in the size the editor actually got.
    const QSize needed = doc->minimumSizeHint();
    EXPECT_LE(needed.width(), doc->width());
    EXPECT_LE(needed.height(), doc->height());
    for (QPushButton* b : doc->findChildren<QPushButton*>()) {
        // Asks whether the button would show if the editor were shown, so only buttons hidden on
        // purpose, or inside a hidden part of the editor, are left out.
        if (!b->isVisibleTo(doc)) continue;
        // mapTo gives a position inside the main window; adding the window's own origin turns it
        // into screen coordinates.
        const QRect onScreen(b->mapTo(&window_, QPoint(0, 0)) + window_.geometry().topLeft(), b->size());
        EXPECT_TRUE(screen.contains(onScreen)) << b->text().toStdString();
        // Being within the screen is not enough: the MDI viewport clips its subwindows, so a
        // button must lie within that rectangle too.
        EXPECT_TRUE(window_.mdiArea()->viewport()->rect().contains(
            QRect(b->mapTo(window_.mdiArea()->viewport(), QPoint(0, 0)), b->size())))
            << b->text().toStdString();
    }
    doc->button(99)->click();  // Esci
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Looks at all subwindows, not at editors(), so an empty frame left behind by the closed
    // editor would be caught.
    EXPECT_TRUE(window_.mdiArea()->subWindowList().isEmpty());
}

TEST_P(DocumentKey, AFiscalYearNumberInTheKeyOpensItsCalendarYear) {
    login();
    db::Connection& company = *app().cnn;
    db::Recordset first = company.query("SELECT escznum, esczanno FROM TbEsercizi ORDER BY escznum");
    ASSERT_FALSE(first.isEmpty());
    const int number = int(first.integer("escznum"));
    const int year = int(first.integer("esczanno"));
    // The year part carries escznum instead of a calendar year: with number 1 the key is
    // documenti\nota\1\\1. The editor must translate it to esczanno for AnnoDoc and keep the
    // number as fiscalYear.
    EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\nota\\%1\\\\1").arg(number)));
    ASSERT_EQ(editors().size(), 1);
    EXPECT_EQ(editors().first()->AnnoDoc(), year);
    EXPECT_EQ(editors().first()->fiscalYear(), number);
}

// The program's host asks the due-date engine about the document's instalments.
TEST_P(DocumentKey, ASettledInstalmentFreezesTheAmountsOfTheDocumentOpenedByKey) {
    login();
    db::Connection& company = *app().cnn;
    // Despite its name this is the fiscal year's number, under which the rows are stored; the key
    // below carries the calendar year, AnnoEsercizio.
    const int year = app().context().Esercizio;
    company.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, Causale, Stato, "
                    "TipoControparte, CodVal, Cambio) VALUES (?, 900001, 'NOTA', '', 900001, ?, 'VEN', 0, 'C', 'EUR', ?)",
                    {Value(year), Value(QDate(2026, 2, 1)), Value(Decimal8::fromInt(1))});
    // NumRegMag links the due-date record to the Numero of the document above, and the instalment
    // row hangs from it by Esercizio and Numero.
    company.execute("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag) VALUES (?, 900001, 900001)", {Value(year)});
    company.execute("INSERT INTO ScadRighe (Esercizio, Numero, NRata, flg1) VALUES (?, 900001, 1, ?)",
                    {Value(year), Value(true)});
    ASSERT_TRUE(dispatcher().RunCommand(
        QStringLiteral("documenti\\nota\\%1\\\\900001").arg(app().context().AnnoEsercizio)));
    ASSERT_EQ(editors().size(), 1);
    documents::frmDoc* doc = editors().first();
    EXPECT_TRUE(doc->amountsFrozen());
    EXPECT_TRUE(doc->windowTitle().endsWith(QStringLiteral("(IMPORTI NON MODIFICABILI - SCADENZE MODIFICATE)")))
        << doc->windowTitle().toStdString();
}

TEST_P(DocumentKey, RightsDecideTheButtonsFromTheMenuAndFromTheAdministrationList) {
    // Expected state of buttons 0, 4 and 3 at each level. An empty level behaves like EDIT and
    // FULL, and Elimina stays off throughout because the bare key opens a new document.
    const struct {
        const char* level;
        bool conferma, stampa, elimina;
    } cases[] = {{"PRINT", false, true, false}, {"VIEW", false, false, false}, {"EDIT", true, false, false},
                 {"FULL", true, false, false},  {"", true, false, false},      {"NONE", false, false, false}};
    login();
    for (const auto& c : cases) {
        const QString level = QString::fromLatin1(c.level);
        // Every key of the profile at the level under test, the invoices' own key too.
        grant("rossi", "Segreteria", "documenti\\fatt", level);
        GrantEveryKey(*app().cnnb, "Segreteria", level);
        // The first grant creates the account and profile that GrantEveryKey works on; this one
        // leaves the invoices' key with a single row at the level under test, whatever was written
        // in between.
        grant("rossi", "Segreteria", "documenti\\fatt", level);
        // The restarted session logs in as this user, so the checks run under the profile just
        // changed and not under the earlier login.
        host_.logins = {{"rossi"}};
        ASSERT_TRUE(session_->RestartSession());
        if (level == QLatin1String("NONE")) {
            EXPECT_FALSE(dispatcher().RunCommand(QStringLiteral("documenti\\fatt")));
            EXPECT_TRUE(editors().isEmpty());
        } else {
            EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("documenti\\fatt")));
            ASSERT_EQ(editors().size(), 1) << c.level;
            documents::frmDoc* doc = editors().first();
            EXPECT_EQ(doc->button(0)->isEnabled(), c.conferma) << c.level;
            EXPECT_EQ(doc->button(4)->isEnabled(), c.stampa) << c.level;
            EXPECT_EQ(doc->button(3)->isEnabled(), c.elimina) << c.level;
            closeAll();
        }
        // As the administration list opens it: no rights written, the window reads its own.
        auto* listed = new documents::frmDoc;
        listed->TipoDoc = QStringLiteral("FATT");
        window_.mdiArea()->addSubWindow(listed)->show();
        listed->Init();
        EXPECT_EQ(listed->rightsLevel(), level.toUpper()) << c.level;
        EXPECT_EQ(listed->button(0)->isEnabled(), c.conferma) << c.level;
        EXPECT_EQ(listed->button(4)->isEnabled(), c.stampa) << c.level;
        closeAll();
    }
}

TEST_P(DocumentKey, TheSendKeyRecordsASendThroughItsDialog) {
    login();
    db::Connection& c = *app().cnn;
    const int esercizio = app().context().Esercizio;
    c.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, TipoControparte) "
              "VALUES (?, 9001, 'NOTA', '', 41, ?, 'C')",
              {Value(esercizio), Value(QDate(2026, 4, 2))});
    QString title;
    // The dialog is modal and RunCommand does not return until it closes, so the answer is queued
    // beforehand and runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<documents::frmLogInvio*>(QApplication::activeModalWidget());
        if (!dialog) return;
        title = dialog->record().Title;
        qobject_cast<QLineEdit*>(dialog->control(QStringLiteral("txt(1)")))->setText(QStringLiteral("cliente@example.com"));
        dialog->okButton()->click();
    });
    // The last part is the registration number 9001, not the document number 41 that the title
    // shows.
    EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("vendite\\docinviato\\%1\\9001").arg(esercizio)));
    EXPECT_EQ(title, QStringLiteral("Invio documento NOTA 41 del 02/04/2026"));
    EXPECT_FALSE(c.query("SELECT DtInvio FROM MovMagTestata WHERE Numero = 9001").value(0).isNull());
    EXPECT_EQ(c.query("SELECT InviatoA FROM Doc_MailLOG").text(QStringLiteral("InviatoA")), QStringLiteral("cliente@example.com"));
}

// The list the key comes from may show a document another workstation has
// deleted meanwhile: the send is refused before the dialog, and no audit row
// names the missing document.
TEST_P(DocumentKey, TheSendKeyOnADocumentDeletedMeanwhileRecordsNothing) {
    login();
    db::Connection& c = *app().cnn;
    const int esercizio = app().context().Esercizio;
    // Counted after the login, so that rows the login itself may log do not disturb the
    // comparison.
    const long long logs = c.query("SELECT COUNT(*) FROM LOG").value(0).toInt();
    bool dialogShown = false;
    // Should a dialog open after all, it is confirmed and closed, so the case fails on its checks
    // instead of waiting forever.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<documents::frmLogInvio*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialogShown = true;
        dialog->okButton()->click();
    });
    const qsizetype before = prompter_.shown.size();
    // The command returns true even though the send is refused; the refusal shows only in the
    // message and the unchanged tables.
    EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("vendite\\docinviato\\%1\\9003").arg(esercizio)));
    // Without a modal loop the queued callback may still be pending; it has to run while the
    // locals it captures by reference exist.
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(prompter_.since(before), QStringList{QStringLiteral("Documento non esistente!")});
    EXPECT_EQ(c.query("SELECT COUNT(*) FROM LOG").value(0).toInt(), logs);
    EXPECT_EQ(c.query("SELECT COUNT(*) FROM Doc_MailLOG").value(0).toInt(), 0);
}

TEST_P(DocumentKey, EnterInASendRecordFieldMovesToTheNextOneAndKeepsTheDialogOpen) {
    login();
    db::Connection& c = *app().cnn;
    const int esercizio = app().context().Esercizio;
    c.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, TipoControparte) "
              "VALUES (?, 9002, 'NOTA', '', 42, ?, 'C')",
              {Value(esercizio), Value(QDate(2026, 4, 3))});
    QWidget* focusAfterEnter = nullptr;
    QWidget* nextField = nullptr;
    bool openAfterEnter = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<documents::frmLogInvio*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Keyboard focus takes effect only in the active window, so the dialog is activated and
        // events are processed before Enter is sent.
        dialog->activateWindow();
        QWidget* from = dialog->control(QStringLiteral("txt(0)"));
        nextField = dialog->control(QStringLiteral("txt(1)"));
        from->setFocus();
        QCoreApplication::processEvents();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(from, &enter);
        QCoreApplication::processEvents();
        focusAfterEnter = QApplication::focusWidget();
        // CancelSelected still true means the dialog has not been confirmed; together with
        // visibility it shows that Enter did not press the default button.
        openAfterEnter = dialog->isVisible() && dialog->CancelSelected;
        dialog->cancelButton()->click();
    });
    EXPECT_TRUE(dispatcher().RunCommand(QStringLiteral("vendite\\docinviato\\%1\\9002").arg(esercizio)));
    // Were the dialog never found, both pointers would be null and the comparison below would
    // pass. By now the dialog may be gone, so they are only compared, not dereferenced.
    ASSERT_NE(nextField, nullptr);
    EXPECT_EQ(focusAfterEnter, nextField);
    EXPECT_TRUE(openAfterEnter);
    EXPECT_TRUE(c.query("SELECT DtInvio FROM MovMagTestata WHERE Numero = 9002").value(0).isNull());
}

// TEST_P cases run only for the parameters an instantiation supplies, so without this line none of
// the cases above would run.
VELMARP_ON_BOTH_ENGINES(DocumentKey);

}  // namespace
}  // namespace velmarp::test
