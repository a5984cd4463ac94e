// The administration of documents reached as a user reaches it on the
// demonstration company: the document types editor "vendite\tipidoc" with
// its numbering series and layout chooser, the registration counters
// "magazzino\numerazione", "contab\numregriba" and "contab\numregass", the
// administration list "vendite\docmgr", and the rights of "vendite\docmgr"
// on renumbering, locking and the list.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "FeeNoteEntry.h"
#include "ProgramSession.h"
#include "ProgramHost.h"
#include "admin/frmDocMgr.h"
#include "admin/frmNumMag.h"
#include "admin/frmTipiDoc2.h"
#include "app/cApplication.h"
#include "context/FiscalYearContext.h"
#include "editor/frmDoc.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "support/CutCells.h"
#include "grid/DataGrid.h"
#include "grid/GridHelpers.h"
#include "grid/GridPopupActions.h"
#include "dialogs/ModalRunner.h"
#include "prints/frmPrtTemplate.h"
#include "support/ScriptedInputBox.h"
#include "support/ScriptedPopups.h"
#include "support/Refusals.h"

namespace velmarp::test {
namespace {

// Exercises the administration of documents from its menu keys down to the rows it leaves in the
// database. SetUp logs in and keeps the open fiscal year in esercizio_ and anno_. The tests then
// run a command, work on the window or dialog it opens, and compare the controls, the messages in
// prompter_ and the tables read through scalar() or query(). Messages are answered from
// prompter_.answers and typed input from a ScriptedInputBox, so both are filled before the action
// that asks. Rows a window must show are inserted before it loads them.
class DocumentAdminWindows : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        login();
        esercizio_ = app().context().Esercizio;
        anno_ = app().context().AnnoEsercizio;
        // A second valid causal beside VEN, so that lists of more than one code can be tested.
        company().execute("INSERT INTO TabCauMagaz (Codice, Descrizione) VALUES ('XA', 'Altra causale')");
    }
    db::Connection& company() { return *app().cnn; }
    // Runs the key and returns the first MDI window whose content is a Form, or null when there is
    // none. A failed command is recorded without stopping the test, so callers assert on the
    // pointer before using it.
    template <typename Form>
    Form* open(const QString& key) {
        EXPECT_TRUE(dispatcher().RunCommand(key));
        QApplication::processEvents();
        for (QMdiSubWindow* w : window_.mdiArea()->subWindowList())
            if (auto* form = qobject_cast<Form*>(w->widget())) return form;
        return nullptr;
    }
    int frames() { return int(window_.mdiArea()->subWindowList().size()); }
    // Closing may only schedule the windows for deletion. processEvents does not carry out
    // deferred deletes when called outside an event loop, so they are sent explicitly; otherwise a
    // closed window could live on into the next step.
    void closeAll() {
        window_.mdiArea()->closeAllSubWindows();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Sets the text only. Where a test depends on the field's validation it calls Validate
    // afterwards, as loadType does.
    static void type(forms::RecordForm* w, const char* key, const QString& text) {
        forms::SetControlText(w->control(QString::fromLatin1(key)), text);
    }
    static QString text(forms::RecordForm* w, const char* key) {
        return forms::DisplayText(forms::ControlValue(w->control(QString::fromLatin1(key))));
    }
    // Validating the code field is what loads the type: an existing code puts the editor in
    // "Variazione", an unknown one in "Inserimento". The result is ignored, so tests check the
    // title or the lists instead.
    static void loadType(documents::frmTipiDoc2* w, const QString& code) {
        type(w, "txt(0)", code);
        w->Validate(forms::ValidateField, w->control(QStringLiteral("txt(0)")));
    }
    static QStringList column(QTreeWidget* list, int col = 0) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) out << list->topLevelItem(i)->text(col);
        return out;
    }
    // Reads the first column as a number. It is meant for a COUNT or for a query that matches one
    // row.
    long long scalar(const QString& sql, const std::vector<Value>& params = {}) {
        return company().query(sql, params).value(0).toInt();
    }
    // Writes a NOTA header in the empty series and one line for it. stato goes to the header alone
    // and the line starts at 0, so a test can see whether locking reaches both tables. numero is
    // the registration number, numDoc the number printed on the document.
    void addDocument(int esercizio, long long numero, long long numDoc, int stato = 0) {
        company().execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, Stato) "
                          "VALUES (?, ?, 'NOTA', '', ?, ?, ?)",
                          {Value(esercizio), Value(numero), Value(numDoc), Value(QDate(2026, 1, 10)), Value(stato)});
        company().execute("INSERT INTO MovimentiMagazzino (Esercizio, Numero, NumRiga, Stato) VALUES (?, ?, 1, 0)",
                          {Value(esercizio), Value(numero)});
    }
    // Builds a user whose profile has the right 'vendite\docmgr' set to NONE. These rows go
    // through cnnb, not the company connection. The session is then restarted with that user as
    // the next login, since the one already open belongs to someone else.
    void restrictAdministration() {
        db::Connection& base = *app().cnnb;
        base.execute("INSERT INTO Profiles (Profilo, Descrizione) VALUES ('Segreteria', 'Segreteria')");
        base.execute("INSERT INTO Accounts (Codice, Nominativo, Profilo, Pwd, Stato) VALUES ('rossi', 'rossi', "
                     "'Segreteria', '', 0)");
        base.execute("INSERT INTO TbUtenti2 (Codice_Utente_UT2, Codice_Ditta_UT2, Denominazione_UT2) VALUES ('rossi', "
                     "'DEMO', 'Demo')");
        base.execute("INSERT INTO Rights (Profilo, Chiave, Abilitazione) VALUES ('Segreteria', 'vendite\\docmgr', 'NONE')");
        host_.logins = {{"rossi"}};
        ASSERT_TRUE(session_->RestartSession());
    }

    // Identifies the fiscal year in documents and in Contatori, whereas anno_ is the year used in
    // TblNumeri and in dates.
    int esercizio_ = 0;
    int anno_ = 0;
};

