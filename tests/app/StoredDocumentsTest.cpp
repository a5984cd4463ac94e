// Every document type of the demonstration companies written in the editor
// its key opens, then opened again as a stored document: saved unchanged,
// printed to a PDF file and offered to the e-invoice export, each without a
// field refused; the professional company's own documents the same way.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "PrintDialogAnswers.h"
#include "ProgramHost.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "companies/CompanyRegistry.h"
#include "companies/frmNewAzi.h"
#include "db/Connection.h"
#include "db/RowView.h"
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"
#include "fatturapa/frmDocFTEL.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "grid/FlexGrid.h"
#include "support/PdfText.h"
#include "support/UserInput.h"
#include "support/ScriptedPopups.h"

namespace velmarp::test {
namespace {

using documents::frmDoc;

// Text shown when a typed code is not found. Several checks require it to be absent, and those
// would pass unnoticed if this wording drifted from the program's, so the two must stay the same.
// The test of the refused row code requires it to be present.
const QString kRefused = QStringLiteral("Il dato inserito non esiste in archivio.");

// Fixture that drives the document editor through menu keys and checks the outcome in the
// database, the messages shown, the printed page and the e-invoice folders. The helpers build on
// each other: open() finds the editor, writeNew() stores a document, reopenSavePrintExport() takes
// a stored one through every action, and everyType() joins the two for each type.
class StoredDocuments : public ProgramSession {
protected:
    // Fetched from the application at each call, so after RestartSession() the same helper reads
    // the company then logged on. A reference kept from before the restart should not be used
    // after it.
    db::Connection& company() { return *app().cnn; }
    // Returns the newest document editor, or null when none is open. An editor left over from an
    // earlier step would be returned if the command opened nothing, so each one is closed through
    // closeEditor() before the next key is run.
    frmDoc* open(const QString& key) {
        EXPECT_TRUE(dispatcher().RunCommand(key)) << key.toStdString();
        QCoreApplication::processEvents();
        frmDoc* last = nullptr;
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* doc = qobject_cast<frmDoc*>(sub->widget())) last = doc;
        return last;
    }
    // Builds the key of a stored document in the current financial year. Type FATT, year 2026 and
    // number 12 give documenti\FATT\2026\\12, with two backslashes before the number.
    QString documentKey(const QString& type, long long numDoc) {
        return QStringLiteral("documenti\\%1\\%2\\\\%3").arg(type).arg(app().context().AnnoEsercizio).arg(numDoc);
    }
    // Closes the editor and makes sure it is gone before going on. The pointer passed in must not
    // be used afterwards.
    void closeEditor(frmDoc* doc) {
        prompter_.answers = {PromptAnswer::Yes};  // leaving it as it is stored
        doc->close();
        QCoreApplication::processEvents();
        // processEvents() does not deliver deferred deletions posted at this loop level, so they
        // are sent explicitly. Without this the closed editor could still be among the windows
        // open() looks through.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // An answer that was not needed is dropped, or it would reply to the first question of the
        // next step.
        prompter_.answers.clear();
    }
    // One fee of 100,00 on the first row.
    static void typeFee(frmDoc* doc) {
        FlexGrid* g = doc->grid();
        // Amounts are typed the Italian way, with a decimal comma. At quantity 1 and a rate of 22
        // the document comes to 122,00, the total the change test starts from.
        const std::pair<const char*, const char*> cells[] = {
            {"articolo", "CONS"}, {"descrizione", "Consulenza"}, {"UM", "NR"}, {"Qta", "1"},
            {"prezzo", "100,00"}, {"codiva", "22"},              {"%iva", "22"}, {"TipoZaru", "0"}};
        for (const auto& [key, text] : cells) {
            const int col = g->ColByName(QString::fromLatin1(key));
            // A column the grid of this type does not have gives a negative index and is skipped,
            // so the same list serves every document type. Row 1 is the first row of the document.
            if (col >= 0) g->setTextMatrix(1, col, QString::fromUtf8(text));
        }
    }
    // A document of that type typed by hand: a client, its payment terms, one fee.
    void writeNew(const QString& type, const QString& client = QStringLiteral("000002")) {
        frmDoc* doc = open(QStringLiteral("documenti\\") + type);
        // An ASSERT leaves just this helper, not the test that called it. Callers that cannot go
        // on without the document check for a fatal failure themselves.
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(doc->isNewDocument());
        // Client and payment terms are set directly in their controls, without the validation that
        // would fill in the client's defaults. That path has its own test, on a company made from
        // the demonstration.
        forms::SetControlText(doc->control(QStringLiteral("txt(8)")), client);
        forms::SetControlText(doc->control(QStringLiteral("txt(15)")), QStringLiteral("BB"));
        typeFee(doc);
        const qsizetype before = prompter_.shown.size();
        doc->button(0)->click();
        QCoreApplication::processEvents();
        // After a save the window is emptied for the next document. The callers then look for the
        // stored row in MovMagTestata, which is the evidence that something was written.
        EXPECT_TRUE(doc->isNewDocument()) << type.toStdString() << ": " << prompter_.since(before).join('|').toStdString();
        closeEditor(doc);
    }
    // The invoice of that number exported by the editor's action "doc\doc2XML"; what was shown.
    QString exportFromTheEditor(long long numDoc) {
        frmDoc* doc = open(documentKey(QStringLiteral("FATT"), numDoc));
        const qsizetype before = prompter_.shown.size();
        // A function that returns a value cannot use ASSERT, so a missing editor is skipped and
        // the callers notice from the file or the log that no export took place.
        if (doc) {
            // Enough agreement for the questions an export may ask; closeEditor() replaces
            // whatever is left. Messages shown while closing are part of the returned text too.
            prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes, PromptAnswer::Yes};
            doc->ExecAzione(QStringLiteral("doc\\doc2XML"));
            QCoreApplication::processEvents();
            closeEditor(doc);
        }
        return prompter_.since(before).join('|');
    }
    // The latest invoice: its registration and document numbers.
    db::Recordset latestInvoice() {
        // Sorted by registration number downwards, so the first row, the one the field readers
        // use, is the invoice registered last.
        return company().query(
            QStringLiteral("SELECT Numero, NumDoc FROM MovMagTestata WHERE TipoDoc = 'FATT' ORDER BY Numero DESC"));
    }
    // A new invoice of the professional demonstration, exported from its editor.
    struct ExportedInvoice {
        // Registration number, the one the log stores in RifN2. It can be taken again after a
        // deletion, unlike the file name, which is why the tests follow both.
        long long numero = 0;
        long long numDoc = 0;
        QString file;  // its file's name, waiting in the work folder
    };
    // The order matters: the log row that names the file exists only after the export, and the
    // export needs the number the save assigned. An invoice that could not be written returns
    // early with an empty file name.
    ExportedInvoice newExportedInvoice() {
        loginToProfessionalDemo();
        ExportedInvoice made;
        writeNew(QStringLiteral("FATT"));
        if (::testing::Test::HasFatalFailure()) return made;
        made.numero = latestInvoice().integer(QStringLiteral("Numero"));
        made.numDoc = latestInvoice().integer(QStringLiteral("NumDoc"));
        exportFromTheEditor(made.numDoc);
        made.file = exportedFile(made.numero);
        return made;
    }
    // The name of the latest file the log holds for registration `numero`.
    QString exportedFile(long long numero) {
        // The log holds the file with its folder and a document may have been exported more than
        // once, so the highest ID is taken and the folder is cut off.
        return QFileInfo(company()
                             .query(QStringLiteral("SELECT log FROM LOG WHERE Operazione = 'DOCFTEL' AND RifN2 = ? "
                                                   "ORDER BY ID DESC"),
                                    {Value(numero)})
                             .text(QStringLiteral("log")))
            .fileName();
    }
    // Opened again by its key: saved unchanged, printed, offered to the export.
    void reopenSavePrintExport(const QString& type, long long numDoc) {
        SCOPED_TRACE(documentKey(type, numDoc).toStdString());
        // ID and site are read before the editor touches the document: the site is compared after
        // the save, and the ID tells whether the export dialog was given the right document.
        const db::Recordset h = company().query(
            QStringLiteral("SELECT ID, Deposito FROM MovMagTestata WHERE TipoDoc = ? AND NumDoc = ? ORDER BY Numero"),
            {Value(type), Value(numDoc)});
        ASSERT_FALSE(h.isEmpty());
        const long long id = h.integer(QStringLiteral("ID"));

        frmDoc* doc = open(documentKey(type, numDoc));
        ASSERT_NE(doc, nullptr);
        // The save check below depends on this: the window goes from a stored document to a new
        // one, and that change shows the save went through.
        ASSERT_FALSE(doc->isNewDocument());
        qsizetype before = prompter_.shown.size();
        // The demonstration holds a blocked client: the user goes on all the same.
        prompter_.answers = {PromptAnswer::Yes};
        // A document whose confirm button is disabled cannot be saved again; it goes on to the
        // print and the export.
        if (doc->button(0)->isEnabled()) {
            doc->button(0)->click();
            QCoreApplication::processEvents();
            EXPECT_FALSE(prompter_.since(before).contains(kRefused)) << prompter_.since(before).join('|').toStdString();
            EXPECT_TRUE(doc->isNewDocument()) << "saved unchanged, the window is emptied: "
                                              << prompter_.since(before).join('|').toStdString();
            // Saving without a change must not move the document to another site.
            EXPECT_EQ(company().query(QStringLiteral("SELECT Deposito FROM MovMagTestata WHERE ID = ?"), {Value(id)})
                          .text(QStringLiteral("Deposito")),
                      h.text(QStringLiteral("Deposito")));
        }
        closeEditor(doc);

        // The save emptied the window, so the document is opened a second time for the print and
        // the export.
        doc = open(documentKey(type, numDoc));
        ASSERT_NE(doc, nullptr);
        const QString pdf = out_.filePath(QStringLiteral("%1-%2.pdf").arg(type).arg(numDoc));
        before = prompter_.shown.size();
        prompter_.answers = {PromptAnswer::Yes};
        {
            // The popup choice and the dialog answers have to be in place before the click, as
            // both are asked for while the print is running. Both helpers end with the block,
            // ahead of the checks.
            ScriptedPopups popups;
            popups.choose(QStringLiteral("001"));
            const auto runner = AnswerPdf(pdf);
            doc->button(4)->click();
        }
        EXPECT_FALSE(prompter_.since(before).contains(kRefused)) << prompter_.since(before).join('|').toStdString();
        // Stops here if no file was written, showing the messages that may explain it, since the
        // next line reads the file.
        ASSERT_TRUE(QFileInfo::exists(pdf)) << prompter_.since(before).join('|').toStdString();
        EXPECT_TRUE(PdfText(pdf).contains(QString::number(numDoc)));

        // Only types that can become an e-invoice have this button enabled; for the others the
        // check ends with the print.
        if (doc->button(20)->isEnabled()) {
            before = prompter_.shown.size();
            prompter_.answers = {PromptAnswer::Yes};
            doc->button(20)->click();
            QCoreApplication::processEvents();
            EXPECT_FALSE(prompter_.since(before).contains(kRefused)) << prompter_.since(before).join('|').toStdString();
            auto* dialog = window_.findChild<documents::frmDocFTEL*>();
            ASSERT_NE(dialog, nullptr);
            // The dialog must have received exactly this document and no other. It is closed
            // without exporting, so no file is generated here.
            EXPECT_EQ(dialog->IDDocs, std::vector<long long>{id});
            dialog->close();
            // The dialog is really destroyed before the next document; findChild() could otherwise
            // return the old one, with the old ID.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        closeEditor(doc);
    }
    // Writes one new document of each type in TipiDoc and takes it through the whole round. The
    // codes are collected before the loop, so no reading of the table is open while documents are
    // being written through the same connection.
    void everyType() {
        QStringList types;
        company().forEachRow(QStringLiteral("SELECT Codice FROM TipiDoc ORDER BY Codice"), {}, [&](const db::RowView& v) {
            types << v.value(0).toText();
            return true;
        });
        // An empty table would let the loop, and with it the test, pass without checking anything.
        ASSERT_FALSE(types.isEmpty());
        for (const QString& type : types) {
            SCOPED_TRACE(type.toStdString());
            writeNew(type);
            // The highest registration number of the type belongs to the document just written,
            // even where the company already held others.
            const db::Recordset h = company().query(
                QStringLiteral("SELECT NumDoc, Deposito FROM MovMagTestata WHERE TipoDoc = ? ORDER BY Numero DESC"),
                {Value(type)});
            ASSERT_FALSE(h.isEmpty());
            // writeNew() leaves the site field alone, so this is the value the save itself
            // supplied.
            EXPECT_EQ(h.text(QStringLiteral("Deposito")), QStringLiteral("000")) << "an empty site is stored as the main one";
            reopenSavePrintExport(type, h.integer(QStringLiteral("NumDoc")));
        }
    }
    // Temporary folder for the printed files, named by type and number so that documents do not
    // overwrite each other's page.
    QTemporaryDir out_;
};

TEST_P(StoredDocuments, EveryTypeOfTheDemoCompanySavesAgainPrintsAndExports) {
    login();
    everyType();
}

TEST_P(StoredDocuments, EveryTypeOfTheProfessionalDemoAndItsOwnDocumentsSaveAgainPrintAndExport) {
    loginToProfessionalDemo();
    // The list is complete before the first document is opened. The company's own documents go
    // first, as everyType() adds new ones that would otherwise be taken twice.
    std::vector<std::pair<QString, long long>> stored;
    company().forEachRow(QStringLiteral("SELECT TipoDoc, NumDoc FROM MovMagTestata ORDER BY Numero"), {},
                         [&](const db::RowView& v) {
                             stored.emplace_back(v.value(0).toText(), v.value(1).toInt());
                             return true;
                         });
    ASSERT_FALSE(stored.empty());
    for (const auto& [type, numDoc] : stored) reopenSavePrintExport(type, numDoc);
    everyType();
}

// A code the archive does not hold left in a row of a stored note: the save
// refuses it at its cell before writing anything, and the note stays as stored.
TEST_P(StoredDocuments, ARowCodeNotInTheArchiveIsRefusedAtItsCellBeforeTheSave) {
    loginToProfessionalDemo();
    // Chooses a note in a state below 5 that has at least one stored row, so that row 1 of the
    // grid holds something to spoil. Rows belong to a note by financial year and registration
    // number together.
    const db::Recordset note = company().query(QStringLiteral(
        "SELECT t.NumDoc, t.Esercizio, t.Numero FROM MovMagTestata t WHERE t.TipoDoc = 'PROF' AND t.Stato < 5 AND EXISTS "
        "(SELECT 1 FROM MovimentiMagazzino m WHERE m.Esercizio = t.Esercizio AND m.Numero = t.Numero) ORDER BY t.NumDoc"));
    ASSERT_FALSE(note.isEmpty());
    const long long numDoc = note.integer(QStringLiteral("NumDoc"));
    // Reads the article codes afresh at each call, in row order. Called before the cases and after
    // them, it shows whether a refused save wrote, dropped or moved a row.
    const auto storedRows = [&] {
        QStringList rows;
        company().forEachRow(QStringLiteral("SELECT Articolo FROM MovimentiMagazzino WHERE Esercizio = ? AND Numero = ? "
                                            "ORDER BY NumRiga"),
                             {note.value(QStringLiteral("Esercizio")), note.value(QStringLiteral("Numero"))},
                             [&](const db::RowView& v) {
                                 rows << v.value(0).toText();
                                 return true;
                             });
        return rows;
    };
    const QStringList before = storedRows();
    // One wrong code at a time, each in another column, so that each refusal can be tied to its
    // own cell.
    const struct {
        const char* column;
        const char* code;
    } cases[] = {{"articolo", "NONESISTE"}, {"codiva", "Z9"}, {"UM", "ZZ"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        frmDoc* doc = open(documentKey(QStringLiteral("PROF"), numDoc));
        ASSERT_NE(doc, nullptr);
        FlexGrid* g = doc->grid();
        const int col = g->ColByName(QString::fromLatin1(c.column));
        ASSERT_GE(col, 0);
        // The code is written straight into the cell, not typed through the cell editor, so it is
        // still there when the save looks at the rows.
        g->setTextMatrix(1, col, QString::fromLatin1(c.code));
        const qsizetype shown = prompter_.shown.size();
        prompter_.answers = {PromptAnswer::Yes};  // a blocked client is gone on with
        doc->button(0)->click();
        QCoreApplication::processEvents();
        const QString messages = prompter_.since(shown).join('|');
        EXPECT_TRUE(messages.contains(kRefused)) << messages.toStdString();
        // The refusal must come from the check of the field and not as an error raised further on,
        // for instance by the database.
        EXPECT_FALSE(messages.contains(QStringLiteral("Errore"))) << messages.toStdString();
        // The window still holds the stored note. A completed save would have emptied it and made
        // it a new document.
        EXPECT_FALSE(doc->isNewDocument()) << "not saved";
        EXPECT_EQ(g->Row(), 1);
        EXPECT_EQ(g->Col(), col) << "the cell refused is the current one";
        // The editor is left with the wrong code in it and opened afresh for the next case, so the
        // codes do not pile up.
        closeEditor(doc);
    }
    EXPECT_EQ(storedRows(), before);
}

// An invoice exported from its editor, then deleted there: the deletion names
// its file before the question and, once done, sets the file still waiting
// aside in "Sostituiti", naming it, so that it is not sent for an invoice that
// no longer exists; the next invoice, of another client, takes its
// registration number and shows no e-invoice, and its own export asks nothing
// about the deleted invoice's file.
TEST_P(StoredDocuments, ADeletedInvoicesEinvoiceStaysItsOwn) {
    ExportedInvoice made;
    // The helper reports its failures through ASSERT, which ends only the helper; this wrapper
    // ends the test as well, before an empty number or file name is used.
    ASSERT_NO_FATAL_FAILURE(made = newExportedInvoice());
    const long long numero = made.numero;
    const long long numDoc = made.numDoc;
    // Just one export has been made for this registration number, so no ordering is needed. The
    // query is repeated in other words at the end, where the count must have grown to 2.
    const QString logged = company()
                               .query(QStringLiteral("SELECT log FROM LOG WHERE Operazione = 'DOCFTEL' AND RifN2 = ?"),
                                      {Value(numero)})
                               .text(QStringLiteral("log"));
    const QString file = QFileInfo(logged).fileName();
    ASSERT_TRUE(file.endsWith(QStringLiteral(".xml"))) << logged.toStdString();
    const QDir work(host::Host().EinvoiceWorkFolder());
    // The file has to be waiting here first, or its absence after the deletion would prove
    // nothing.
    ASSERT_TRUE(work.exists(file));

    frmDoc* doc = open(documentKey(QStringLiteral("FATT"), numDoc));
    ASSERT_NE(doc, nullptr);
    qsizetype before = prompter_.shown.size();
    prompter_.answers = {PromptAnswer::Yes};
    doc->button(documents::doc_detail::Elimina)->click();
    QCoreApplication::processEvents();
    // Holds everything shown from the click on, in order: the first entry is the question with its
    // warning, the last is the notice about the file set aside.
    const QStringList asked = prompter_.since(before);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("Attenzione: la fattura elettronica del documento è stata "
                                                        "generata nel file %1, ancora nella cartella %2.")
                                             .arg(file, QDir::toNativeSeparators(work.absolutePath()))))
        << asked.first().toStdString();
    EXPECT_TRUE(asked.first().contains(QStringLiteral("un file non ancora inviato verrà spostato nella cartella "
                                                      "\"Sostituiti\" e non dovrà essere inviato.")))
        << asked.first().toStdString();
    EXPECT_TRUE(asked.first().contains(QStringLiteral("\n\nEliminare il documento N° %1 del ").arg(numDoc)))
        << asked.first().toStdString();
    EXPECT_TRUE(company()
                    .query(QStringLiteral("SELECT ID FROM MovMagTestata WHERE Numero = ?"), {Value(numero)})
                    .isEmpty())
        << prompter_.since(before).join('|').toStdString();
    EXPECT_FALSE(work.exists(file)) << "nothing waits to be sent for a deleted invoice";
    EXPECT_TRUE(work.exists(QStringLiteral("Sostituiti/") + file));
    EXPECT_EQ(asked.last(), QStringLiteral("Il file XML %1 del documento eliminato non dovrà essere inviato: è stato "
                                           "spostato nella cartella %2.")
                                .arg(file, QDir::toNativeSeparators(work.filePath(QStringLiteral("Sostituiti")))))
        << asked.join('|').toStdString();
    closeEditor(doc);

