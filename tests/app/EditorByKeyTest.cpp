// The document editor opened as a user opens it, by "documenti\<type>"
// through the dispatcher on the demonstration company: the header rules (the
// date within the series and the fiscal year, the payment and accounting
// fields, the price list, the causal's warehouse), the number a new document
// takes within its numbering, the client's notes window while moving between
// stored documents, and the actions that need a stored document.

#include <QCheckBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "FeeNoteEntry.h"
#include "ProgramSession.h"
#include "app/cApplication.h"
#include "editor/frmDoc.h"
#include "editor/frmDocParts.h"
#include "editor/frmNoteDoc.h"
#include "forms/ControlValue.h"
#include "forms/FieldError.h"
#include "forms/FormControls.h"
#include "forms/ValidationCodes.h"
#include "support/ScriptedInputBox.h"
#include "support/ScriptedPopups.h"

namespace velmarp::test {
namespace {

using documents::frmDoc;

class EditorByKey : public ProgramSession {
protected:
    void SetUp() override {
        ProgramSession::SetUp();
        login();
        esercizio_ = app().context().Esercizio;
        year_ = app().context().AnnoEsercizio;
        // The invoices of these tests have a series of their own.
        exec("UPDATE TipiDoc SET DocSerie = 'Z' WHERE Codice = 'FATT'");
    }
    void exec(const char* sql, const std::vector<Value>& params = {}) { app().cnn->execute(QString::fromUtf8(sql), params); }
    // A stored invoice of series Z, registration `numero`, for a client.
    void invoice(long long numero, long long number, const QDate& date, const char* client = "000001") {
        stored("FATT", numero, number, date, client);
    }
    // A stored document of a type, series Z.
    void stored(const char* type, long long numero, long long number, const QDate& date, const char* client = "000001") {
        exec("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc, DataDoc, Causale, Stato, "
             "TipoControparte, Contropartita, CodVal, Cambio) VALUES (?, ?, ?, 'Z', ?, ?, 'VEN', 0, 'C', ?, 'EUR', ?)",
             {Value(esercizio_), Value(numero), Value(type), Value(number), Value(date), Value(client),
              Value(Decimal8::fromInt(1))});
    }
    // The number the series proposes next.
    void nextNumber(long long number) {
        exec("DELETE FROM TblNumeri WHERE TipoDoc = 'FATT' AND Anno = ? AND Serie = 'Z'", {Value(year_)});
        exec("INSERT INTO TblNumeri (TipoDoc, Anno, Serie, NrDoc) VALUES ('FATT', ?, 'Z', ?)", {Value(year_), Value(number)});
    }
    frmDoc* open(const QString& key) {
        EXPECT_TRUE(dispatcher().RunCommand(key));
        QCoreApplication::processEvents();
        frmDoc* found = nullptr;
        for (QMdiSubWindow* sub : window_.mdiArea()->subWindowList())
            if (auto* doc = qobject_cast<frmDoc*>(sub->widget())) found = doc;
        return found;
    }
    // A header field typed and left.
    static bool accept(frmDoc& w, const char* key, const char* value) {
        QWidget* field = w.control(QString::fromLatin1(key));
        forms::SetControlText(field, QString::fromLatin1(value));
        return w.Validate(forms::ValidateField, field);
    }
    // Leaving the editor without its question, whatever was typed.
    void leave(frmDoc& w) {
        prompter_.answers = {PromptAnswer::Yes};
        w.close();
    }
    QDate day(int d, int m) const { return QDate(year_, m, d); }
    QString dayText(int d, int m) const { return day(d, m).toString(QStringLiteral("dd/MM/yyyy")); }