TEST_P(DocumentAdminWindows, TypesEditorLoadsAndSavesCausalsNumberingReportsAndMailTexts) {
    company().execute("UPDATE TipiDoc SET CauAmmesse = '|VEN|XA|' WHERE Codice = 'NOTA'");
    // Flags and str1a are given values here so that the end of the test can show that saving the
    // mail subject in the same row leaves them as they were.
    company().execute("UPDATE TipiDocExt SET Flags = 12, str1a = '1' WHERE Codice = 'NOTA' AND Tipo = 'DOC'");
    auto* w = open<documents::frmTipiDoc2>("vendite\\tipidoc");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tipi di documento"));
    // Within the window area of a 1366x768 screen, below the menu and toolbars, buttons included.
    EXPECT_LE(w->sizeHint().height(), 600);
    EXPECT_LE(w->sizeHint().width(), 1300);
    EXPECT_FALSE(w->button("cmdElimina")->isEnabled());
    loadType(w, "nota");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tipi di documento - Variazione"));
    EXPECT_EQ(column(w->causalList()), (QStringList{"VEN", "XA"}));  // a list stored with a leading "|"
    EXPECT_EQ(qobject_cast<QComboBox*>(w->control("cbo(0)"))->currentText(), QStringLiteral("PA: Parcella"));
    // opt(1) stands for a type with a numbering of its own, opt(0) for one that follows another
    // type's. Saving NOTA therefore stores its own code in TipoDocNum, as checked below.
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(w->control("opt(1)"))->isChecked());
    EXPECT_EQ(column(w->reportList(), 1), QStringList{"doc.parcella.rpt"});
    EXPECT_TRUE(w->button("cmdElimina")->isEnabled());

    // The default causal adds itself once; a code in another case or one that does not exist adds nothing.
    company().execute("INSERT INTO TabCauMagaz (Codice, Descrizione) VALUES ('XB', 'Terza')");
    type(w, "txt(3)", "xb");
    // Validating the default causal is enough to put it in the allowed list, in capitals. The two
    // AddCausal calls that follow must leave the list at three codes.
    EXPECT_TRUE(w->Validate(forms::ValidateField, w->control("txt(3)")));
    w->AddCausal("Xb");
    w->AddCausal("NOPE");
    EXPECT_EQ(column(w->causalList()), (QStringList{"VEN", "XA", "XB"}));

    ScriptedInputBox inputs;
    inputs.answer(QString()).answer(QString(60, QLatin1Char('T')));  // an empty title is asked again
    w->AggiungiReport("mio.rpt");
    EXPECT_EQ(inputs.asked()[0].title, QStringLiteral("Nome del report"));
    // The title proposed is the description of the type being edited.
    EXPECT_EQ(inputs.asked()[0].proposed, QStringLiteral("Notula"));
    type(w, "txt(11)", "Oggetto");
    ASSERT_TRUE(w->Confirm());
    // The list is written back with a separator after each code and none in front: "|VEN|XA|" was
    // loaded, XB was added, and "VEN|XA|XB|" is stored.
    EXPECT_EQ(company().query("SELECT CauAmmesse FROM TipiDoc WHERE Codice = 'NOTA'").text("CauAmmesse"),
              QStringLiteral("VEN|XA|XB|"));
    EXPECT_EQ(company().query("SELECT TipoDocNum FROM TipiDoc WHERE Codice = 'NOTA'").text("TipoDocNum"),
              QStringLiteral("NOTA"));
    db::Recordset reports =
        company().query("SELECT * FROM TipiDocExt WHERE Codice = 'NOTA' AND Tipo = 'REPORT' ORDER BY CodSub");
    ASSERT_EQ(reports.recordCount(), 2);
    // The rows are ordered by CodSub, and the layout just added comes last.
    reports.moveLast();
    // The title of 60 characters is cut to 50 on saving.
    EXPECT_EQ(reports.text("str50a"), QString(50, QLatin1Char('T')));
    EXPECT_EQ(reports.text("str255"), QStringLiteral("mio.rpt"));
    const db::Recordset doc = company().query("SELECT * FROM TipiDocExt WHERE Codice = 'NOTA' AND Tipo = 'DOC'");
    EXPECT_EQ(doc.text("str255"), QStringLiteral("Oggetto"));
    EXPECT_EQ(doc.integer("Flags"), 12);
    EXPECT_EQ(doc.text("str1a"), QStringLiteral("1"));
}