    // Another client than the default one of writeNew(), so the new invoice clearly differs from
    // the deleted one.
    ASSERT_NO_FATAL_FAILURE(writeNew(QStringLiteral("FATT"), QStringLiteral("000001")));
    // The rest depends on this. The log is searched by registration number, so with the number
    // taken again the row of the deleted invoice matches the new one too, and the program must
    // tell the two apart.
    ASSERT_EQ(latestInvoice().integer(QStringLiteral("Numero")), numero) << "the number given back is taken again";
    doc = open(documentKey(QStringLiteral("FATT"), latestInvoice().integer(QStringLiteral("NumDoc"))));
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->xmlLabel()->text().contains(file)) << doc->xmlLabel()->text().toStdString();
    closeEditor(doc);
    const QString shown = exportFromTheEditor(latestInvoice().integer(QStringLiteral("NumDoc")));
    EXPECT_FALSE(shown.contains(file)) << shown.toStdString();
    EXPECT_TRUE(work.exists(QStringLiteral("Sostituiti/") + file)) << "the deleted invoice's file stays set aside";
    // One row from the export of the deleted invoice and one from the export just made, both under
    // the same number: deleting an invoice does not remove its row from the log.
    EXPECT_EQ(company()
                  .query(QStringLiteral("SELECT COUNT(*) AS n FROM LOG WHERE Operazione = 'DOCFTEL' AND RifN2 = ?"),
                         {Value(numero)})
                  .integer(QStringLiteral("n")),
              2)
        << shown.toStdString();
}