    int esercizio_ = 0;
    int year_ = 0;
};

// The header rules beyond a field's kind: the date within the series and the
// year, the payment and the accounting fields where required, the price list's
// currency and VAT-inclusive prices, the causal's warehouse.
TEST_P(EditorByKey, HeaderFieldsFollowTheirRules) {
    invoice(990001, 1, day(2, 3));
    nextNumber(2);
    exec("DELETE FROM TabCauMagaz WHERE Codice = 'VDP'");
    exec("INSERT INTO TabCauMagaz (Codice, Descrizione, TipoMov, Deposito) VALUES ('VDP', 'Vendita da deposito', 'V', "
         "'MG2')");
    exec("DELETE FROM TabLis WHERE Codice = 'USA'");
    exec("INSERT INTO TabLis (Codice, Descrizione, CodVal, flgContratto) VALUES ('USA', 'Listino dollari', 'USD', ?)",
         {Value(false)});
    exec("DELETE FROM TabValut WHERE Codice_Valuta = 'USD'");
    exec("INSERT INTO TabValut (Codice_Valuta, Descrizione, Cambio, CambioEur, Formato) VALUES ('USD', 'Dollaro', ?, ?, "
         "'#,##0.00')",
         {Value(Decimal8::fromInt(1)), Value(*Decimal8::parse("1.25"))});
    exec("DELETE FROM ProtContatIVA WHERE poanno = ? AND poquale = 'V'", {Value(esercizio_)});
    exec("INSERT INTO ProtContatIVA (poanno, poquale, poprotocollo, podescrizione) VALUES (?, 'V', '1', 'Vendite')",
         {Value(esercizio_)});
    exec("UPDATE TipiDoc SET FlgMovCont = ?, CauAmmesse = '|VEN|VDP|' WHERE Codice = 'FATT'", {Value(true)});
    frmDoc* w = open(QStringLiteral("documenti\\fatt"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->text(QStringLiteral("txt(5)")), QStringLiteral("Z"));
    ASSERT_EQ(w->text(QStringLiteral("txt(4)")), QStringLiteral("2"));
    const auto refused = [&](const char* key, const char* value) {
        prompter_.answers.push_back(PromptAnswer::Ok);
        const qsizetype before = prompter_.shown.size();
        EXPECT_FALSE(accept(*w, key, value)) << key << " " << value;
        prompter_.answers.clear();
        return prompter_.since(before);
    };

    // The date: out of the series' order asks (No refuses it), then it must lie in the fiscal year.
    prompter_.answers = {PromptAnswer::No};
    QStringList shown = refused("txt(3)", dayText(1, 3).toLatin1().constData());
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().contains(QStringLiteral("fuori sequenza"))) << shown.first().toStdString();
    prompter_.answers = {PromptAnswer::Yes};
    const QString lastYear = QDate(year_ - 1, 12, 31).toString(QStringLiteral("dd/MM/yyyy"));
    shown = refused("txt(3)", lastYear.toLatin1().constData());
    EXPECT_EQ(shown.value(shown.size() - 1), QStringLiteral("La data inserita non rientra nell'esercizio %1").arg(year_));
    const qsizetype before = prompter_.shown.size();
    EXPECT_TRUE(accept(*w, "txt(3)", dayText(3, 3).toLatin1().constData()));
    EXPECT_EQ(prompter_.since(before), QStringList{});

    // An invoice names its payment terms.
    EXPECT_FALSE(refused("txt(15)", "").isEmpty());

    // A causal pricing from the list needs one; the list brings its currency, and unticks VAT-inclusive prices.
    forms::SetControlText(w->control(QStringLiteral("pnl(16)")), QStringLiteral("7"));
    refused("txt(14)", "");
    auto* inclusive = qobject_cast<QCheckBox*>(w->control(QStringLiteral("chkIVAInc")));
    inclusive->setChecked(true);
    EXPECT_TRUE(accept(*w, "txt(14)", "USA"));
    EXPECT_EQ(w->text(QStringLiteral("txt(10)")), QStringLiteral("USD"));
    EXPECT_EQ(w->text(QStringLiteral("txt(28)")), QStringLiteral("0,8"));
    EXPECT_FALSE(inclusive->isChecked());

    // The causal proposes its warehouse.
    EXPECT_TRUE(accept(*w, "txt(6)", "VDP"));
    EXPECT_EQ(w->text(QStringLiteral("txt(7)")), QStringLiteral("MG2"));

    // Posted to accounting: causal and VAT register required, the register looked up.
    for (const char* key : {"txt(23)", "txt(24)", "txt(25)"}) refused(key, "");
    refused("txt(24)", "X");
    EXPECT_TRUE(accept(*w, "txt(24)", "V"));
    EXPECT_TRUE(accept(*w, "txt(25)", "1"));
    EXPECT_EQ(w->text(QStringLiteral("pnl(26)")), QStringLiteral("Vendite"));
    refused("txt(25)", "9");
    leave(*w);
}

TEST_P(EditorByKey, ATypeThatDoesNotAskForTheOrderOfDatesTakesAnyDateOfTheYear) {
    invoice(990001, 1, day(2, 3));
    nextNumber(2);
    exec("UPDATE TipiDocExt SET str1a = '1' WHERE Codice = 'FATT' AND Tipo = 'DOC'");
    frmDoc* w = open(QStringLiteral("documenti\\fatt"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->text(QStringLiteral("txt(4)")), QStringLiteral("2"));
    const qsizetype before = prompter_.shown.size();
    EXPECT_TRUE(accept(*w, "txt(3)", dayText(1, 1).toLatin1().constData()));
    EXPECT_EQ(prompter_.since(before), QStringList{});
    leave(*w);
}

// A number with decimals typed as the document number is refused with the
// number message, as the grid's whole-number cells refuse it: it never opens
// the document its rounding names.
TEST_P(EditorByKey, ADocumentNumberWithDecimalsIsRefused) {
    invoice(990001, 1, day(2, 3));
    invoice(990002, 2, day(3, 3));
    frmDoc* w = open(QStringLiteral("documenti\\fatt\\%1\\z\\1").arg(year_));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->text(QStringLiteral("txt(1)")), QStringLiteral("990001"));
    prompter_.answers = {PromptAnswer::Ok};
    const qsizetype before = prompter_.shown.size();
    EXPECT_FALSE(accept(*w, "txt(4)", "1,5"));
    EXPECT_EQ(prompter_.since(before), QStringList{QStringLiteral("E' richiesto un valore numerico.")});
    EXPECT_EQ(w->text(QStringLiteral("txt(1)")), QStringLiteral("990001"));
    EXPECT_FALSE(w->isNewDocument());
    leave(*w);
}

// A new invoice saved with Conferma under the number its counter hands out:
// a credit note following the invoices' numbering that already holds that
// number refuses the save, one of its own numbering does not.
TEST_P(EditorByKey, ANewDocumentTakesNoNumberHeldInItsNumbering) {
    struct Case {
        const char* creditNotes;  // the numbering of the credit notes
        bool saved;
    } cases[] = {{"FATT", false}, {"", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.creditNotes);
        exec("DELETE FROM MovMagTestata WHERE TipoDoc IN ('FATT', 'NC') AND SerieDoc = 'Z'");
        exec("UPDATE TipiDoc SET TipoDocNum = ?, DocSerie = 'Z' WHERE Codice = 'NC'", {Value(k.creditNotes)});
        stored("NC", 990001, 7, day(2, 3));
        nextNumber(7);
        frmDoc* w = open(QStringLiteral("documenti\\fatt"));
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->text(QStringLiteral("txt(4)")), QStringLiteral("7"));
        FillFeeNote(*w);
        prompter_.answers = {PromptAnswer::Ok, PromptAnswer::Ok};
        const qsizetype before = prompter_.shown.size();
        w->button(0)->click();
        QCoreApplication::processEvents();
        const QStringList shown = prompter_.since(before);
        const long long invoices =
            app().cnn->query(QStringLiteral("SELECT COUNT(*) FROM MovMagTestata WHERE Esercizio = ? AND TipoDoc = "
                                            "'FATT' AND SerieDoc = 'Z' AND NumDoc = 7"),
                             {Value(esercizio_)})
                .value(0)
                .toInt();
        EXPECT_EQ(invoices, k.saved ? 1 : 0) << shown.join(QLatin1Char('|')).toStdString();
        if (!k.saved) {
            EXPECT_EQ(shown.value(0), QStringLiteral("Attenzione: il numero documento 7 è già esistente!\n"
                                                     "Verificare la numerazione progressiva per la tipologia "
                                                     "documento 'Fattura'"));
        }
        leave(*w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the next case opens a new editor
    }
}

// The date order runs over the numbering: with credit notes following the
// invoices' numbering, a new invoice dated before the credit note numbered
// last asks (a question: "No" keeps the date out, "Sì" takes it); with a
// numbering of their own, the credit note is no concern of the invoices.
TEST_P(EditorByKey, TheDateOrderRunsOverTheTypesOfTheNumbering) {
    struct Case {
        const char* creditNotes;  // the numbering of the credit notes
        bool asks;
    } cases[] = {{"FATT", true}, {"", false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.creditNotes);
        exec("DELETE FROM MovMagTestata WHERE TipoDoc IN ('FATT', 'NC') AND SerieDoc = 'Z'");
        exec("UPDATE TipiDoc SET TipoDocNum = ?, DocSerie = 'Z' WHERE Codice = 'NC'", {Value(k.creditNotes)});
        invoice(990001, 1, day(2, 5));
        stored("NC", 990002, 2, day(20, 5));
        nextNumber(3);
        frmDoc* w = open(QStringLiteral("documenti\\fatt"));
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->text(QStringLiteral("txt(4)")), QStringLiteral("3"));
        prompter_.answers = {PromptAnswer::No, PromptAnswer::Ok};
        qsizetype before = prompter_.shown.size();
        EXPECT_EQ(accept(*w, "txt(3)", dayText(10, 5).toLatin1().constData()), !k.asks);
        QStringList shown = prompter_.since(before);
        EXPECT_EQ(!shown.isEmpty() && shown.first().contains(QStringLiteral("(ultima data 20/05/%1)").arg(year_)),
                  k.asks)
            << shown.join(QLatin1Char('|')).toStdString();
        if (k.asks) {
            prompter_.answers = {PromptAnswer::Yes};
            before = prompter_.shown.size();
            EXPECT_TRUE(accept(*w, "txt(3)", dayText(10, 5).toLatin1().constData()));
            EXPECT_EQ(prompter_.since(before).size(), 1);
        }
        prompter_.answers.clear();
        leave(*w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The "next" button from a client with notes to another client with notes:
// the notes window closed for the first is deleted later, and the second
// client's notes stay shown.
TEST_P(EditorByKey, TheClientNotesStayWhenMovingToAnotherClientWithNotes) {
    exec("UPDATE TbClient SET NoteDoc = 'Pagamento anticipato' WHERE cmclcodcli = '000001'");
    exec("UPDATE TbClient SET NoteDoc = 'Solo bonifico' WHERE cmclcodcli = '000002'");
    invoice(990001, 1, day(2, 3), "000001");
    invoice(990002, 2, day(3, 3), "000002");
    frmDoc* w = open(QStringLiteral("documenti\\fatt\\%1\\z\\1").arg(year_));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->notesWindow(), nullptr);
    EXPECT_EQ(w->notesWindow()->note(), QStringLiteral("Pagamento anticipato"));
    auto* next = w->findChild<QPushButton*>(QStringLiteral("cmdMove(2)"));
    ASSERT_NE(next, nullptr);
    next->click();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(w->text(QStringLiteral("txt(4)")), QStringLiteral("2"));
    ASSERT_NE(w->notesWindow(), nullptr);
    EXPECT_TRUE(w->notesWindow()->isVisible());
    EXPECT_EQ(w->notesWindow()->note(), QStringLiteral("Solo bonifico"));
    EXPECT_EQ(w->notesWindow()->windowTitle(), QStringLiteral("Note cliente 000002"));
}

// On a new document the registration number is only peeked: when another
// workstation stores a document under it, the actions that need a stored
// document say so and touch nothing, whatever the user would answer after.
TEST_P(EditorByKey, ActionsNeedingAStoredDocumentChangeNothingOnANewOne) {
    frmDoc* w = open(QStringLiteral("documenti\\fatt"));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isNewDocument());
    ASSERT_FALSE(w->button(documents::doc_detail::Azioni)->isHidden());
    const long long peeked = w->text(QStringLiteral("txt(1)")).toLongLong();
    ASSERT_GT(peeked, 0);
    // Another workstation's invoice under that number, with its instalment.
    invoice(peeked, 40, day(2, 3), "000002");
    exec("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag) VALUES (?, ?, ?)",
         {Value(esercizio_), Value(peeked), Value(peeked)});
    const auto stored = [&] {
        const db::Recordset h = app().cnn->query(
            QStringLiteral("SELECT NumDoc, Stato FROM MovMagTestata WHERE Esercizio = ? AND Numero = ?"),
            {Value(esercizio_), Value(peeked)});
        const long long instalments =
            app().cnn->query(QStringLiteral("SELECT COUNT(*) AS n FROM Scadenze WHERE Esercizio = ? AND NumRegMag = ?"),
                             {Value(esercizio_), Value(peeked)})
                .integer(QStringLiteral("n"));
        return QStringLiteral("%1/%2/%3").arg(h.integer(QStringLiteral("NumDoc"))).arg(h.integer(QStringLiteral("Stato"))).arg(instalments);
    };
    const QString before = stored();
    ASSERT_EQ(before, QStringLiteral("40/0/1"));
    for (const char* action : {"vendite\\doccambianumero", "vendite\\docbloccadettaglio", "vendite\\docsbloccadettaglio",
                               "vendite\\docdeletescad"}) {
        SCOPED_TRACE(action);
        ScriptedPopups popups;
        popups.choose(QString::fromLatin1(action));
        ScriptedInputBox inputs;
        inputs.answer(QStringLiteral("77")).answer(QStringLiteral("prova"));
        prompter_.answers = {PromptAnswer::Yes, PromptAnswer::Yes, PromptAnswer::Yes};
        const qsizetype shown = prompter_.shown.size();
        w->button(documents::doc_detail::Azioni)->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(popups.pending(), 0);
        EXPECT_EQ(prompter_.since(shown),
                  QStringList{QStringLiteral("Per eseguire questa azione è necessario che il documento venga prima salvato!")});
        EXPECT_TRUE(inputs.asked().empty());
        EXPECT_EQ(stored(), before);
        EXPECT_TRUE(w->isNewDocument());
        EXPECT_EQ(w->text(QStringLiteral("txt(1)")).toLongLong(), peeked);
        prompter_.answers.clear();
    }
}

VELMARP_ON_BOTH_ENGINES(EditorByKey);

}  // namespace
}  // namespace velmarp::test