// "Aggiungi" offers the shipped layouts of the type's category: the one
// confirmed is added under the title given; leaving the chooser adds nothing.
TEST_P(DocumentAdminWindows, TheLayoutChooserOfTheTypesEditorAddsTheConfirmedLayout) {
    auto* w = open<documents::frmTipiDoc2>("vendite\\tipidoc");
    ASSERT_TRUE(w);
    loadType(w, "nota");
    ScriptedPopups popups;
    ScriptedInputBox inputs;
    QStringList offered;
    // Selects the popup entry that opens the chooser of shipped layouts. The title is queued as
    // well, because it is asked for once a layout has been confirmed.
    popups.choose(QStringLiteral("modelli"));
    inputs.answer(QStringLiteral("Fattura semplice"));
    {
        // Runs in place of the dialog's own loop: it notes the layouts offered, selects one,
        // clicks the confirm button and returns the result that the click produced. It must be
        // alive when the "Aggiungi" button is clicked.
        const ScopedModalRunner chooser([&](QDialog& dialog) {
            auto& layouts = dynamic_cast<reports::frmPrtTemplate&>(dialog);
            for (int i = 0; i < layouts.list()->count(); ++i) offered << layouts.list()->item(i)->text();
            const QList<QListWidgetItem*> found = layouts.list()->findItems(QStringLiteral("doc.fattura.rpt"), Qt::MatchExactly);
            // If the layout were not offered, the selection would stay as it was, and the check of
            // the report list below would show it.
            if (!found.isEmpty()) layouts.list()->setCurrentItem(found.front());
            layouts.confirmButton()->click();
            return dialog.result();
        });
        w->button("cmdRep(0)")->click();
    }
    ASSERT_EQ(popups.shown().size(), 1u);
    EXPECT_EQ(popups.shown()[0].front().caption, QStringLiteral("Scegli tra i modelli disponibili..."));
    EXPECT_TRUE(offered.contains(QStringLiteral("doc.parcella.rpt"))) << offered.join(' ').toStdString();
    // Column 1 holds the report file and column 0 its title. The new layout goes after the one the
    // type already had.
    EXPECT_EQ(column(w->reportList(), 1), (QStringList{"doc.parcella.rpt", "doc.fattura.rpt"}));
    EXPECT_EQ(column(w->reportList(), 0).value(1), QStringLiteral("Fattura semplice"));

    popups.choose(QStringLiteral("modelli"));
    {
        // The same path, but the dialog is left without confirming. The count of questions must
        // stay at the one from the first pass.
        const ScopedModalRunner leave([](QDialog& dialog) {
            dialog.reject();
            return dialog.result();
        });
        w->button("cmdRep(0)")->click();
    }
    EXPECT_EQ(inputs.asked().size(), 1u) << "no title asked for a layout not chosen";
    EXPECT_EQ(w->reportList()->topLevelItemCount(), 2);
}