// An exported invoice reopened by its key, its price changed, "Conferma": the
// save first names the file written and says that a file already sent cannot
// be replaced (a credit note is needed). "No" keeps the invoice as stored and
// its file waiting; "Sì" saves the change, sets the file aside in
// "Sostituiti" so that it cannot be sent by mistake, and the XML mark says the
// file must be generated again; a new export then asks nothing.
TEST_P(StoredDocuments, AChangeToAnExportedInvoiceSetsItsWaitingFileAside) {
    ExportedInvoice made;
    ASSERT_NO_FATAL_FAILURE(made = newExportedInvoice());
    const long long numero = made.numero;
    const long long numDoc = made.numDoc;
    const QString file = made.file;
    ASSERT_TRUE(file.endsWith(QStringLiteral(".xml"))) << file.toStdString();
    const QDir work(host::Host().EinvoiceWorkFolder());
    ASSERT_TRUE(work.exists(file));
    // Queries the database at each call, so it tells what is stored and not what the open window
    // shows.
    const auto total = [&] {
        return company()
            .query(QStringLiteral("SELECT Totale FROM MovMagTestata WHERE Numero = ?"), {Value(numero)})
            .money(QStringLiteral("Totale"));
    };
    // The fee of 100,00 plus 22% tax.
    ASSERT_EQ(total(), Money::fromInt(122));

    frmDoc* doc = open(documentKey(QStringLiteral("FATT"), numDoc));
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->isNewDocument());
    FlexGrid* grid = doc->grid();
    const int price = grid->ColByName(QStringLiteral("prezzo"));
    // The cell is made current first, so that the keys sent to the grid's editor go to the price.
    // Ctrl+A selects the old price and the typed one replaces it.
    grid->MoveTo(1, price);
    QTest::keyClick(grid->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(grid->editor(), QStringLiteral("150,00"));
    // The cell and its editor are given the same text, so they agree when the click below leaves
    // the cell.
    grid->setTextMatrix(1, price, QStringLiteral("150,00"));
    grid->editor()->setText(QStringLiteral("150,00"));
    // Clicking another cell of the row ends the editing of the price. The inner model does not
    // count the fixed rows, so grid row 1 becomes model row 0 when there is one fixed row.
    ClickCell(grid->innerGrid(), grid->innerGrid()->model()->index(1 - grid->FixedRows(),
                                                                    grid->ColByName(QStringLiteral("descrizione"))));
    // The warning under test concerns a changed document, so the change must have been registered
    // before confirming.
    ASSERT_TRUE(doc->isModified());

    struct Step {
        PromptAnswer answer;
        // Total expected in the database after the answer: still 122 after No, and 150 + 33 of tax
        // = 183 after Yes.
        Money total;
        bool waiting;  // the file still in the work folder
    } steps[] = {{PromptAnswer::No, Money::fromInt(122), true}, {PromptAnswer::Yes, Money::fromInt(183), false}};
    // No comes first because it must leave everything as it was. The same window, still holding
    // the new price, is then confirmed again with Yes.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.answer == PromptAnswer::Yes ? "Sì" : "No");
        const qsizetype before = prompter_.shown.size();
        // The first answer is for the warning about the file; the others agree to whatever the
        // save may ask next.
        prompter_.answers = {step.answer, PromptAnswer::Yes, PromptAnswer::Yes};
        doc->button(documents::doc_detail::Conferma)->click();
        QCoreApplication::processEvents();
        // What No left unused must not answer a question of the next step.
        prompter_.answers.clear();
        const QStringList shown = prompter_.since(before);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Attenzione: la fattura elettronica del documento è stata "
                                                            "generata nel file %1, ancora nella cartella %2")
                                                 .arg(file, QDir::toNativeSeparators(work.absolutePath()))))
            << shown.first().toStdString();
        EXPECT_TRUE(shown.first().contains(QStringLiteral("Un file già inviato non può essere sostituito: per "
                                                          "correggere il documento occorre una nota di credito")))
            << shown.first().toStdString();
        EXPECT_EQ(total(), step.total) << shown.join('|').toStdString();
        EXPECT_EQ(work.exists(file), step.waiting);
        // The file is in one folder or the other: moved when the change is saved, and neither lost
        // nor copied.
        EXPECT_EQ(work.exists(QStringLiteral("Sostituiti/") + file), !step.waiting);
    }
    closeEditor(doc);

    // Opened again because the mark is read for a stored document, and the save has emptied the
    // window.
    doc = open(documentKey(QStringLiteral("FATT"), numDoc));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->xmlLabel()->text().startsWith(
        QStringLiteral("XML da generare di nuovo, documento modificato dopo il file %1").arg(file)))
        << doc->xmlLabel()->text().toStdString();
    closeEditor(doc);

    // Exported again: nothing waits, nothing is asked; the mark names the new file.
    const QString shown = exportFromTheEditor(numDoc);
    // The log now has two rows for this invoice, and the one with the higher ID names the new
    // file.
    const QString again = exportedFile(numero);
    EXPECT_NE(again, file);
    EXPECT_TRUE(work.exists(again)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(file)) << shown.toStdString();
    doc = open(documentKey(QStringLiteral("FATT"), numDoc));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->xmlLabel()->text().startsWith(QStringLiteral("XML generato: ") + again))
        << doc->xmlLabel()->text().toStdString();
    closeEditor(doc);
}