TEST_P(DocumentAdminWindows, ANewTypeNeedsCausalsAndMayFollowAnotherNumbering) {
    auto* w = open<documents::frmTipiDoc2>("vendite\\tipidoc");
    ASSERT_TRUE(w);
    // No type has this code, so the editor starts a new one. From here the test fills in one
    // requirement at a time, and Confirm has to refuse until the last one is met.
    loadType(w, "zz");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tipi di documento - Inserimento"));
    EXPECT_EQ(text(w, "txt(2)"), QStringLiteral("000"));
    type(w, "txt(1)", "Nuovo tipo");
    // The entry chosen here is stored as category FA, which the saved row shows further down.
    qobject_cast<QComboBox*>(w->control("cbo(0)"))->setCurrentIndex(1);
    const qsizetype before = prompter_.shown.size();
    EXPECT_FALSE(w->Confirm());
    EXPECT_EQ(prompter_.since(before).value(0).toStdString(), "E' necessario specificare le causali ammesse per il documento!");
    w->AddCausal("ven");
    qobject_cast<QAbstractButton*>(w->control("opt(0)"))->setChecked(true);
    // A type that follows another numbering has no series of its own to edit, so the whole panel
    // around the list is disabled.
    EXPECT_FALSE(w->seriesList()->parentWidget()->isEnabled());
    EXPECT_FALSE(w->Confirm());  // the numbering to follow is required once chosen
    type(w, "txt(14)", "nota");
    // Exported to accounting, the VAT register and its series are required.
    qobject_cast<QAbstractButton*>(w->control("chk(0)"))->setChecked(true);
    EXPECT_FALSE(w->Confirm());
    qobject_cast<QAbstractButton*>(w->control("chk(0)"))->setChecked(false);
    ASSERT_TRUE(w->Confirm());
    const db::Recordset row = company().query("SELECT * FROM TipiDoc WHERE Codice = 'ZZ'");
    EXPECT_EQ(row.text("CauAmmesse"), QStringLiteral("VEN|"));
    // "nota" was typed in small letters, and the code is stored in capitals.
    EXPECT_EQ(row.text("TipoDocNum"), QStringLiteral("NOTA"));
    EXPECT_EQ(row.text("Categoria"), QStringLiteral("FA"));

    // Following NOTA: the type shows NOTA's series, the panel disabled; NOTA cannot be deleted now.
    company().execute("INSERT INTO TblNumeri (TipoDoc, Anno, Serie, NrDoc) VALUES ('NOTA', ?, 'K', 4)", {Value(anno_)});
    // The type is loaded again because the series K was inserted after the editor last read the
    // table.
    loadType(w, "ZZ");
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(w->control("opt(0)"))->isChecked());
    EXPECT_EQ(column(w->seriesList()), QStringList{"K"});
    EXPECT_FALSE(w->seriesList()->parentWidget()->isEnabled());
    loadType(w, "NOTA");
    prompter_.answers = {PromptAnswer::Ok};
    // Deletion is refused because ZZ names NOTA as its numbering. It is the reference from another
    // type that blocks it here, and the message covers that case together with use by documents.
    EXPECT_FALSE(w->Delete());
    EXPECT_EQ(prompter_.shown.last(), QStringLiteral("Il tipo documento 'NOTA' è utilizzato da documenti o da altri "
                                                     "tipi documento: impossibile eliminarlo."));
    // ZZ itself is free: its row, numbering and extension rows go.
    company().execute("INSERT INTO TblNumeri (TipoDoc, Anno, Serie, NrDoc) VALUES ('ZZ', 2001, '', 4)");
    loadType(w, "ZZ");
    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    EXPECT_TRUE(w->Delete());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TipiDoc WHERE Codice = 'ZZ'"), 0);
    // The row inserted above belongs to 2001 and the count does not limit the year, so deleting a
    // type has to clear its numbering for years other than the open one too.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TblNumeri WHERE TipoDoc = 'ZZ'"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TipiDocExt WHERE Codice = 'ZZ'"), 0);
}

TEST_P(DocumentAdminWindows, SeriesPanelOfTheTypesEditor) {
    auto* w = open<documents::frmTipiDoc2>("vendite\\tipidoc");
    ASSERT_TRUE(w);
    // One series in the open year and one in the year before. The panel must list the first alone,
    // yet the second must still be there at the end.
    company().execute("INSERT INTO TblNumeri (TipoDoc, Anno, Serie, NrDoc) VALUES ('NOTA', ?, '', 5), "
                      "('NOTA', ?, 'X', 9)",
                      {Value(anno_), Value(anno_ - 1)});
    loadType(w, "NOTA");
    EXPECT_EQ(column(w->seriesList()), QStringList{" "});  // the empty series as a blank; other years absent
    // The button stays disabled until a series is chosen, because it acts on the chosen one.
    EXPECT_FALSE(w->button("cmdNum(2)")->isEnabled());
    w->ChooseSeries(0);
    EXPECT_TRUE(w->button("cmdNum(2)")->isEnabled());
    EXPECT_EQ(text(w, "txt(5)"), QStringLiteral("5"));
    type(w, "txt(5)", "12");
    ASSERT_TRUE(w->SaveNumerazione());
    // Saving with a series chosen updates its row: the counter goes from 5 to 12.
    EXPECT_EQ(scalar("SELECT NrDoc FROM TblNumeri WHERE TipoDoc = 'NOTA' AND Anno = ? AND Serie = ''", {Value(anno_)}), 12);
    // Leaves the chosen series, so that the next save adds a row and does not change the empty
    // series again.
    w->NuovaNumerazione();
    type(w, "txt(4)", "b");
    type(w, "txt(5)", "0");
    const qsizetype before = prompter_.shown.size();
    // A counter holds the next number to assign, so 0 is refused. The entry stays in place, and
    // correcting the number alone is enough for the second save.
    EXPECT_FALSE(w->SaveNumerazione());
    EXPECT_EQ(prompter_.since(before).value(0), QStringLiteral("Specificare una numerazione corretta!"));
    type(w, "txt(5)", "3");
    ASSERT_TRUE(w->SaveNumerazione());
    EXPECT_EQ(column(w->seriesList()), (QStringList{" ", "B"}));
    // Index 1 is series B, as the list just checked shows.
    w->ChooseSeries(1);
    prompter_.answers = {PromptAnswer::Yes};
    ASSERT_TRUE(w->DeleteNumerazione());
    EXPECT_EQ(column(w->seriesList()), QStringList{" "});
    // What remains is the empty series of this year and X of the year before.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TblNumeri WHERE TipoDoc = 'NOTA'"), 2);
}

TEST_P(DocumentAdminWindows, CounterEditorThroughItsThreeKeys) {
    // One row for each menu key. quale is the counter's code in Contatori, ending a piece of the
    // warning text. typed and stored differ where dots group the thousands: "1.250" must be stored
    // as 1250, not as 1 or 1.25.
    struct Key {
        const char* key;
        const char* quale;
        const char* caption;
        const char* ending;
        const char* typed;  // the number typed, as an office types it
        int stored;
    };
    const Key keys[] = {
        {"magazzino\\numerazione", "MVMG", "Progressivi numerazione movimenti di magazzino",
         "movimentazioni di magazzino;", "15", 15},
        {"contab\\numregriba", "RIBA", "Progressivo numerazione distinte presentazione Ri.Ba.", "distinte Ri.Ba.;",
         "1.250", 1250},
        {"contab\\numregass", "ASS", "Progressivo numerazione titoli", " titoli;", "1.500.000", 1500000},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.key);
        // Without a stored counter the dialog proposes 1, which is checked below as shown.
        company().execute("DELETE FROM Contatori WHERE CTEsercizio = ? AND CTQuale = ?",
                          {Value(esercizio_), Value(QString::fromLatin1(k.quale))});
        QString caption, warning, year, shown;
        qsizetype before = prompter_.shown.size();
        QStringList refused;
        // The command opens a modal dialog and does not return until it closes, so the steps
        // inside it are queued beforehand and run in the dialog's own event loop. The locals they
        // fill are still alive then, because RunCommand is waiting in this same scope.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<documents::frmNumMag*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            caption = dialog->windowTitle();
            warning = dialog->warning()->text();
            year = dialog->text("txt(0)");
            shown = dialog->text("txt(1)");
            dialog->setText("txt(1)", "0");
            dialog->confirmButton()->click();
            // Taken right after the refused 0, before the next steps can add messages of their
            // own. The dialog is still open at this point.
            refused = prompter_.since(before);
            // A second command while the dialog is open only brings it forward.
            dispatcher().RunCommand(QString::fromLatin1(k.key));
            EXPECT_EQ(window_.findChildren<documents::frmNumMag*>().size(), 1);
            dialog->setText("txt(1)", QString::fromLatin1(k.typed));
            // With a valid number the confirm button closes the dialog, which lets RunCommand
            // return to the loop.
            dialog->confirmButton()->click();
        });
        EXPECT_TRUE(dispatcher().RunCommand(QString::fromLatin1(k.key)));
        EXPECT_EQ(caption, QString::fromUtf8(k.caption));
        EXPECT_TRUE(warning.contains(QString::fromUtf8(k.ending))) << warning.toStdString();
        EXPECT_EQ(year, QString::number(esercizio_));
        EXPECT_EQ(shown, QStringLiteral("1"));
        EXPECT_EQ(refused.value(0), QStringLiteral("Il numero di registrazione deve essere necessariamente maggiore di 0!"));
        EXPECT_EQ(scalar("SELECT CTUltimoNumero FROM Contatori WHERE CTEsercizio = ? AND CTQuale = ?",
                         {Value(esercizio_), Value(QString::fromLatin1(k.quale))}),
                  k.stored);
    }
}