// "Nuova azienda" from the professional demonstration with its clients,
// suppliers and services but without its price lists: what the copy keeps
// names no list it lacks, and the first invoice typed to a copied client,
// whose code fills in the client's defaults, is saved.
TEST_P(StoredDocuments, ACompanyMadeWithTheDemosClientsInvoicesThem) {
    loginToProfessionalDemo();
    // Without clients that name a price list, finding none in the new company further down would
    // say nothing about the copy.
    ASSERT_GT(company().query(QStringLiteral("SELECT COUNT(*) FROM TbClient WHERE cmclcolist = 'BASE'")).value(0).toInt(), 0)
        << "the demonstration's clients name its base list";
    {
        // The window is not run as a modal dialog: the test fills its controls directly and reads
        // the result after the click on OK.
        frmNewAzi window(app(), 0, QString(), &window_);
        // The fields are taken by position, the first for the code and the second for the name. A
        // field added before them in the window would shift both.
        const QList<QLineEdit*> fields = window.findChildren<QLineEdit*>();
        ASSERT_GE(fields.size(), 2);
        fields[0]->setText(QStringLiteral("STUDIO"));
        fields[1]->setText(QStringLiteral("Studio nuovo"));
        QComboBox* sourceBox = window.findChild<QComboBox*>();
        ASSERT_NE(sourceBox, nullptr);
        sourceBox->setCurrentIndex(sourceBox->findText(QStringLiteral("DEMO_P")));
        // Boxes are recognised by their caption. Only clients with suppliers and articles with
        // services are ticked; the price lists are left out on purpose, as that gap is what the
        // test is about.
        for (QCheckBox* box : window.findChildren<QCheckBox*>())
            if (box->text() == QLatin1String("Riporta anagrafiche clienti e fornitori") ||
                box->text() == QLatin1String("Riporta anagrafiche articoli e servizi"))
                box->setChecked(true);
        for (QPushButton* b : window.findChildren<QPushButton*>())
            if (b->text() == QLatin1String("OK")) b->click();
        // Also catches a caption that no longer matches: with no button clicked the result is not
        // Accepted.
        ASSERT_EQ(window.result(), QDialog::Accepted) << prompter_.shown.join('|').toStdString();
    }
    // The login has to be queued before the restart, which asks for it.
    host_.logins = {{QStringLiteral("Administrator"), QStringLiteral("STUDIO")}};
    ASSERT_TRUE(session_->RestartSession());
    ASSERT_EQ(app().session().IDAzienda, QStringLiteral("STUDIO"));
    EXPECT_EQ(company().query(QStringLiteral("SELECT COUNT(*) FROM TabLis")).value(0).toInt(), 0);
    EXPECT_GT(company().query(QStringLiteral("SELECT COUNT(*) FROM TbClient")).value(0).toInt(), 0);
    // The copied clients must have lost their references to lists and contracts, since the tables
    // that would explain them were not copied along.
    EXPECT_EQ(company()
                  .query(QStringLiteral("SELECT COUNT(*) FROM TbClient WHERE cmclcolist IS NOT NULL OR contratto IS "
                                        "NOT NULL"))
                  .value(0)
                  .toInt(),
              0);

    frmDoc* doc = open(QStringLiteral("documenti\\FATT"));
    ASSERT_NE(doc, nullptr);
    QWidget* client = doc->control(QStringLiteral("txt(8)"));
    forms::SetControlText(client, QStringLiteral("000002"));
    // Unlike writeNew(), this runs the validation of the client field, which brings the client's
    // defaults into the document. A reference to a missing list would arrive here and be refused
    // at the save.
    ASSERT_TRUE(doc->Validate(forms::ValidateField, client)) << prompter_.shown.join('|').toStdString();
    EXPECT_EQ(doc->text(QStringLiteral("txt(14)")), QString()) << "no list the company lacks";
    typeFee(doc);
    const qsizetype before = prompter_.shown.size();
    doc->button(0)->click();
    QCoreApplication::processEvents();
    // Counted in the database: exactly one invoice, the one typed here, as this company was made
    // without documents.
    EXPECT_EQ(company().query(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata WHERE TipoDoc = 'FATT'")).value(0).toInt(),
              1)
        << prompter_.since(before).join('|').toStdString();
    closeEditor(doc);
}

// "Nuova azienda" with "copia completa" from the professional demonstration:
// the copy's log names the source's e-invoice files, yet exporting a copied
// invoice in the copy neither asks about nor moves the source's waiting file,
// which stays in the source's work folder, to be sent.
TEST_P(StoredDocuments, ACopysExportLeavesTheSourcesWaitingFileAlone) {
    ExportedInvoice made;
    ASSERT_NO_FATAL_FAILURE(made = newExportedInvoice());
    const long long numero = made.numero;
    const long long numDoc = made.numDoc;
    const QString file = made.file;
    const QDir work(host::Host().EinvoiceWorkFolder());
    ASSERT_TRUE(work.exists(file)) << file.toStdString();
    // The identity the copy is given again, as the office types it in its company record.
    const db::Dialect& d = company().dialect();
    // Some of these column names hold spaces or a hyphen, so they are quoted by the dialect of the
    // engine in use before they go into a statement.
    QStringList identity;
    for (const char* column : {"DtIndirizzo", "DtCitta", "DtCap", "Prov", "Nazione", "Tel1", "DtE-mail",
                               "DtPartita IVA", "DtCodice Fiscale", "DtNumero Iscrizione Rea", "PrvREA"})
        identity << d.identifier(QString::fromLatin1(column));
    // Read while the source company is still the current one; after the restart company() is the
    // copy.
    const db::Recordset source = company().query("SELECT " + identity.join(", ") + " FROM Ditta");

    {
        frmNewAzi window(app(), 0, QString(), &window_);
        const QList<QLineEdit*> fields = window.findChildren<QLineEdit*>();
        ASSERT_GE(fields.size(), 2);
        fields[0]->setText(QStringLiteral("COPIA"));
        fields[1]->setText(QStringLiteral("Copia dello studio"));
        QComboBox* sourceBox = window.findChild<QComboBox*>();
        ASSERT_NE(sourceBox, nullptr);
        sourceBox->setCurrentIndex(sourceBox->findText(QStringLiteral("DEMO_P")));
        // Only the full copy is ticked. It brings the documents and the log along, which the
        // checks on the copied invoice rely on.
        for (QCheckBox* box : window.findChildren<QCheckBox*>())
            if (box->text() == QLatin1String("Esegui una copia completa dell'azienda")) box->setChecked(true);
        for (QPushButton* b : window.findChildren<QPushButton*>())
            if (b->text() == QLatin1String("OK")) b->click();
        ASSERT_EQ(window.result(), QDialog::Accepted) << prompter_.shown.join('|').toStdString();
    }
    // The new company must be found in the company register before a login into it is tried.
    const std::optional<CompanyRecord> copy = FindCompany(*app().cnnb, QStringLiteral("COPIA"));
    ASSERT_TRUE(copy);

    // Logged off and on into the copy.
    host_.logins = {{QStringLiteral("Administrator"), QStringLiteral("COPIA")}};
    ASSERT_TRUE(session_->RestartSession());
    ASSERT_EQ(app().session().IDAzienda, QStringLiteral("COPIA"));
    std::vector<Value> values;
    // Values are taken by position, in the order of the identity list that built both the SELECT
    // and the UPDATE.
    for (int i = 0; i < identity.size(); ++i) values.push_back(source.value(i));
    // Joining with " = ?, " and adding a last " = ?" gives each column its own placeholder:
    // columns A and B become A = ?, B = ?. The order must match the values.
    company().execute("UPDATE Ditta SET " + identity.join(" = ?, ") + " = ?", values);
    // Sets the scene: the copied log row points to a file of the other company, under the same
    // registration number.
    ASSERT_EQ(exportedFile(numero), file) << "the copy's log names the source's file";
    // Called after the login so that the folders are prepared for the copy before its work folder
    // is asked for.
    host::Host().EinvoiceFoldersInit();
    const QDir copyWork(host::Host().EinvoiceWorkFolder());
    // With a shared folder the checks below could not tell whose file was touched, so the test
    // stops if the two paths are equal and prints the settings they come from.
    ASSERT_NE(copyWork.absolutePath(), work.absolutePath())
        << company().query("SELECT Valore FROM AziendaCFG WHERE Parametro = 'FTELFolderOUTTmp'").text("Valore").toStdString()
        << " " << app().DBAzienda.toStdString() << " " << work.absolutePath().toStdString();

    const QString shown = exportFromTheEditor(numDoc);
    EXPECT_FALSE(shown.contains(file)) << shown.toStdString();
    EXPECT_TRUE(work.exists(file)) << "the source's file still waits to be sent";
    // The source's file was not set aside either: the copy's export replaces nothing that belongs
    // to another company.
    EXPECT_FALSE(work.exists(QStringLiteral("Sostituiti/") + file));
    const QString written = exportedFile(numero);
    // The latest log row of the copy now names a file of its own, which must lie in the copy's
    // work folder.
    EXPECT_NE(written, file);
    EXPECT_TRUE(copyWork.exists(written)) << shown.toStdString();
}


// Supplies the parameter for the tests of this fixture, which GoogleTest would otherwise leave out
// of the run.
VELMARP_ON_BOTH_ENGINES(StoredDocuments);

}  // namespace
}  // namespace velmarp::test