TEST_P(DocumentAdminWindows, AdministrationListLocksTheTickedDocumentsOfTheYearAndOpensThem) {
    addDocument(esercizio_, 901, 1);
    addDocument(esercizio_, 902, 2);
    addDocument(esercizio_, 903, 3);
    // A second fiscal year with one document of the same type, number 904. The list must leave it
    // out, which the count of 3 further down shows.
    company().execute("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin) VALUES (?, ?, ?, ?)",
                      {Value(esercizio_ + 50), Value(1990), Value(QDate(1990, 1, 1)), Value(QDate(1990, 12, 31))});
    addDocument(esercizio_ + 50, 904, 4);
    auto* w = open<documents::frmDocMgr>("vendite\\docmgr");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Amministrazione documenti"));
    EXPECT_FALSE(w->action("blocca")->isEnabled());
    EXPECT_GE(w->grid()->dataRowCount(), 4);  // the root lists the types
    // At the root the rows are document types, so opening row 0 must not open an editor: the list
    // stays the only window.
    w->openDocument(0);
    EXPECT_EQ(frames(), 1);
    w->chooseNode("NOTA");
    EXPECT_EQ(w->statusText(), QStringLiteral("Notula"));
    EXPECT_TRUE(w->action("bloccadettaglio")->isEnabled());
    ASSERT_EQ(w->grid()->dataRowCount(), 3);  // the other year's document is absent
    EXPECT_EQ(CutCells(w->grid(), 3), QStringList());

    ScriptedInputBox inputs;
    // No value stands for the input box being cancelled.
    inputs.answer(std::nullopt);
    w->setTicked(0, true);
    w->setTicked(2, true);
    const qsizetype before = prompter_.shown.size();
    // The action asks for a text first, and cancelling that question ends it before anything is
    // written.
    w->Exec("bloccadettaglio");
    EXPECT_EQ(prompter_.since(before), QStringList{"Nessuna modifica eseguita!"});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MovMagTestata WHERE Stato = 10"), 0);
    inputs.answer(QStringLiteral("verifica"));
    // The ticks on rows 0 and 2 outlast the cancelled attempt, so the second run needs only the
    // text.
    w->Exec("bloccadettaglio");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MovMagTestata WHERE Stato = 10 AND Numero IN (901, 903)"), 2);
    // Locking has to reach the lines as well as the headers. Each document has one line, so two
    // are expected, and the log gets one entry per document under its registration number.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MovimentiMagazzino WHERE Stato = 10"), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM LOG WHERE RifN2 IN (901, 903)"), 2);

    // Row 1 is registration 902, document number 2, the one left unticked between the two locked
    // ones.
    w->openDocument(1);
    QApplication::processEvents();
    documents::frmDoc* doc = nullptr;
    for (QMdiSubWindow* f : window_.mdiArea()->subWindowList())
        if (auto* d = qobject_cast<documents::frmDoc*>(f->widget())) doc = d;
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->TipoDoc, QStringLiteral("NOTA"));
    EXPECT_EQ(doc->NumDoc, 2);
}

// Ticks stay with their documents through the list's pages and a new order,
// and the action takes every ticked document.
TEST_P(DocumentAdminWindows, TicksStayWithTheirDocumentsThroughPagesAndOrders) {
    // The 450 documents take 900 inserts, grouped in one transaction that is committed before the
    // window reads the list.
    db::Transaction t = company().transaction();
    for (int n = 1; n <= 450; ++n) addDocument(esercizio_, 1000 + n, n);  // three pages of 200
    t.commit();
    auto* w = open<documents::frmDocMgr>("vendite\\docmgr");
    ASSERT_TRUE(w);
    w->chooseNode("NOTA");
    ASSERT_EQ(w->grid()->dataRowCount(), 450);
    w->setTicked(0, true);    // number 1, registration 1001
    w->setTicked(449, true);  // number 450 on the last page, registration 1450
    QString description;
    // Descending order swaps the ends: row 0 becomes number 450 and row 449 becomes number 1, the
    // two documents ticked before.
    ASSERT_TRUE(PopupAction(QStringLiteral("pop\\orddown"), *w->grid(), QStringLiteral("NumDoc"), {}, description));
    ASSERT_EQ(GridValue(*w->grid(), 0, QStringLiteral("NumDoc")).toInt(), 450);
    EXPECT_TRUE(GridValue(*w->grid(), 0, QStringLiteral("Selected")).toBool());
    EXPECT_TRUE(GridValue(*w->grid(), 449, QStringLiteral("Selected")).toBool());
    w->setTicked(1, true);  // number 449, registration 1449
    ScriptedInputBox inputs;
    inputs.answer(QStringLiteral("verifica"));
    w->Exec("bloccadettaglio");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MovMagTestata WHERE Stato = 10"), 3);
    // The first count shows that three documents are locked in all, this one that they are the
    // three ticked: 1001 and 1450 before the new order, 1449 after it.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MovMagTestata WHERE Stato = 10 AND Numero IN (1001, 1449, 1450)"), 3);
}

TEST_P(DocumentAdminWindows, AProfileWithoutTheAdministrationOfDocumentsIsRefusedEverywhere) {
    addDocument(esercizio_, 901, 1);
    restrictAdministration();
    // No answers are queued, because the refusal has to come before any question about a number, a
    // date or a reason.
    ScriptedInputBox inputs;  // nothing may be asked
    // Counted after the session restart, so that messages shown while logging in stay out of the
    // total.
    const qsizetype before = prompter_.shown.size();
    for (const QString& key : {QStringLiteral("vendite\\docmgr"), QStringLiteral("zaru\\docmgr"),
                               QStringLiteral("vendite\\doccambianumero\\%1\\901").arg(esercizio_),
                               QStringLiteral("vendite\\bloccadettaglio\\%1\\901").arg(esercizio_),
                               QStringLiteral("vendite\\sbloccadettaglio\\%1\\901").arg(esercizio_)}) {
        SCOPED_TRACE(key.toStdString());
        dispatcher().RunCommand(key);
        QApplication::processEvents();
        EXPECT_TRUE(test::IsRefusal(prompter_.shown.last())) << (prompter_.shown.last()).toStdString();
    }
    // One message for each of the five keys: a command may neither stay silent nor add a second
    // message to its refusal.
    EXPECT_EQ(prompter_.shown.size() - before, 5);
    EXPECT_EQ(frames(), 0);
    // The document added at the start keeps its number and its state, so the renumbering and
    // locking keys wrote nothing to it.
    EXPECT_EQ(scalar("SELECT NumDoc FROM MovMagTestata WHERE Numero = 901"), 1);
    EXPECT_EQ(scalar("SELECT Stato FROM MovMagTestata WHERE Numero = 901"), 0);
}

// Credit notes numbered after the invoices. An invoice typed in the editor
// (number n), a credit note n + 1 dated 10/05: the renumbering through its
// key refuses the credit note's number and bounds the date by it; once the
// invoice's e-invoice is written it asks first, and closing the question
// changes nothing.
TEST_P(DocumentAdminWindows, RenumberingChecksTheWholeNumberingAndAsksAboutAWrittenEInvoice) {
    // Credit notes now draw from the numbering of FATT, so a number used by one type is taken for
    // the other. Those already present are removed, and the one inserted below is the only credit
    // note that can affect the checks.
    company().execute("UPDATE TipiDoc SET TipoDocNum = 'FATT' WHERE Codice = 'NC'");
    company().execute("DELETE FROM MovMagTestata WHERE TipoDoc = 'NC'");
    auto* doc = open<documents::frmDoc>(QStringLiteral("documenti\\fatt"));
    ASSERT_TRUE(doc);
    // The editor proposes the number. It is read before saving because it is needed afterwards to
    // find the registration number of the saved invoice.
    const long long n = Value(doc->text(QStringLiteral("txt(4)"))).toInt();
    FillFeeNote(*doc);
    doc->button(0)->click();
    QApplication::processEvents();
    const long long numero =
        scalar("SELECT Numero FROM MovMagTestata WHERE Esercizio = ? AND TipoDoc = 'FATT' AND NumDoc = ?",
               {Value(esercizio_), Value(n)});
    ASSERT_GT(numero, 0) << prompter_.shown.join('|').toStdString();
    closeAll();
    company().execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, Stato) "
                      "VALUES (?, 990001, 'NC', '', ?, ?, 0)",
                      {Value(esercizio_), Value(n + 1), Value(QDate(anno_, 5, 10))});
    const QString key = QStringLiteral("vendite\\doccambianumero\\%1\\%2").arg(esercizio_).arg(numero);
    // Reads the number afresh at each call, to be compared after each attempt.
    const auto numDoc = [&] {
        return scalar("SELECT NumDoc FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?",
                      {Value(esercizio_), Value(numero)});
    };
    ScriptedInputBox inputs;

    inputs.answer(QString::number(n + 1));
    qsizetype before = prompter_.shown.size();
    dispatcher().RunCommand(key);
    // The document that holds n + 1 is the credit note, but the message names FATT, the type whose
    // numbering both share.
    EXPECT_EQ(prompter_.since(before),
              QStringList{QStringLiteral("Il documento FATT %1 è già esistente! La modifica non verrà effettuata.")
                              .arg(n + 1)});
    inputs.answer(QString::number(n + 2)).answer(std::nullopt);
    dispatcher().RunCommand(key);
    // The date must fit between the neighbours in the numbering. For n + 2 the document before is
    // the credit note of 10 May, which gives the lower limit. No later number exists, so the upper
    // limit is the end of the year.
    EXPECT_EQ(inputs.asked().back().prompt,
              QStringLiteral("Digitare la nuova data per il documento (la data deve essere compresa tra il "
                             "10/05/%1 e il 31/12/%1:")
                  .arg(anno_));
    // The number had been accepted, but cancelling the date abandons the whole change.
    EXPECT_EQ(numDoc(), n);

    QString warnings;
    ASSERT_TRUE(host::Host().Doc2XML(esercizio_, numero, &warnings)) << prompter_.shown.join('|').toStdString();
    // The log holds the path of the file written. The part after the last slash is its name, which
    // the warning must quote.
    const QString file = company()
                             .query("SELECT log FROM LOG WHERE Operazione = 'DOCFTEL' AND RifN2 = ?", {Value(numero)})
                             .text("log")
                             .section(QLatin1Char('/'), -1);
    ASSERT_TRUE(file.endsWith(QStringLiteral(".xml"))) << file.toStdString();
    const size_t asked = inputs.asked().size();
    before = prompter_.shown.size();
    // No answer is queued for this run. The warning must be the only message, and the count of
    // input questions must not move: the question about the file comes before the one about the
    // new number.
    dispatcher().RunCommand(key);
    const QStringList shown = prompter_.since(before);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith(
        QStringLiteral("Attenzione: il file XML della fattura elettronica del documento è già stato generato (") + file))
        << shown.first().toStdString();
    EXPECT_EQ(inputs.asked().size(), asked);
    EXPECT_EQ(numDoc(), n);

    prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes, PromptAnswer::Ok};
    // 12 May falls after the credit note's 10 May, so the date is inside the limits quoted
    // earlier.
    inputs.answer(QString::number(n + 2)).answer(QStringLiteral("12/05/%1").arg(anno_));
    before = prompter_.shown.size();
    dispatcher().RunCommand(key);
    // The third message, after the two questions answered with Yes.
    EXPECT_EQ(prompter_.since(before).value(2), QStringLiteral("Numero documento modificato con successo!"));
    EXPECT_EQ(numDoc(), n + 2);
}


// A counter and a document number are 32-bit on both engines: a number typed
// beyond that is refused with a message, and nothing is written (SQLite kept
// it, the server refused it in English). A counter holds the next number, so
// the highest number a column holds is refused too: the document it numbers
// would push the counter past it.
TEST_P(DocumentAdminWindows, NumbersBeyondWhatACounterHoldsAreRefused) {
    // With no counter stored for the year, the count of 0 inside the loop shows that a refused
    // number created none.
    company().execute("DELETE FROM Contatori WHERE CTEsercizio = ? AND CTQuale = 'MVMG'", {Value(esercizio_)});
    auto* w = open<documents::frmTipiDoc2>("vendite\\tipidoc");
    ASSERT_TRUE(w);
    loadType(w, "NOTA");
    for (const QString huge : {QStringLiteral("3.000.000.000"), QStringLiteral("2.147.483.647")}) {
        SCOPED_TRACE(huge.toStdString());
        QStringList counterShown;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<documents::frmNumMag*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            const qsizetype before = prompter_.shown.size();
            dialog->setText("txt(1)", huge);
            dialog->confirmButton()->click();
            counterShown = prompter_.since(before);
            // A refused number leaves the dialog open, so it has to be dismissed here or
            // RunCommand would not return.
            dialog->reject();
        });
        EXPECT_TRUE(dispatcher().RunCommand("magazzino\\numerazione"));
        EXPECT_EQ(counterShown, QStringList{"Il numero di registrazione non può superare 2.147.483.646!"});
        EXPECT_EQ(
            scalar("SELECT COUNT(*) FROM Contatori WHERE CTEsercizio = ? AND CTQuale = 'MVMG'", {Value(esercizio_)}), 0);

        // Starts a new series in the editor, which stays open behind the counter dialog, so the
        // same number is tried on the second kind of counter.
        w->NuovaNumerazione();
        type(w, "txt(4)", "Q");
        type(w, "txt(5)", huge);
        const qsizetype before = prompter_.shown.size();
        EXPECT_FALSE(w->SaveNumerazione());
        EXPECT_EQ(prompter_.since(before), QStringList{"Specificare una numerazione corretta!"});
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM TblNumeri WHERE TipoDoc = 'NOTA' AND Serie = 'Q'"), 0);
    }
    closeAll();

    // The renumbering keeps the series' counter one ahead of the new number.
    addDocument(esercizio_, 901, 1);
    ScriptedInputBox inputs;
    inputs.answer(QStringLiteral("2147483647"));
    const qsizetype before = prompter_.shown.size();
    dispatcher().RunCommand(QStringLiteral("vendite\\doccambianumero\\%1\\901").arg(esercizio_));
    EXPECT_EQ(prompter_.since(before),
              QStringList{"Numero documento non valido: il numero deve essere compreso tra 1 e 2.147.483.646."});
    // The number was the only thing asked: the refusal comes before the question about the date.
    EXPECT_EQ(inputs.asked().size(), 1u);
    EXPECT_EQ(scalar("SELECT NumDoc FROM MovMagTestata WHERE Esercizio = ? AND Numero = 901", {Value(esercizio_)}), 1);
}

VELMARP_ON_BOTH_ENGINES(DocumentAdminWindows);

}  // namespace
}  // namespace velmarp::test
