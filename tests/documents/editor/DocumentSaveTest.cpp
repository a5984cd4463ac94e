// Saving a document written in the editor, on both engines: a fee note of
// the demonstration codes (fees with withholding, an exempt expense, the
// contribution) stored and read back equal to what the editor computed; the
// save's refusals and a failure at each step leaving every table and counter
// as before; services billed, re-pointed and returned; the delete.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <set>
#include <thread>

#include "Catalogues.h"
#include "calc/StoredDocumentCalc.h"
#include "core/Clock.h"
#include "counters/DocumentCounters.h"
#include "db/Connection.h"
#include "documents/DocumentsDatabase.h"
#include "editor/DocumentDelete.h"
#include "editor/ArticleRowDefaults.h"
#include "editor/DocumentSave.h"
#include "editor/EditorCellRules.h"
#include "editor/PartyDefaults.h"
#include "editor/EditorRules.h"
#include "editor/StoredDocument.h"
#include "engine/ArticleLookups.h"
#include "seeds/ClientSeeds.h"
#include "seeds/FeeSeeds.h"
#include "seeds/PaymentSeeds.h"
#include "seeds/ShippedDocumentTypes.h"
#include "seeds/ShippedVatCodes.h"
#include "support/ScriptedPrompter.h"
#include "support/TestHost.h"
#include "support/Refusals.h"

namespace velmarp::documents {
namespace {

// The parse result is dereferenced unchecked, so the literal must be valid. Expected amounts are
// written with a point ("352.40"), while grid cells take the Italian comma ("150,00").
Money money(const char* text) { return *Money::parse(text); }
Decimal8 dec(const char* text) { return *Decimal8::parse(text); }

// The demonstration fee codes and clients in fiscal year 1 (2026).
void SeedFeeCompany(test::DocumentsDatabase& db) {
    db::Connection& c = db.connection();
    db.addFiscalYear(1, 2026);
    // The context's year has to be the one the drafts are saved in, which the fixture and the
    // workers both set to 1.
    db.context().currentFiscalYear = 1;
    db.context().userName = QStringLiteral("mario");
    c.execute(QStringLiteral("INSERT INTO Ditta (DtCodice_Ditta) VALUES ('DEMO')"));
    schema::AddShippedVatCodes(c);
    schema::AddShippedDocumentTypes(c);
    schema::SeedDemoFeeCodes(c);
    schema::SeedDemoClients(c);
    schema::SeedPaymentTerms(c);
}

// An open service of client 000002; its ID.
long long OpenService(db::Connection& c, const char* client = "000002", bool suspended = false) {
    // State 0 is a service still to be billed. The tests expect 10 once a document bills it and 0
    // again when it is returned.
    c.execute(QStringLiteral("INSERT INTO Servizi (Tipo, Codice, Data, CodArt, Des, Qta, Prz, Stato, Sospeso, TipoZaru) "
                             "VALUES ('C', ?, ?, 'CONS', 'Consulenza', ?, ?, 0, ?, 0)"),
              {Value(client), Value(QDateTime(QDate(2026, 3, 1), QTime(0, 0))), Value(Decimal8::fromInt(1)),
               Value(Decimal8::fromInt(80)), Value(suspended)});
    // The highest ID is the row just inserted, because IDs grow and nobody else is writing while a
    // test prepares its services.
    return c.query(QStringLiteral("SELECT MAX(ID) AS id FROM Servizi")).integer(QStringLiteral("id"));
}

// A row typed into the grid: the cells the user fills, by column key.
using Typed = std::vector<std::pair<const char*, QString>>;

// Fixture for the tests that run on both engines. A test describes its grid rows as text, draft()
// runs them through the same calculation the editor uses, and SaveDocument or DeleteDocument acts
// on the result. snapshot() taken before and after a refused operation proves that nothing in the
// listed tables moved.
class DocumentSave : public ::testing::TestWithParam<db::Engine> {
protected:
    // The clock is fixed before seeding. The due-date callback stands in for the real creation of
    // instalments: it records its arguments and writes one row, so that a test can check both the
    // call and what a rollback or a delete does to Scadenze.
    void SetUp() override {
        SetClock(&clock_);
        SeedFeeCompany(db_);
        host_.creaScadenze = [this](const DocumentContext&, int esercizio, long long numero, int sign, QStringList*) {
            dueDateCalls_.push_back({esercizio, numero, sign});
            // Old due dates of the registration go first, so that saving an existing document
            // again replaces its row instead of inserting the same one twice.
            db_.connection().execute(QStringLiteral("DELETE FROM Scadenze WHERE Esercizio = ? AND NumRegMag = ?"),
                                     {Value(esercizio), Value(numero)});
            // Numero is kept apart from the registration it belongs to: registration 2 gives
            // Numero 1002 with NumRegMag 2. Lookups by document must therefore use NumRegMag.
            db_.connection().execute(QStringLiteral("INSERT INTO Scadenze (Esercizio, Numero, NumRegMag) VALUES (?, ?, ?)"),
                                     {Value(esercizio), Value(numero + 1000), Value(numero)});
            // Zero reports success, so the save carries on to its end.
            return std::optional<int>(0);
        };
    }
    // The clock is a member of the fixture, so the global pointer to it must be dropped before the
    // fixture is destroyed.
    void TearDown() override { SetClock(nullptr); }

    TipoDocInfo type(const char* code) { return RecuperoParametriTipoDocumento(db_.context(), QString::fromLatin1(code)); }

    std::unique_ptr<EditorEngine> engine() {
        // Package units and contribution percentages come from the seeded archive, so the engine
        // computes with the same article data the save finds there.
        auto e = std::make_unique<EditorEngine>(EditorSettings{}, ArticlePackageUnits(db_.context()),
                                                ArticleContributionPercent(db_.context()));
        // Needed for codes such as R20M, where part of the fee is left out of the withholding
        // base. The share is a property of the code and is not among the cells of the row.
        e->setWithholdingShare(WithholdingNotSubjectShare(db_.context()));
        return e;
    }

    // A draft of a new document of `code` for client 000002, numbers as peeked.
    DocumentDraft draft(const char* code, const std::vector<Typed>& typed, std::vector<long long> services = {}) {
        // The order matters: type, then columns, then cells laid out by those columns, then rows,
        // contribution and finally totals. Callers may change the finished draft, for example its
        // number or party, without the amounts being computed again.
        DocumentDraft d;
        d.type = type(code);
        d.columns = DocGridColumns(d.type, false);
        d.esercizio = 1;
        // Peeking reads the counters without taking a number. Two drafts made before either is
        // saved therefore carry the same numbers, which the tests use to imitate two workstations.
        const ProposedNumbers peek = PeekNewDocNumbers(db_.context(), 1, d.type.Codice, QString());
        d.numero = peek.registration;
        d.numDoc = peek.document;
        d.dataDoc = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
        d.causale = d.type.CodCauMag;
        d.codVal = QStringLiteral("EUR");
        d.tipoControparte = QStringLiteral("C");
        d.contropartita = QStringLiteral("000002");
        std::vector<std::vector<QString>> grid;
        for (const Typed& row : typed) {
            std::vector<QString> cells(d.columns.size());
            // Cells not typed stay empty text. The index is used unchecked, so a key must name a
            // column that this document type really has.
            for (const auto& [key, text] : row) cells[size_t(DocColumnIndex(d.columns, QString::fromLatin1(key)))] = text;
            grid.push_back(cells);
        }
        // A fresh engine for each draft, so rows of an earlier one cannot enter its totals.
        // engine_ therefore reflects just the latest draft.
        engine_ = engine();
        // This fills the engine's rows as well as the draft's, in the same order. Services are
        // matched by position: with {a, b} the first row carries a and the second b.
        d.rows = ReadDraftRows(d.columns, grid, services, *engine_);
        // F5 on the contribution row.
        for (size_t i = 0; i < engine_->rows().size(); ++i)
            if (engine_->rows()[i].tipoZaru == RowKindContribution) {
                // The contribution depends on the fee rows, so it can be worked out only after the
                // whole grid has been read: 4 % of 160 + 150 gives 12,40.
                engine_->CalcCPA(false, i);
                // The calculation changes the engine's rows, not the draft's. Without this copy
                // the contribution would be saved with the amounts it had before.
                for (size_t r = 0; r < d.rows.size(); ++r) d.rows[r].amounts = engine_->rows()[r];
            }
        // Totals come last, so that they include the contribution and the VAT due on it.
        d.totals = engine_->Recalc();
        return d;
    }

    // TipoZaru 0 marks a fee. The row carries both the VAT and the withholding code with their
    // rates, since the cells are filled here directly and no article lookup completes them.
    static Typed fee(const char* art, const char* qty, const QString& price) {
        return {{"articolo", art}, {"descrizione", art}, {"UM", "NR"}, {"Qta", qty}, {"prezzo", price},
                {"codiva", "22"},  {"%iva", "22"},       {"codrit", "R20"}, {"aliqrit", "20"}, {"TipoZaru", "0"}};
    }
    // TipoZaru 1 marks an expense. E15 comes without a rate and there is no withholding code, so
    // its 30 enter the taxable total but neither the tax nor the withholding base.
    static Typed expense() {
        return {{"articolo", "SPESE"}, {"descrizione", "Spese"}, {"Qta", "1"}, {"prezzo", "30"},
                {"codiva", "E15"},     {"TipoZaru", "1"},        {"datarif", "05/03/2026"}};
    }
    // TipoZaru 2 marks the contribution. It has no quantity or price, because its amount is
    // computed from the fees; it has VAT but no withholding code.
    static Typed contribution() {
        return {{"articolo", "CPA"}, {"descrizione", "C.P.A. 4%"}, {"codiva", "22"}, {"%iva", "22"}, {"TipoZaru", "2"}};
    }
    // The rows of the main worked example. The contribution is the fourth, so its amounts are
    // found at index 3.
    std::vector<Typed> feeNote() { return {fee("CONS", "2", "80"), fee("CONT", "1", "150,00"), expense(), contribution()}; }

    // Every table a save writes, and the counters, as text.
    QStringList snapshot() {
        // Selecting all columns lets a change in a column no test names show up as well. Counters
        // are part of the text, so a number taken and not given back is a difference too.
        QStringList all;
        for (const char* table : {"MovMagTestata", "MovimentiMagazzino", "MovMagExt", "Servizi", "Contatori",
                                  "TblNumeri", "Scadenze", "LOG"}) {
            const db::Recordset r = db_.connection().query(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(table)));
            QStringList rows;
            // The cursor moves on a copy, leaving the recordset as it was read.
            for (db::Recordset it = r; !it.eof(); it.moveNext()) {
                QStringList values;
                for (int i = 0; i < it.fieldCount(); ++i) values << it.value(i).toText();
                rows << values.join(QLatin1Char('|'));
            }
            // A query without an order may return rows in any sequence, and an update undone by a
            // rollback may change it. Sorting makes two snapshots differ only when their contents
            // do.
            rows.sort();
            all << QString::fromLatin1(table) + QStringLiteral(":") + rows.join(QLatin1Char('\n'));
        }
        return all;
    }

    // A trigger that fails inserts into `table` when `when` holds.
    void failInserts(const char* table, const char* when) {
        // Both branches create a trigger called injected, so a test must drop it before injecting
        // the next failure.
        db::Connection& c = db_.connection();
        if (c.engine() == db::Engine::SQLite) {
            // ABORT undoes the failing statement alone and leaves the transaction open. The rows
            // written before it disappear only if the save itself rolls back, which is what the
            // tests want to see.
            c.execute(QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON %1 WHEN %2 BEGIN "
                                     "SELECT RAISE(ABORT, 'injected'); END")
                          .arg(QString::fromLatin1(table), QString::fromLatin1(when)));
        } else {
            // PostgreSQL triggers run a function, so one is created first. Its fixed name means it
            // has to be dropped along with the trigger.
            c.execute(QStringLiteral("CREATE FUNCTION injected() RETURNS trigger AS $$ BEGIN "
                                     "RAISE EXCEPTION 'injected'; END $$ LANGUAGE plpgsql"));
            c.execute(QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON %1 FOR EACH ROW WHEN (%2) "
                                     "EXECUTE FUNCTION injected()")
                          .arg(QString::fromLatin1(table).toLower(), QString::fromLatin1(when).toLower()));
        }
    }

    long long service(const char* client, bool suspended = false) { return OpenService(db_.connection(), client, suspended); }
    // A new query at each call, so the result shows the service as it is now and not as it was
    // before a save or a delete.
    db::Recordset serviceRow(long long id) {
        return db_.connection().query(
            QStringLiteral("SELECT Stato, RifEsercizio, RifNumero, RifNumRiga FROM Servizi WHERE ID = ?"), {Value(id)});
    }

    // The same day as the date of the drafts, whatever day the tests are run.
    FixedClock clock_{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
    test::DocumentsDatabase db_{GetParam()};
    test::TestHost host_;
    std::unique_ptr<EditorEngine> engine_;
    // One call of the due-date callback. The sign tells an ordinary note (1) from a credit note
    // (-1).
    struct DueDateCall {
        int esercizio;
        long long numero;
        int sign;
    };
    std::vector<DueDateCall> dueDateCalls_;
};

// Follows one fee note through four stages that must agree: the editor's totals, the stored header
// and VAT rows, the rows read back into a new engine, and the calculation on the stored document.
TEST_P(DocumentSave, AFeeNoteIsStoredAsTheEditorComputedItAndReadsBackEqual) {
    DocumentDraft d = draft("NOTA", feeNote());
    // By hand: fees 160 + 150 = 310, C.P.A. 4 % of 310 = 12,40; VAT 22 % once on
    // 322,40 = 70,928 -> 70,93; expense 30 outside VAT; withholding 20 % of 310.
    const DocumentTotals& t = d.totals;
    // The expense counts here although it bears no VAT: 310 + 12,40 + 30 = 352,40.
    EXPECT_EQ(t.taxable, money("352.40"));
    EXPECT_EQ(t.tax, money("70.93"));
    // Taxable plus tax, 352,40 + 70,93. The withholding of 62 is kept apart and is not taken off
    // this total.
    EXPECT_EQ(t.total, money("423.33"));
    // Only the two fees make up the base; the contribution and the expense carry no withholding
    // code.
    EXPECT_EQ(t.withholdingTaxable, money("310"));
    EXPECT_EQ(t.withholdingAmount, money("62"));
    EXPECT_EQ(d.rows[3].amounts.imponibile, money("12.40"));

    const SaveOutcome out = SaveDocument(db_.context(), d);
    ASSERT_TRUE(out.saved);
    // No message, since the number shown in the draft is the one that was stored.
    EXPECT_TRUE(out.messages.empty());
    EXPECT_EQ(out.numero, 1);
    EXPECT_EQ(out.numDoc, 1);
    db::Connection& c = db_.connection();
    const db::Recordset h = ReadDocumentHeader(c, QStringLiteral("NOTA"), 1, QString(), 1);
    ASSERT_FALSE(h.isEmpty());
    EXPECT_EQ(h.money("Imponibile"), money("352.40"));
    EXPECT_EQ(h.money("Imposta"), money("70.93"));
    EXPECT_EQ(h.money("Totale"), money("423.33"));
    EXPECT_EQ(h.money("c_TotImpRit"), money("310"));
    EXPECT_EQ(h.money("c_TotRit"), money("62"));
    // The draft names no deposit, and the header is stored with '000'.
    EXPECT_EQ(h.text("Deposito"), QStringLiteral("000"));
    EXPECT_EQ(h.integer("Stato"), 0);
    EXPECT_EQ(h.integer("ID"), out.headerId);

    // The VAT summary has one row per code, tied to the header by its ID. In this order "22" comes
    // before "E15", so the first record is the one checked below.
    const db::Recordset vat = c.query(
        QStringLiteral("SELECT Codice, Sng1, dbl1, Dbl2 FROM MovMagExt WHERE IDRec = ? AND Tipo = 'IVA' ORDER BY Codice"),
        {Value(out.headerId)});
    // One row for 22 and one for E15: the exempt expense has its own row although it brings no
    // tax.
    ASSERT_EQ(vat.recordCount(), 2);
    EXPECT_EQ(vat.text("Codice"), QStringLiteral("22"));
    // Fees and contribution together, 310 + 12,40. The tax is rounded once on this sum and not row
    // by row.
    EXPECT_EQ(vat.money("dbl1"), money("322.40"));
    EXPECT_EQ(vat.money("Dbl2"), money("70.93"));

    // Read back as the editor reads it: the same rows and the same totals.
    const std::vector<StoredRow> rows = ReadDocumentRows(c, d.columns, 1, 1, QStringLiteral("#,0.00"));
    ASSERT_EQ(rows.size(), 4u);
    // A new engine that never saw the draft, so what it computes can come only from the stored
    // rows.
    EditorEngine again = *engine();
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].amounts.imponibile, d.rows[i].amounts.imponibile) << i;
        EXPECT_EQ(rows[i].amounts.codRit, d.rows[i].amounts.codRit) << i;
        again.rows().push_back(rows[i].amounts);
    }
    // The contribution is not calculated again before this: its stored amount has to be enough for
    // the totals to come out equal.
    const DocumentTotals reread = again.Recalc();
    EXPECT_EQ(reread.total, t.total);
    EXPECT_EQ(reread.withholdingAmount, t.withholdingAmount);
    // The expense date comes back in the format in which it was typed.
    EXPECT_EQ(rows[2].cells[size_t(DocColumnIndex(d.columns, QStringLiteral("datarif")))], QStringLiteral("05/03/2026"));

    // The stored-document calculation agrees to the cent and changes nothing.
    Money recalculated;
    // Zero means the calculation succeeded; the total is returned through the last argument.
    ASSERT_EQ(RecalcDocTotals(db_.context(), 1, 1, recalculated), 0);
    EXPECT_EQ(recalculated, money("423.33"));
    // The header is read a second time, because the calculation on the stored document could have
    // rewritten it.
    const db::Recordset h2 = ReadDocumentHeader(c, QStringLiteral("NOTA"), 1, QString(), 1);
    EXPECT_EQ(h2.money("c_TotRit"), money("62"));
    EXPECT_EQ(h2.money("Imposta"), money("70.93"));

    // Still a single call at this point: neither reading the document back nor recalculating it
    // has created due dates again.
    ASSERT_EQ(dueDateCalls_.size(), 1u);
    EXPECT_EQ(dueDateCalls_[0].numero, 1);
    EXPECT_EQ(dueDateCalls_[0].sign, 1);
}

// "R20M" withholds 20 % on half the fee, in the editor and in the stored totals alike.
TEST_P(DocumentSave, AWithholdingCodeWithANotSubjectShareWithholdsOnTheSubjectPartOnly) {
    // Prices are typed in the Italian format, while subject and withheld are expected amounts
    // parsed by money(), hence the comma in one column and the point in the others.
    struct Case {
        const char* code;
        const char* price;
        const char* subject;
        const char* withheld;
    };
    // By hand: R20 on 1.000,00 = 200,00; R20M on half of 1.000,00 = 20 % of 500,00 = 100,00;
    // R20M on 333,33: half is 166,665 -> 166,67 left out, 166,66 subject, 20 % = 33,332 -> 33,33.
    const Case cases[] = {{"R20", "1000", "1000", "200"}, {"R20M", "1000", "500", "100"},
                          {"R20M", "333,33", "166.66", "33.33"}};
    long long numero = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        Typed row = fee("CONS", "1", QString::fromLatin1(k.price));
        // Just the code is replaced and the rate cell stays at 20. The difference between R20 and
        // R20M can therefore come only from the share the engine was given.
        for (auto& [key, text] : row)
            if (QLatin1String(key) == QLatin1String("codrit")) text = QString::fromLatin1(k.code);
        DocumentDraft d = draft("NOTA", {row});
        // The editor's figures are checked before saving, so a mismatch found later lies in the
        // save or in the stored calculation.
        EXPECT_EQ(d.totals.withholdingTaxable, money(k.subject));
        EXPECT_EQ(d.totals.withholdingAmount, money(k.withheld));
        const SaveOutcome out = SaveDocument(db_.context(), d);
        ASSERT_TRUE(out.saved);
        numero = out.numero;
        Money total;
        // Run before the header is read, so the figures checked below are those left after the
        // stored calculation too.
        ASSERT_EQ(RecalcDocTotals(db_.context(), 1, numero, total), 0);
        const db::Recordset h = db_.connection().query(
            QStringLiteral("SELECT c_TotImpRit, c_TotRit FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?"),
            {Value(numero)});
        EXPECT_EQ(h.money("c_TotImpRit"), money(k.subject));
        EXPECT_EQ(h.money("c_TotRit"), money(k.withheld));
    }
}

// The steps build on one another. Notes 1, 2 and 3 are saved through the counter and number 4 is
// occupied by hand; the expected numbers further down hold only if the order is kept.
TEST_P(DocumentSave, EdgesOfTheSave) {
    db::Connection& c = db_.connection();
    // Rows 1, 3 and 7 filled are stored as 1, 2, 3.
    std::vector<Typed> gaps{fee("CONS", "1", "80"), {}, fee("CONT", "1", "150"), {}, {}, {}, fee("DICH", "1", "400")};
    // The empty rows pass through the draft like the others. Leaving them out and renumbering the
    // rest is the work of the save.
    DocumentDraft d = draft("NOTA", gaps);
    ASSERT_TRUE(SaveDocument(db_.context(), d).saved);
    const db::Recordset nums = c.query(QStringLiteral("SELECT NumRiga, Articolo, Totale, TotRiga, Spese FROM "
                                                      "MovimentiMagazzino WHERE Esercizio = 1 AND Numero = 1 ORDER BY NumRiga"));
    ASSERT_EQ(nums.recordCount(), 3);
    db::Recordset it = nums;
    for (const char* art : {"CONS", "CONT", "DICH"}) {
        EXPECT_EQ(it.text("Articolo"), QString::fromLatin1(art));
        // No expenses are spread over these rows, so the total of a row with its share of expenses
        // equals the plain one.
        EXPECT_EQ(it.money("Totale"), it.money("TotRiga"));
        EXPECT_TRUE(it.money("Spese").isZero());
        it.moveNext();
    }

    // Another workstation saved meanwhile: the number shown is taken, the next is stored and told.
    DocumentDraft second = draft("NOTA", {fee("CONS", "1", "80")});
    // Built before the second note is saved, so both show number 2. The second takes it and the
    // third ends up with 3.
    DocumentDraft third = draft("NOTA", {fee("CONS", "1", "90")});
    ASSERT_TRUE(SaveDocument(db_.context(), second).saved);
    const SaveOutcome told = SaveDocument(db_.context(), third);
    ASSERT_TRUE(told.saved);
    EXPECT_EQ(told.numDoc, 3);
    // A changed number is not a failure: the document is saved and this single message reports it.
    ASSERT_EQ(told.messages.size(), 1u);
    EXPECT_EQ(told.messages[0].text, QStringLiteral("Attenzione: il documento è stato salvato con il numero 3"));

    // A number stored outside the counter: refused, counters back where they were.
    c.execute(QStringLiteral("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, SerieDoc, NumDoc) "
                             "VALUES (1, 99, 'NOTA', '', 4)"));
    // Taken after the row inserted by hand, so the comparison below measures the refused save
    // alone.
    const QStringList before = snapshot();
    const SaveOutcome dup = SaveDocument(db_.context(), draft("NOTA", {fee("CONS", "1", "80")}));
    EXPECT_FALSE(dup.saved);
    // The reason comes first and the closing notice last, an order that callers and tests rely on
    // to show the cause.
    ASSERT_EQ(dup.messages.size(), 2u);
    EXPECT_TRUE(dup.messages[0].text.startsWith(QStringLiteral("Attenzione: il numero documento 4 è già esistente!")));
    EXPECT_EQ(dup.messages[1].text, SaveCancelled);
    // The save had to ask the counter for 4 to discover that it was occupied. Equal snapshots show
    // that the counter was given back.
    EXPECT_EQ(snapshot(), before);

    // Text in a numeric cell: the save is refused on that cell before anything happens.
    const SaveOutcome bad = SaveDocument(db_.context(), draft("NOTA", {fee("CONS", "1", "80"), fee("CONT", "due", "1")}));
    EXPECT_FALSE(bad.saved);
    // Rows are counted from 1, so the second row is 2. The column, instead, is the index returned
    // by DocColumnIndex.
    EXPECT_EQ(bad.errorRow, 2);
    EXPECT_EQ(bad.errorCol, DocColumnIndex(d.columns, QStringLiteral("Qta")));
    EXPECT_EQ(snapshot(), before);

    // Frozen amounts: rows asking other money than the stored ones are refused, nothing written.
    c.execute(QStringLiteral("UPDATE MovMagTestata SET Stato = 3 WHERE Esercizio = 1 AND Numero = 1"));
    // draft() proposes numbers for a new document, so they are overwritten to name registration 1
    // and the draft is marked as already stored. The frozen flag is set here as well, because the
    // draft is not read from the archive.
    const auto stored = [&](std::vector<Typed> typed) {
        DocumentDraft d = draft("NOTA", typed);
        d.newDocument = false;
        d.numero = 1;
        d.numDoc = 1;
        d.amountsFrozen = true;
        return d;
    };
    const QStringList beforeFrozen = snapshot();
    // One row of 5 x 100 = 500 against a stored first row of 80. The message must name the row and
    // its article, so that the user finds the difference.
    const SaveOutcome changed = SaveDocument(db_.context(), stored({fee("CONS", "5", "100")}));
    EXPECT_FALSE(changed.saved);
    ASSERT_FALSE(changed.messages.empty());
    EXPECT_TRUE(changed.messages[0].text.startsWith(QStringLiteral(
        "Gli importi del documento sono bloccati perché le sue scadenze risultano saldate o modificate: la riga 1 "
        "(CONS")))
        << changed.messages[0].text.toStdString();
    EXPECT_EQ(snapshot(), beforeFrozen);

    // Saving again an existing document takes no number; its state stays; frozen amounts stay as stored.
    DocumentDraft existing = stored({fee("CONS", "1", "80"), fee("CONT", "1", "150"), fee("DICH", "1", "400")});
    // Same articles, quantities and prices as the stored rows, so the frozen amounts are
    // respected.
    const SaveOutcome kept = SaveDocument(db_.context(), existing);
    ASSERT_TRUE(kept.saved);
    const db::Recordset h = ReadDocumentHeader(c, QStringLiteral("NOTA"), 1, QString(), 1);
    // The draft does not carry the state 3 set above; it survives because the save leaves the
    // stored one in place.
    EXPECT_EQ(h.integer("Stato"), 3);
    // 80 + 150 + 400, the three rows as first saved.
    EXPECT_EQ(h.money("Imponibile"), money("630"));
    // Rows are replaced when a document is saved again. Had they been added to the old ones, there
    // would be six.
    EXPECT_EQ(c.query(QStringLiteral("SELECT COUNT(*) AS n FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = 1"))
                  .integer("n"),
              3);
    // Registrations 1, 2 and 3 were taken by the counter. The refusals and the second save of note
    // 1 took none, and the row 99 inserted by hand does not move it.
    EXPECT_EQ(RecuperoNuovoNumeroRegistrazione(db_.context(), CounterMode::Peek, 1, CounterRegistration), 4);

    // Deleted by another workstation meanwhile: refused, nothing written.
    existing.numero = 77;
    // The draft still calls itself a stored document, but no header has registration 77. The save
    // must not fall back to creating one.
    const QStringList beforeGone = snapshot();
    const SaveOutcome gone = SaveDocument(db_.context(), existing);
    EXPECT_FALSE(gone.saved);
    ASSERT_FALSE(gone.messages.empty());
    EXPECT_EQ(gone.messages[0].text, QStringLiteral("Il documento non esiste più: impossibile salvarlo."));
    EXPECT_EQ(snapshot(), beforeGone);

    // A credit note creates its due dates with sign -1.
    dueDateCalls_.clear();
    // The calls were cleared just before, so the one counted here belongs to the credit note.
    ASSERT_TRUE(SaveDocument(db_.context(), draft("NC", {fee("CONS", "1", "80")})).saved);
    ASSERT_EQ(dueDateCalls_.size(), 1u);
    EXPECT_EQ(dueDateCalls_[0].sign, -1);
}

// A failure at each step leaves every table and counter as it was.
TEST_P(DocumentSave, AFailureAtAnyStepLeavesEverythingAsBefore) {
    // One way to break a save. The failure is a function because it has to be set up just before
    // its own turn, after the previous one has been removed.
    struct Case {
        const char* name;
        std::function<void()> inject;
        int errorBoxes;  // database errors shown by the operation runner
    };
    const std::vector<Case> cases{
        {"second row", [&] { failInserts("MovimentiMagazzino", "NEW.NumRiga = 2"); }, 1},
        {"'IVA' row", [&] { failInserts("MovMagExt", "NEW.Tipo = 'IVA'"); }, 1},
        {"attachment", [&] { failInserts("MovMagExt", "NEW.Tipo = 'FILE'"); }, 1},
        {"stock",
         [&] {
             // SPESE becomes an article with stock and the year receives a stock closing date.
             // This refusal comes from a check and not from the database, so no error box is
             // expected. The closing date is cleared after the case; the article's flag stays
             // changed until the test ends.
             db_.connection().execute(QStringLiteral("UPDATE Articoli SET NoMag = ? WHERE CodArt = 'SPESE'"), {Value(false)});
             db_.connection().execute(QStringLiteral("UPDATE TbEsercizi SET dtChiusuraMag = ? WHERE escznum = 1"),
                                      {Value(QDateTime(QDate(2026, 1, 31), QTime(0, 0)))});
         },
         0},
        {"due dates",
         [&] {
             // Replaces the callback of the fixture with one that fails after the document's own
             // rows have been written.
             host_.creaScadenze = [](const DocumentContext& ctx, int, long long, int, QStringList*) -> std::optional<int> {
                 // The same due date twice in one statement is rejected by the database, so the
                 // error arises inside the callback and the return below is not reached.
                 ctx.connection.execute(QStringLiteral("INSERT INTO Scadenze (Esercizio, Numero) VALUES (1, 1), (1, 1)"));
                 return 0;
             };
         },
         1},
        {"veto", [&] { host_.hooks = [](const QVariantList& e, QVariant*) { return e.value(0).toString() == QLatin1String("DocSave") ? 1 : -9; }; },
         0},
    };
    // A stored note first, so that counters and tables hold something.
    ASSERT_TRUE(SaveDocument(db_.context(), draft("NOTA", {fee("CONS", "1", "80")})).saved);
    // Each turn injects a failure, tries the same fee note, checks that nothing changed and
    // removes the failure. A trigger left behind would make the following cases fail for the wrong
    // reason.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.inject();
        // Four rows are needed: the failure on row 2 then strikes when the first has already been
        // written, and SPESE is there for the stock case.
        DocumentDraft d = draft("NOTA", feeNote());
        // Without an attachment no 'FILE' row would be inserted and the third case would not fail
        // at all.
        d.attachments = {{QStringLiteral("Incarico"), QStringLiteral("/tmp/incarico.pdf")}};
        // Taken after the injection, so the comparison covers the save and not the preparation of
        // the case.
        const QStringList before = snapshot();
        test::ScriptedPrompter prompter;
        // An answer is queued for each database error box the case should raise.
        for (int i = 0; i < k.errorBoxes; ++i) prompter.answer(PromptAnswer::Cancel);
        const SaveOutcome out = SaveDocument(db_.context(), d);
        EXPECT_FALSE(out.saved);
        ASSERT_FALSE(out.messages.empty());
        // The closing notice is the last message whatever the cause, which differs from case to
        // case.
        EXPECT_EQ(out.messages.back().text, SaveCancelled);
        // No answer left over means that every expected box was really shown.
        EXPECT_EQ(prompter.pending(), 0);
        EXPECT_EQ(snapshot(), before);
        // Put things back for the next case.
        db::Connection& c = db_.connection();
        // SQLite finds a trigger by its name alone, so this one statement serves all its cases.
        // PostgreSQL wants the table as well, hence a second drop below for the other table.
        c.execute(QStringLiteral("DROP TRIGGER IF EXISTS injected%1")
                      .arg(c.engine() == db::Engine::SQLite ? QString() : QStringLiteral(" ON movimentimagazzino")));
        if (c.engine() != db::Engine::SQLite) {
            c.execute(QStringLiteral("DROP TRIGGER IF EXISTS injected ON movmagext"));
            // Dropped after both triggers, because PostgreSQL refuses to drop a function that a
            // trigger still uses.
            c.execute(QStringLiteral("DROP FUNCTION IF EXISTS injected()"));
        }
        c.execute(QStringLiteral("UPDATE TbEsercizi SET dtChiusuraMag = NULL"));
        // The veto hook answers 1 to the DocSave event, which stops the save, and -9 to other
        // events, which lets them go on. Left in place it would also stop the final save.
        host_.hooks = nullptr;
        // This removes the callback of the fixture too. From the second case on, no callback is
        // installed except the one the due-date case sets for itself.
        host_.creaScadenze = nullptr;
    }
    // With everything mended the same draft saves, and takes the next numbers.
    const SaveOutcome out = SaveDocument(db_.context(), draft("NOTA", feeNote()));
    ASSERT_TRUE(out.saved);
    // Registration 1 is the note saved at the start. Getting 2 here proves that none of the failed
    // attempts consumed a number.
    EXPECT_EQ(out.numero, 2);
    EXPECT_EQ(out.numDoc, 2);
}

TEST_P(DocumentSave, AttachmentsAreNumberedFromTwoWithoutEmptyTitlesAndLongPathsAreRefused) {
    db::Connection& c = db_.connection();
    DocumentDraft d = draft("NOTA", {fee("CONS", "1", "80")});
    // The entry without a title comes last, so the two stored ones stay consecutive: 002 and 003.
    d.attachments = {{QStringLiteral("Incarico"), QStringLiteral("/tmp/incarico.pdf")},
                     {QStringLiteral("Delega"), QStringLiteral("/tmp/delega.pdf")},
                     {QString(), QStringLiteral("/tmp/senza-titolo.pdf")}};
    const SaveOutcome out = SaveDocument(db_.context(), d);
    ASSERT_TRUE(out.saved);
    QStringList stored;
    // The number is stored as text padded to three digits, so ordering by Codice follows the
    // numbering.
    for (db::Recordset r = c.query(QStringLiteral("SELECT Codice, str50a FROM MovMagExt WHERE Tipo = 'FILE' ORDER BY Codice"));
         !r.eof(); r.moveNext())
        stored << r.text("Codice") + QLatin1Char(' ') + r.text("str50a");
    EXPECT_EQ(stored, (QStringList{QStringLiteral("002 Incarico"), QStringLiteral("003 Delega")}));
    EXPECT_EQ(ReadAttachments(c, out.headerId).size(), 2);

    // A path the archive cannot hold is refused before anything is written.
    DocumentDraft tooLong = draft("NOTA", {fee("CONS", "1", "80")});
    // One slash and 255 letters make 256 characters, one more than the 255 allowed.
    tooLong.attachments = {{QStringLiteral("Perizia"), QStringLiteral("/") + QString(255, QLatin1Char('a'))}};
    const QStringList before = snapshot();
    const SaveOutcome refused = SaveDocument(db_.context(), tooLong);
    EXPECT_FALSE(refused.saved);
    // A single message, without the closing notice of a cancelled save, since the refusal comes
    // before the writing starts.
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_TRUE(refused.messages[0].text.contains(QStringLiteral("\"Perizia\" supera i 255 caratteri")));
    EXPECT_EQ(snapshot(), before);
}

TEST_P(DocumentSave, ARateThatCannotBeReadStopsTheSaveWithoutABoxWhileTheTransactionIsOpen) {
    db::Connection& c = db_.connection();
    // Prepared while the currency table still has its name, so the failure falls in the save and
    // not in building the draft.
    const DocumentDraft d = draft("NOTA", {fee("CONS", "1", "80")});
    // Renaming the table makes any read of a rate fail with a database error, which is different
    // from finding no rate.
    c.execute(QStringLiteral("ALTER TABLE TabValut RENAME TO TabValutAltrove"));
    const QStringList before = snapshot();
    test::ScriptedPrompter prompter;  // any box fails the test
    const SaveOutcome out = SaveDocument(db_.context(), d);
    EXPECT_FALSE(out.saved);
    // A box would hold the transaction, and its locks, open until somebody answered. The error has
    // to travel back in the outcome instead.
    EXPECT_TRUE(prompter.asked().empty());
    ASSERT_EQ(out.messages.size(), 2u);
    EXPECT_EQ(out.messages[0].text,
              QStringLiteral("Errore durante il controllo della valuta!\nImpossibile procedere con il salvataggio"));
    EXPECT_EQ(out.messages[1].text, SaveCancelled);
    EXPECT_EQ(snapshot(), before);
}

// A rate below zero that reached the save past its field is refused with
// nothing written; zero stands for the currency's own rate and saves.
TEST_P(DocumentSave, ANegativeExchangeRateIsRefusedWithNothingWritten) {
    DocumentDraft d = draft("NOTA", {fee("CONS", "1", "80")});
    const QStringList before = snapshot();
    // The second value is close to zero on purpose: a check that rounded it to two decimals would
    // take it for zero and accept it.
    for (const char* rate : {"-1", "-0.0001"}) {
        d.cambio = *Decimal8::parse(rate);
        test::ScriptedPrompter prompter;  // any box fails the test
        const SaveOutcome out = SaveDocument(db_.context(), d);
        EXPECT_FALSE(out.saved) << rate;
        ASSERT_FALSE(out.messages.empty()) << rate;
        EXPECT_EQ(out.messages[0].text, kRateNotPositiveMessage) << rate;
        EXPECT_EQ(snapshot(), before) << rate;
    }
    // The same draft is used again: once the rate is zero it saves, so the refusals above were due
    // to the rate alone.
    d.cambio = Decimal8();
    EXPECT_TRUE(SaveDocument(db_.context(), d).saved);
}

// Note 1 bills the early service and note 2 the late one. A deletion may leave services billed
// only if the number they point at can never belong to another document.
TEST_P(DocumentSave, ServicesKeptByADeletionNeverPointAtANumberGivenToAnotherDocument) {
    db::Connection& c = db_.connection();
    const long long early = service("000002");
    const long long late = service("000002");
    DocumentDraft d = draft("NOTA", {fee("CONS", "1", "80")}, {early});
    ASSERT_TRUE(SaveDocument(db_.context(), d).saved);
    ASSERT_TRUE(SaveDocument(db_.context(), draft("NOTA", {fee("CONS", "1", "80")}, {late})).saved);

    // The last number would go back to its counter: keeping the services is refused.
    const QStringList before = snapshot();
    // The request names registration 2 and document number 2, with the last value false to keep
    // the services billed. Number 2 is the latest, so deleting it would make it available to the
    // next note.
    const DeleteOutcome refused = DeleteDocument(db_.context(), DeleteRequest{type("NOTA"), 1, 2, QString(), 2, d.dataDoc, false});
    EXPECT_FALSE(refused.deleted);
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(refused.messages[0].text, QStringLiteral("I servizi resterebbero collegati a un numero che verrà "
                                                       "riassegnato: rispondere Sì per ripristinarli."));
    EXPECT_EQ(snapshot(), before);

    // An earlier number is never handed out again: the services stay billed,
    // and saving the documents after it leaves them so.
    ASSERT_TRUE(DeleteDocument(db_.context(), DeleteRequest{type("NOTA"), 1, 1, QString(), 1, d.dataDoc, false}).deleted);
    // Takes registration 3: the gap left by the deleted note 1 is not filled.
    ASSERT_TRUE(SaveDocument(db_.context(), draft("NOTA", {fee("CONT", "1", "150")})).saved);
    // Note 2 is saved again with its own service, the step in which services are re-pointed. The
    // early one must not be touched by it.
    DocumentDraft again = draft("NOTA", {fee("CONS", "1", "80")}, {late});
    again.newDocument = false;
    again.numero = 2;
    again.numDoc = 2;
    ASSERT_TRUE(SaveDocument(db_.context(), again).saved);
    EXPECT_EQ(serviceRow(early).integer("Stato"), 10);
    // The service still points at registration 1 although that note is gone, which is acceptable
    // only because nobody else can get the number.
    EXPECT_EQ(serviceRow(early).integer("RifNumero"), 1);
    EXPECT_EQ(c.query(QStringLiteral("SELECT COUNT(*) AS n FROM MovMagTestata WHERE Esercizio = 1 AND Numero = 1")).integer("n"), 0);
}

// Four services cover the cases: two that can be billed, one suspended, and one of client 000001
// while the drafts are for 000002.
TEST_P(DocumentSave, ServicesAreBilledOnceFollowTheirRowsAndGoBackWhenRemoved) {
    const long long a = service("000002");
    const long long b = service("000002");
    const long long suspended = service("000002", true);
    const long long other = service("000001");
    const Typed row = fee("CONS", "1", "80");

    // Imported services are billed by the rows that carry them.
    DocumentDraft d = draft("NOTA", {row, row}, {a, b});
    ASSERT_TRUE(SaveDocument(db_.context(), d).saved);
    // 10 is the state of a billed service.
    EXPECT_EQ(serviceRow(a).integer("Stato"), 10);
    EXPECT_EQ(serviceRow(b).integer("RifNumRiga"), 2);

    // Re-saved without the first row: b follows its new row, a goes back to be billed.
    DocumentDraft again = draft("NOTA", {row}, {b});
    // Turns the draft into a second save of note 1. As a new document it would be refused, because
    // b is already billed.
    again.newDocument = false;
    again.numero = 1;
    again.numDoc = 1;
    const SaveOutcome out = SaveDocument(db_.context(), again);
    ASSERT_TRUE(out.saved);
    // The reference moved from row 2 to row 1 along with the row that carries it.
    EXPECT_EQ(serviceRow(b).integer("RifNumRiga"), 1);
    const db::Recordset back = serviceRow(a);
    EXPECT_EQ(back.integer("Stato"), 0);
    // The reference is emptied to null rather than set to zero, so the row looks as it did when
    // inserted.
    EXPECT_TRUE(back.value("RifNumero").isNull());
    ASSERT_EQ(out.messages.size(), 1u);
    EXPECT_EQ(out.messages[0].text, QStringLiteral("Servizi tornati da fatturare: 1"));

    // A service billed elsewhere, suspended or of another client stops the save, naming it.
    for (long long id : {b, suspended, other}) {
        const QStringList before = snapshot();
        const SaveOutcome refused = SaveDocument(db_.context(), draft("NOTA", {row}, {id}));
        EXPECT_FALSE(refused.saved) << id;
        ASSERT_FALSE(refused.messages.empty());
        // The space after the number keeps ID 3 from matching a message about ID 30.
        EXPECT_TRUE(refused.messages[0].text.contains(QStringLiteral("ID %1 ").arg(id))) << refused.messages[0].text.toStdString();
        EXPECT_EQ(snapshot(), before);
    }
}

// Note 1 bills the service and note 2 is the last of the series. The request r for note 2 is used
// for every refusal, then to delete it once the obstacles are gone.
TEST_P(DocumentSave, DeletingGivesNumbersBackAndRefusesLinkedDocumentsAndWorkedDueDates) {
    db::Connection& c = db_.connection();
    const long long s = service("000002");
    DocumentDraft d = draft("NOTA", {fee("CONS", "1", "80")}, {s});
    ASSERT_TRUE(SaveDocument(db_.context(), d).saved);
    ASSERT_TRUE(SaveDocument(db_.context(), draft("NOTA", {fee("CONT", "1", "150")})).saved);
    DeleteRequest r{type("NOTA"), 1, 2, QString(), 2, d.dataDoc, false};
    EXPECT_EQ(DeleteQuestion(r), QStringLiteral("Eliminare il documento N° 2 del 10/03/2026 ?"));

    // Worked instalments refuse it with their list.
    host_.dueDateWarning = [](const DocumentContext&, int, long long) { return QStringLiteral("Rate incassate: 1\n"); };
    DeleteOutcome refused = DeleteDocument(db_.context(), r);
    EXPECT_FALSE(refused.deleted);
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_TRUE(refused.messages[0].text.endsWith(QStringLiteral("eliminare/ripristinare le relative scadenze.\n")));
    // Removed so that the next refusals have their own causes.
    host_.dueDateWarning = nullptr;

    // A generated document must go first.
    c.execute(QStringLiteral("UPDATE MovMagTestata SET Link_TipoDoc = 'NOTA', Link_Esercizio = 1, Link_Numero = 1 "
                             "WHERE Numero = 2"));
    const QStringList before = snapshot();
    // Note 2 is linked to note 1, which still exists, so the message can give the number and date
    // of the linked document.
    refused = DeleteDocument(db_.context(), r);
    EXPECT_FALSE(refused.deleted);
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(refused.messages[0].text, QStringLiteral("Eliminare prima il documento collegato NOTA N° 1 del 10/03/2026"));
    EXPECT_EQ(snapshot(), before);
    // A linked number of zero counts as no link, even though the linked type and year are still
    // filled in.
    c.execute(QStringLiteral("UPDATE MovMagTestata SET Link_Numero = 0 WHERE Numero = 2"));

    // An extension's veto changes nothing; -9 does not stop it.
    host_.hooks = [](const QVariantList&, QVariant*) { return 1; };
    // Any value returned by the hook other than the accepted ones would be ambiguous, so the two
    // are tried in turn: 1 stops the deletion here and -9 lets it through below.
    EXPECT_FALSE(DeleteDocument(db_.context(), r).deleted);
    host_.hooks = [](const QVariantList&, QVariant*) { return -9; };

    // The last document of the series gives both numbers back, with its due dates.
    const DeleteOutcome gone = DeleteDocument(db_.context(), r);
    ASSERT_TRUE(gone.deleted);
    EXPECT_EQ(gone.numDocShown, 2);
    // The fixture's callback had written one due date for registration 2 when the note was saved.
    EXPECT_EQ(c.query(QStringLiteral("SELECT COUNT(*) AS n FROM Scadenze WHERE NumRegMag = 2")).integer("n"), 0);
    // The counter offers 2 again, the number just freed.
    EXPECT_EQ(RecuperoNuovoNumeroRegistrazione(db_.context(), CounterMode::Peek, 1, CounterRegistration), 2);
    // The dialect quotes the names because log is both the table and its column. The first log row
    // is read, so the refused deletions before this one must not have written any. Its total is
    // 150 plus 22 % VAT, 183,00.
    EXPECT_EQ(c.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID")
                        .arg(c.dialect().identifier(QStringLiteral("log")), c.dialect().identifier(QStringLiteral("LOG"))))
                  .text("log"),
              QStringLiteral("Eliminazione documento NOTA N° 2 del 10/03/2026 - cod.C:000002 Totale:183,00"));

    // The services stay billed unless asked; restored when asked.
    DeleteRequest first{type("NOTA"), 1, 1, QString(), 1, d.dataDoc, false};
    EXPECT_EQ(ServicesBilledBy(c, 1, 1), 1);
    // The same request is first left without the option and then given it, since returning
    // services is the user's choice.
    first.restoreServices = true;
    ASSERT_TRUE(DeleteDocument(db_.context(), first).deleted);
    EXPECT_EQ(serviceRow(s).integer("Stato"), 0);
    EXPECT_TRUE(serviceRow(s).value("RifNumero").isNull());

    // Rights are checked when the deletion is carried out.
    ASSERT_TRUE(SaveDocument(db_.context(), draft("NOTA", {fee("CONT", "1", "150")})).saved);
    // The rights are reduced after the note is saved, so a check made only when a window opens
    // would come too early to stop this deletion.
    host_.rights = [](const QString&) { return QStringList{QStringLiteral("EDIT"), QString(), QString()}; };
    // Both earlier notes were deleted from the end of the series, so the note just saved is number
    // 1 again.
    const DeleteOutcome denied = DeleteDocument(db_.context(), DeleteRequest{type("NOTA"), 1, 1, QString(), 1, d.dataDoc});
    EXPECT_FALSE(denied.deleted);
    ASSERT_EQ(denied.messages.size(), 1u);
    EXPECT_TRUE(test::IsRefusal(denied.messages[0].text)) << (denied.messages[0].text).toStdString();
}

// A stored document saved under another number than its own takes it only
// when no document of its numbering holds it; a delete acts only on the
// document its request (and its question) names.
TEST_P(DocumentSave, AStoredDocumentTakesOnlyAFreeNumberAndIsDeletedOnlyUnderItsOwn) {
    db::Connection& c = db_.connection();
    ASSERT_TRUE(SaveDocument(db_.context(), draft("NOTA", {fee("CONS", "1", "80")})).saved);
    ASSERT_TRUE(SaveDocument(db_.context(), draft("NOTA", {fee("CONT", "1", "150")})).saved);
    // Saves registration 1 again under the given document number, as when the user types over the
    // number in the header.
    const auto storedAs = [&](long long numDoc) {
        DocumentDraft d = draft("NOTA", {fee("CONS", "1", "90")});
        d.newDocument = false;
        d.numero = 1;
        d.numDoc = numDoc;
        return SaveDocument(db_.context(), d);
    };
    const QStringList before = snapshot();
    // Number 2 belongs to registration 2, so registration 1 may not take it.
    const SaveOutcome refused = storedAs(2);
    EXPECT_FALSE(refused.saved);
    ASSERT_FALSE(refused.messages.empty());
    EXPECT_EQ(refused.messages[0].text, QStringLiteral("Attenzione: il numero documento 2 è già esistente!\n"
                                                       "Verificare la numerazione progressiva per la tipologia "
                                                       "documento '%1'")
                                            .arg(type("NOTA").Descrizione));
    EXPECT_EQ(snapshot(), before);

    // Number 7 is ahead of the counter but no document holds it, which is all that is asked.
    ASSERT_TRUE(storedAs(7).saved);
    const auto numbers = [&] {
        QStringList rows;
        db::Recordset r = c.query(QStringLiteral("SELECT Numero, NumDoc FROM MovMagTestata ORDER BY Numero"));
        for (; !r.eof(); r.moveNext()) rows << QStringLiteral("%1:%2").arg(r.integer("Numero")).arg(r.integer("NumDoc"));
        return rows;
    };
    // Each entry is registration and document number: registration 1 now holds document 7.
    EXPECT_EQ(numbers(), (QStringList{"1:7", "2:2"}));

    // Registration 1 named as number 2 (a number typed over it): nothing is deleted, no counter moves.
    const QStringList stored = snapshot();
    const QDateTime date(QDate(2026, 3, 10), QTime(0, 0));
    // Registration 1 holds document 7, while the request says 2. Trusting the registration alone
    // would delete a document other than the one named in the question.
    const DeleteOutcome other = DeleteDocument(db_.context(), DeleteRequest{type("NOTA"), 1, 1, QString(), 2, date});
    EXPECT_FALSE(other.deleted);
    ASSERT_EQ(other.messages.size(), 1u);
    EXPECT_EQ(other.messages[0].text,
              QStringLiteral("Il documento registrato non è quello indicato (N° 2): impossibile eliminarlo."));
    EXPECT_EQ(snapshot(), stored);
    ASSERT_TRUE(DeleteDocument(db_.context(), DeleteRequest{type("NOTA"), 1, 1, QString(), 7, date}).deleted);
    EXPECT_EQ(numbers(), QStringList{"2:2"});
    // Number 7 was typed and did not come from the counter, so deleting its document does not move
    // it: 2 is the last number taken and 3 the next.
    EXPECT_EQ(PeekNewDocNumbers(db_.context(), 1, QStringLiteral("NOTA"), QString()).document, 3);
}

// The rules of the row cells and of the causal, as a table.
TEST_P(DocumentSave, RowCellsAreCheckedDecodedAndFillTheirRates) {
    db::Connection& c = db_.connection();
    c.execute(QStringLiteral("UPDATE Articoli SET CodBar = '8001234567890' WHERE CodArt = 'CONS'"));
    // The state -2 makes an article blocked and -1 obsolete. Both give code 30, so only the
    // message tells them apart.
    c.execute(QStringLiteral("UPDATE Articoli SET Stato = -2 WHERE CodArt = 'DICH'"));
    c.execute(QStringLiteral("UPDATE Articoli SET Stato = -1 WHERE CodArt = 'CONT'"));
    const std::vector<DocGridColumn> columns = DocGridColumns(type("NOTA"), false);
    struct Case {
        const char* key;
        const char* text;
        // Zero accepts the cell. Any other value refuses it, and the accepted text and the filled
        // cells are then not looked at.
        int code;
        const char* accepted;  // the cell's text when accepted
        const char* fillKey;
        const char* fillText;
        const char* message;
    };
    // Codes are accepted in any case and returned as stored: "e15" becomes E15. A code also fills
    // its rate, so "r20m" puts 20,00 in aliqrit, while E15 empties %iva. A barcode is replaced by
    // the code of its article.
    const Case cases[] = {
        {"codiva", "22", 0, "22", "%iva", "22,00", ""},
        {"codiva", "e15", 0, "E15", "%iva", "", ""},
        {"codiva", "99X", 50, "", "", "", ""},
        {"codrit", "r20m", 0, "R20M", "aliqrit", "20,00", ""},
        {"codrit", "", 0, "", "aliqrit", "", ""},  // no withholding without a code
        {"Qta", "due", 10, "", "", "", ""},
        {"prezzo", "1.234,50", 0, "1.234,50", "", "", ""},
        {"datarif", "31/02/2026", 15, "", "", "", ""},
        {"contropartita", "0510000", 99, "", "", "", "E' obbligatorio indicare un sottoconto!"},
        {"contropartita", "0510001", 50, "", "", "", ""},
        {"articolo", "cpa", 0, "CPA", "", "", ""},
        {"articolo", "8001234567890", 0, "CONS", "", "", ""},
        {"articolo", "DICH", 30, "", "", "", "Il codice non è utilizzabile in quanto risulta BLOCCATO!"},
        {"articolo", "CONT", 30, "", "", "", "Il codice non è utilizzabile in quanto risulta OBSOLETO"},
        {"articolo", "NUOVO", 50, "", "", "", ""},
        {"articolo", "CODICE-TROPPO-LUNGO-XX", 255 + 20, "", "", "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.key) + " " + k.text);
        const CellOutcome out = CheckDocCell(db_.context(), columns, QString::fromLatin1(k.key), QString::fromUtf8(k.text));
        EXPECT_EQ(out.code, k.code);
        EXPECT_EQ(out.message, QString::fromUtf8(k.message));
        // A refused cell has no accepted text to compare.
        if (k.code != 0) continue;
        EXPECT_EQ(out.text, QString::fromUtf8(k.accepted));
        // When a rate is expected it must be the only cell filled, so an accepted code cannot
        // quietly change other cells of the row.
        if (*k.fillKey) {
            ASSERT_EQ(out.fills.size(), 1u);
            EXPECT_EQ(out.fills[0].first, QString::fromLatin1(k.fillKey));
            EXPECT_EQ(out.fills[0].second, QString::fromUtf8(k.fillText));
        }
    }
    // An unknown article is refused like any other unknown code, but it also lets the user create
    // it on the spot.
    EXPECT_TRUE(CheckDocCell(db_.context(), columns, QStringLiteral("articolo"), QStringLiteral("NUOVO")).offerNewArticle);

    // A quantity shows the decimals of the row's unit, never fewer than two.
    c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, Lng1) VALUES ('UM', 'KG', 3), ('UM', 'PZ', 0)"));
    const auto quantity = [&](const char* unit, const char* typed) {
        return CheckDocCell(db_.context(), columns, QStringLiteral("Qta"), QString::fromLatin1(typed),
                            CellRow{QString::fromLatin1(unit), {}})
            .text;
    };
    EXPECT_EQ(quantity("KG", "1,5"), QStringLiteral("1,500"));
    // The unit PZ is stored with 0 decimals, yet 1,5 shows as 1,50. Showing fewer would hide the
    // half that was typed.
    EXPECT_EQ(quantity("PZ", "1,5"), QStringLiteral("1,50"));
    EXPECT_EQ(quantity("", "2"), QStringLiteral("2,00"));

    // A barcode of two articles offers both for a choice.
    c.execute(QStringLiteral("UPDATE Articoli SET CodBar = '8001234567890' WHERE CodArt = 'CPA'"));
    CellRow pick;
    QString title;
    QStringList offered;
    // Plays the user in front of the choice: it notes the title and the codes offered, then picks
    // the second one.
    pick.chooseArticle = [&](const QString& t, const std::vector<ArticleChoice>& choices) {
        title = t;
        for (const ArticleChoice& choice : choices) offered << choice.code;
        return QStringLiteral("CPA");
    };
    const CellOutcome chosen =
        CheckDocCell(db_.context(), columns, QStringLiteral("articolo"), QStringLiteral("8001234567890"), pick);
    EXPECT_EQ(chosen.code, 0);
    // The choice decides the cell. Taking the first match would have given CONS.
    EXPECT_EQ(chosen.text, QStringLiteral("CPA"));
    EXPECT_EQ(title, QStringLiteral("Ricerca articolo per barcode"));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("CONS"), QStringLiteral("CPA")}));
    // The allowed causals are a list delimited by bars. "pro" is not in it and is refused, while
    // "ven" is accepted below whatever its case.
    const CellOutcome refused = CheckAllowedCausal(QStringLiteral("pro"), QStringLiteral("|VEN|"), QStringLiteral("Notula"));
    EXPECT_EQ(refused.code, 100);
    EXPECT_EQ(refused.message, QStringLiteral("Causale non ammessa per il documento 'Notula'"));
    EXPECT_EQ(CheckAllowedCausal(QStringLiteral("ven"), QStringLiteral("|VEN|"), QStringLiteral("Notula")).code, 0);
}

// What an article brings to its row, as a table.
TEST_P(DocumentSave, AnArticleFillsItsRowOnlyWhereItChangedOrTheCellIsEmpty) {
    // Only E15 is given the class ES. This is how the rules recognise an exempt code, which a
    // party's own VAT code must not replace.
    host_.vatClass = [](const QString& code) { return code == QLatin1String("E15") ? QStringLiteral("ES") : QString(); };
    using Cells = std::map<QString, QString>;
    // Cells written beyond the expected ones do not fail a case. To prove that a cell is left
    // alone it must be listed in untouched.
    struct Case {
        const char* name;
        const char* article;
        bool changed;
        Cells cells;
        const char* partyVat;
        bool noWithholding;
        Cells expected;   // cells written, with their texts
        QStringList untouched;
        // Most cases are sales with property 1 and leave these defaults. The purchase cases set
        // "A", and the property value selects where discounts and prices come from.
        const char* tipoMov = "V";
        int valoreProp = 1;
        const char* clientDiscount = "";  // with "applica sconti"
    };
    // CONS gets a sales discount of 3, a purchase discount of 5 and a cost of 70, all different,
    // so the value found in the row tells which source was used.
    db_.connection().execute(
        QStringLiteral("UPDATE Articoli SET ScontoIncVen = ?, ContoCosto = 'COSTI01', CostoSC1 = ?, CostoStd = ?, "
                       "DescAgg = 'mensile', CodIVAAcq = '10' WHERE CodArt = 'CONS'"),
        {Value(*Decimal8::parse("3")), Value(*Decimal8::parse("5")), Value(*Decimal8::parse("70"))});
    // SPESE has 22 on the article itself. The sales case nevertheless expects E15, and the
    // purchase case falls back to 22.
    db_.connection().execute(QStringLiteral("UPDATE Articoli SET CodIva = '22' WHERE CodArt = 'SPESE'"));
    // In the retyped fee the article has not changed, so the description "Mia" and the price 95
    // typed by the user stay and just TipoZaru is written. With property 8 the purchase takes
    // discount 5,00 and net price 70,00 from the costs.
    const Case cases[] = {
        {"new fee", "CONS", true, {}, "", false,
         {{"descrizione", "Consulenza mensile"}, {"UM", "NR"}, {"codiva", "22"}, {"%iva", "22,00"}, {"prezzo", "80,00"},
          {"codrit", "R20"}, {"aliqrit", "20,00"}, {"TipoZaru", "0"}}, {}},
        {"same fee retyped", "CONS", false, {{"descrizione", "Mia"}, {"UM", "NR"}, {"codiva", "22"}, {"prezzo", "95"},
                                             {"codrit", "R20"}}, "", false,
         {{"TipoZaru", "0"}}, {"descrizione", "prezzo", "codiva", "codrit"}},
        {"party's own VAT code", "CONS", true, {}, "E15", false, {{"codiva", "E15"}, {"%iva", ""}}, {}},
        {"exempt article keeps its code", "SPESE", true, {}, "22", false, {{"codiva", "E15"}, {"TipoZaru", "1"}}, {}},
        {"party without withholding", "CONS", true, {}, "", true, {{"codrit", ""}, {"aliqrit", ""}}, {}},
        {"sales discount of the causal", "CONS", true, {}, "", false,
         {{"sc1", "3,00"}}, {}},
        {"purchase priced from costs", "CONS", true, {}, "", false,
         {{"contropartita", "COSTI01"}, {"sc1", "5,00"}, {"PrzNetto", "70,00"}}, {}, "A", 8},
        {"client's row discount", "CONS", true, {}, "", false, {{"sc1", "10,00"}}, {}, "V", 0, "10,00"},
        {"purchase takes the article's purchase VAT code", "CONS", true, {}, "", false,
         {{"codiva", "10"}, {"%iva", "10,00"}}, {}, "A", 0},
        {"purchase from a party with its own VAT code", "CONS", true, {}, "4", false,
         {{"codiva", "4"}, {"%iva", "4,00"}}, {}, "A", 0},
        {"purchase of an article without a purchase code", "SPESE", true, {}, "", false,
         {{"codiva", "22"}, {"%iva", "22,00"}}, {}, "A", 0},
        {"purchase retyped keeps the VAT code shown", "CONS", false, {{"codiva", "22"}}, "", false, {}, {"codiva"},
         "A", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ArticleRowRequest r;
        r.article = QString::fromLatin1(k.article);
        r.changed = k.changed;
        // The present contents of the row, from which the rules learn which cells are empty and
        // may be filled.
        r.cells = k.cells;
        r.partyType = QStringLiteral("C");
        r.partyCode = QStringLiteral("000002");
        r.partyVatCode = QString::fromLatin1(k.partyVat);
        r.partyNoWithholding = k.noWithholding;
        r.date = QDate(2026, 3, 10);
        r.tipoMov = QString::fromLatin1(k.tipoMov);
        r.valoreProp = k.valoreProp;
        // Client discounts are switched on only in the case that gives one.
        r.applyDiscounts = *k.clientDiscount != 0;
        r.discount1 = QString::fromLatin1(k.clientDiscount);
        Cells written;
        for (const auto& [key, text] : ArticleRowDefaults(db_.context(), r)) written[key] = text;
        for (const auto& [key, text] : k.expected) {
            ASSERT_TRUE(written.count(key)) << key.toStdString();
            EXPECT_EQ(written[key], text) << key.toStdString();
        }
        for (const QString& key : k.untouched) EXPECT_FALSE(written.count(key)) << key.toStdString();
    }
    // An article that is not in the archive leaves the row as it is.
    EXPECT_TRUE(ArticleRowDefaults(db_.context(), ArticleRowRequest{QStringLiteral("NESSUNO")}).empty());
    // The supplier's code where the grid shows it, and the VAT-inclusive flag of the row.
    db_.connection().execute(QStringLiteral("UPDATE Articoli SET ArticoloFornitore = 'FORN-1' WHERE CodArt = 'CONS'"));
    ArticleRowRequest r{QStringLiteral("CONS")};
    r.supplierCodes = true;
    r.vatInclusive = true;
    r.date = QDate(2026, 3, 10);
    Cells written;
    for (const auto& [key, text] : ArticleRowDefaults(db_.context(), r)) written[key] = text;
    EXPECT_EQ(written[QStringLiteral("codartfor")], QStringLiteral("FORN-1"));
    EXPECT_EQ(written[QStringLiteral("flgIVAIncl")], QStringLiteral("1"));
}

// What each kind of party brings to the header ("key=value" in filling
// order, "*" after a decoded field), and nothing for a party that does not exist.
TEST_P(DocumentSave, EachKindOfPartyBringsItsOwnHeaderDefaults) {
    db::Connection& c = db_.connection();
    // Just the first row discount and the second amount discount are given, so their partners must
    // come out as empty fields rather than as 0,00.
    c.execute(QStringLiteral("UPDATE TbClient SET cmclcolist = 'BASE', cmclcoagent = 'AG1', CodZona = 'NORD', "
                             "contratto = 'CONV', cmclscont1 = ?, scinc2 = ?, Porto = 'Franco', Trasporto = 'Vettore', "
                             "Aspetto = 'SCATOLA' WHERE cmclcodcli = '000002'"),
              {Value(dec("10")), Value(dec("2.5"))});
    // F02 has no optional data at all, which shows how null columns are turned into header fields.
    c.execute(QStringLiteral("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc, cmfocoval, cmfococopa, cmfocobanc, "
                             "cmfocolist, Contratto, cmfoFlagAgente) VALUES ('F01', 'Fornitore', 'USD', 'RD', 'BPM01', "
                             "'ACQ', 'C.F01', ?), ('F02', 'Senza dati', NULL, NULL, NULL, NULL, NULL, ?)"),
              {Value(false), Value(false)});
    // The contact has its second amount discount at zero and not null. The expected text below is
    // empty in this case too.
    c.execute(QStringLiteral("INSERT INTO Anagrafiche (TipoAnag, CodAnag, Nr, RagSoc, CodVal, CodPag, CodList, CodAge, "
                             "CodZona, scriga1, scriga2, Contratto, Porto, Trasporto, Aspetto, scinc1, scinc2, "
                             "CodiceAdmin) VALUES ('X', 'X01', 0, 'Contatto', 'EUR', 'BB', 'BASE', 'AG2', 'SUD', ?, ?, "
                             "'CONV', 'Assegnato', 'Mittente', 'SFUSO', ?, ?, 'A01')"),
              {Value(dec("5")), Value(dec("3")), Value(dec("1")), Value(Decimal8())});
    // Desc is a reserved word in SQL, so the column name must be quoted as the engine wants.
    const QString desc = c.dialect().identifier(QStringLiteral("Desc"));
    c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1) VALUES ('MG', 'MAG1', 'Deposito')").arg(desc));
    // The expected text also fixes the order of the fields. F02 clears payment, bank, price list
    // and contract but does not mention txt(10), because emptying the currency would lose the one
    // the document has. MAG1 is found and brings nothing, which is different from not being found.
    const struct {
        const char* type;
        const char* code;
        bool found;
        const char* fields;
    } parties[] = {
        {"C", "000002", true,
         "txt(10)=EUR* txt(15)=BB* txt(14)=BASE* txt(12)=AG1* txt(13)=NORD* txt(34)=CONV* txt(29)=10,00 txt(30)= "
         "txt(35)= txt(36)=2,50 cbo(0)=Franco cbo(1)=Vettore txt(17)=SCATOLA*"},
        {"F", "F01", true, "txt(10)=USD* txt(15)=RD* txt(16)=BPM01* txt(14)=ACQ* txt(34)=C.F01*"},
        {"F", "F02", true, "txt(15)=* txt(16)=* txt(14)=* txt(34)=*"},  // no currency: the document keeps its own
        {"X", "X01", true,
         "txt(10)=EUR* txt(15)=BB* txt(14)=BASE* txt(12)=AG2* txt(13)=SUD* txt(29)=5,00 txt(30)=3,00 txt(34)=CONV* "
         "cbo(0)=Assegnato cbo(1)=Mittente txt(17)=SFUSO* txt(35)=1,00 txt(36)= txt(37)=A01*"},
        {"M", "MAG1", true, ""},
        {"", "MAG1", true, ""},
        {"C", "999999", false, ""},
        {"F", "000002", false, ""},  // a client's code is no supplier
        {"O", "X01", false, ""},     // nor is a contact an operator
        {"M", "MAG9", false, ""},
        {"C", "", false, ""},
    };
    for (const auto& p : parties) {
        SCOPED_TRACE(std::string(p.type) + " " + p.code);
        const QString type = QString::fromLatin1(p.type), code = QString::fromLatin1(p.code);
        const std::optional<PartyHeaderDefaults> d = ReadPartyHeaderDefaults(db_.context(), type, code);
        ASSERT_EQ(d.has_value(), p.found);
        // The two questions differ on an empty code: no defaults can be read from it, but there is
        // no missing counterpart to complain about either.
        EXPECT_EQ(CounterpartExists(db_.context(), type, code), p.found || code.isEmpty());
        if (!d) continue;
        QStringList fields;
        for (const HeaderDefault& f : d->fields) fields << f.key + QLatin1Char('=') + f.text + (f.decode ? QStringLiteral("*") : QString());
        EXPECT_EQ(fields.join(QLatin1Char(' ')), QString::fromLatin1(p.fields));
    }
    // The discounts are also returned as numbers, so calculations need not parse the texts meant
    // for the header.
    const std::optional<PartyHeaderDefaults> client = ReadPartyHeaderDefaults(db_.context(), QStringLiteral("C"), QStringLiteral("000002"));
    EXPECT_EQ(client->discount1, dec("10"));
    EXPECT_EQ(client->amountDiscount2, dec("2.5"));
    EXPECT_EQ(ReadPartyHeaderDefaults(db_.context(), QStringLiteral("x"), QStringLiteral("X01"))->discount2, dec("3")) << "the type in any case";
}

// A document whose counterpart does not exist for its type is not saved:
// refused inside the save, every table and counter as before.
TEST_P(DocumentSave, ACounterpartThatDoesNotExistIsRefusedForEveryType) {
    db::Connection& c = db_.connection();
    c.execute(QStringLiteral("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc) VALUES ('F01', 'Fornitore')"));
    c.execute(QStringLiteral("INSERT INTO Anagrafiche (TipoAnag, CodAnag, Nr, RagSoc) VALUES ('X', 'X01', 0, 'Contatto')"));
    const QString desc = c.dialect().identifier(QStringLiteral("Desc"));
    c.execute(QStringLiteral("INSERT INTO Tabelle (Cat, Cod, %1) VALUES ('MG', 'MAG1', 'Deposito')").arg(desc));
    // Codes that exist under another type are used on purpose: 000002 is a client and F01 a
    // supplier, so looking a code up without its type would let wrong pairs through.
    const struct {
        const char* type;
        const char* code;
        bool saved;
    } cases[] = {
        {"C", "000002", true}, {"C", "999999", false}, {"F", "F01", true},  {"F", "000002", false},
        {"X", "X01", true},    {"X", "F01", false},    {"M", "MAG1", true}, {"M", "X01", false},
        {"", "", true},  // a movement without counterpart
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.type) + " " + k.code);
        DocumentDraft d = draft("NOTA", {fee("CONS", "1", "80")});
        // Only the party changes after the draft is computed, so a refusal cannot come from the
        // rows or the totals.
        d.tipoControparte = QString::fromLatin1(k.type);
        d.contropartita = QString::fromLatin1(k.code);
        // Taken anew at each turn, because the accepted cases add documents and move the counters.
        const QStringList before = snapshot();
        const SaveOutcome out = SaveDocument(db_.context(), d);
        EXPECT_EQ(out.saved, k.saved);
        if (k.saved) continue;
        ASSERT_EQ(out.messages.size(), 2u);
        EXPECT_EQ(out.messages[0].text,
                  QStringLiteral("Il codice anagrafico %1 non esiste: impossibile salvare il documento.").arg(k.code));
        EXPECT_EQ(out.messages[1].text, SaveCancelled);
        EXPECT_EQ(snapshot(), before);
    }
}

// The party state question and the bank by payment type.
TEST_P(DocumentSave, APartysStateAndVatDefaultsAndTheBankFollowsThePaymentType) {
    db::Connection& c = db_.connection();
    EXPECT_EQ(PartyStateQuestion(db_.context(), QStringLiteral("C"), QStringLiteral("000003")),
              QStringLiteral("Attenzione: il codice anagrafico risulta bloccato! Proseguire ugualmente?"));
    // An empty text means there is nothing to ask and the user goes on undisturbed.
    EXPECT_TRUE(PartyStateQuestion(db_.context(), QStringLiteral("C"), QStringLiteral("000002")).isEmpty());

    // What each kind of counterpart brings to the rows.
    c.execute(QStringLiteral("UPDATE TbClient SET cmclcoivdf = '10', NoRitenuta = ? WHERE cmclcodcli = '000002'"),
              {Value(true)});
    c.execute(QStringLiteral("INSERT INTO TbFornitori (cmfocodfor, cmforagsoc, cmfocoivdf) VALUES ('F01', 'Fornitore', '4')"));
    c.execute(QStringLiteral("INSERT INTO Anagrafiche (TipoAnag, CodAnag, Nr, RagSoc, CodIva, NoRitenuta) VALUES "
                             "('X', 'X01', 0, 'Contatto', 'E15', ?)"),
              {Value(false)});
    const struct {
        const char* type;
        const char* code;
        bool found;
        const char* vatCode;
        const char* rate;
        // Three answers are possible: withheld, not withheld, or nothing said. Suppliers and
        // deposits have no such setting, and reporting false for them would hide that.
        std::optional<bool> noWithholding;
    } parties[] = {
        {"C", "000002", true, "10", "10", true},
        {"F", "F01", true, "4", "4", std::nullopt},
        {"X", "X01", true, "E15", "0", false},
        {"M", "MAG1", true, "", "0", std::nullopt},
        {"X", "F01", false, "", "0", std::nullopt},
    };
    for (const auto& p : parties) {
        SCOPED_TRACE(std::string(p.type) + " " + p.code);
        const std::optional<PartyVatDefaults> v =
            ReadPartyVatDefaults(db_.context(), QString::fromLatin1(p.type), QString::fromLatin1(p.code));
        ASSERT_EQ(v.has_value(), p.found);
        if (!v) continue;
        EXPECT_EQ(v->vatCode, QString::fromLatin1(p.vatCode));
        EXPECT_EQ(v->vatRate, *Decimal8::parse(p.rate));
        EXPECT_EQ(v->noWithholding, p.noWithholding);
    }

    // BancaPropria marks a bank of the company itself, as opposed to the client's BPM01.
    c.execute(QStringLiteral("INSERT INTO TabBanch (Codice_Banca, Descrizione_Banca, BancaPropria) VALUES ('NOSTRA', 'Nostra', ?)"),
              {Value(true)});
    // Ties our own bank to the payment term BB, from which the first case expects it to be
    // proposed.
    c.execute(QStringLiteral("UPDATE Tabelle SET str10 = 'NOSTRA' WHERE Cat = 'CP' AND Cod = 'BB'"));
    struct Case {
        const char* name;
        const char* party;
        const char* type;
        const char* current;
        // The field can be open and still have to be emptied: a client's transfer drops BPM01,
        // because the money must arrive at one of our banks, and proposes NOSTRA in its place.
        bool enabled, clear;
        const char* label;
        const char* proposed;
    };
    const Case cases[] = {
        {"transfer drops the client's bank for ours", "C", "BO", "BPM01", true, true, "Banca ns.", "NOSTRA"},
        {"transfer keeps our own bank", "C", "BO", "NOSTRA", true, false, "Banca ns.", ""},
        {"receipts propose the client's preferred bank", "C", "RB", "", true, false, "Banca app.", "BPM01"},
        {"cash empties the bank", "C", "RD", "BPM01", false, true, "Banca", ""},
        {"supplier transfer", "F", "BO", "", true, false, "Banca app.", ""},
        {"supplier cash", "F", "RD", "X", false, true, "Banca", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The term stays BB in all cases while the payment type is passed separately, so the rule
        // is tried on every type without storing a term for each.
        const BankField f = BankForPayment(db_.context(), QString::fromLatin1(k.party), QStringLiteral("000002"),
                                           QStringLiteral("BB"), QString::fromLatin1(k.type), QString::fromLatin1(k.current));
        EXPECT_EQ(f.enabled, k.enabled);
        EXPECT_EQ(f.clear, k.clear);
        EXPECT_EQ(f.label, QString::fromUtf8(k.label));
        EXPECT_EQ(f.proposed, QString::fromLatin1(k.proposed));
    }
    EXPECT_EQ(PaymentType(db_.context(), QStringLiteral("BB")), QStringLiteral("BO"));
}

// A TEST_P body runs only once the suite is instantiated with parameters. This supplies the
// engines that GetParam() returns.
VELMARP_ON_BOTH_ENGINES(DocumentSave);

// Two workstations saving new notes of one type and series at once.
constexpr int kSavesEach = 200;

// Saves `count` one-row notes on the connection, the first billing `service`;
// "numero numDoc" for each saved, "refused" for each refused.
QStringList SaveNotes(db::Connection& c, int count, long long service, const std::function<void()>& ready) {
    // Each worker has its own context on its own connection, so the two share nothing but the
    // archive.
    DocumentContext ctx{c, QStringLiteral("worker"), QString(), QStringLiteral("EUR"), 1};
    DocumentDraft d;
    d.type = RecuperoParametriTipoDocumento(ctx, QStringLiteral("NOTA"));
    d.columns = DocGridColumns(d.type, false);
    d.esercizio = 1;
    // Numero and numDoc are not set: both workers rely on the numbers the save assigns, which are
    // read from its outcome.
    d.dataDoc = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    d.causale = d.type.CodCauMag;
    d.codVal = QStringLiteral("EUR");
    d.tipoControparte = QStringLiteral("C");
    d.contropartita = QStringLiteral("000002");
    std::vector<QString> cells(d.columns.size());
    auto set = [&](const char* key, const char* text) {
        cells[size_t(DocColumnIndex(d.columns, QString::fromLatin1(key)))] = QString::fromLatin1(text);
    };
    set("articolo", "CONS");
    set("Qta", "1");
    set("prezzo", "80");
    set("codiva", "22");
    set("%iva", "22");
    // A plain engine is enough, since these rows have no withholding, packages or contribution.
    EditorEngine engine{EditorSettings{}};
    QStringList done;
    // Called when all the preparation is done, so both workers enter the loop together and really
    // compete for the numbers.
    ready();
    for (int i = 0; i < count; ++i) {
        // Only the first note carries the service and 0 stands for none. Both workers are given
        // the same service, so their first saves also compete for it.
        d.rows = ReadDraftRows(d.columns, {cells}, {i == 0 ? service : 0}, engine);
        d.totals = engine.Recalc();
        const SaveOutcome out = SaveDocument(ctx, d);
        done << (out.saved ? QStringLiteral("%1 %2").arg(out.numero).arg(out.numDoc) : QStringLiteral("refused"));
    }
    return done;
}

// Every number from 1 to the count of saves, once; one save refused, the service billed once.
void ExpectDistinctNumbersWithoutGaps(db::Connection& c, const QStringList& a, const QStringList& b, long long service) {
    // Sets drop repeated values, so a number given twice would leave them smaller than the count
    // of saves.
    std::set<long long> numeri, numDocs;
    int refused = 0;
    for (const QString& line : a + b) {
        if (line == QLatin1String("refused")) {
            ++refused;
            continue;
        }
        numeri.insert(line.section(QLatin1Char(' '), 0, 0).toLongLong());
        numDocs.insert(line.section(QLatin1Char(' '), 1, 1).toLongLong());
    }
    // The worker that arrives second finds the service already billed. Two refusals, or none,
    // would mean that the check and the billing are not one step.
    EXPECT_EQ(refused, 1);
    // 2 x 200 - 1 = 399 saved notes.
    const size_t saved = size_t(2 * kSavesEach - refused);
    EXPECT_EQ(numeri.size(), saved);
    EXPECT_EQ(numDocs.size(), saved);
    EXPECT_EQ(*numeri.begin(), 1);
    // 399 different values between 1 and 399 leave no room for a gap. The refused save must have
    // returned its number, or the highest would be 400.
    EXPECT_EQ(*numeri.rbegin(), (long long)saved);
    EXPECT_EQ(*numDocs.rbegin(), (long long)saved);
    const db::Recordset s = c.query(QStringLiteral("SELECT Stato, RifNumero FROM Servizi WHERE ID = ?"), {Value(service)});
    EXPECT_EQ(s.integer(QStringLiteral("Stato")), 10);
    // The note that billed the service has its one row, so the reference points at a complete
    // document and not at the remains of the refused one.
    EXPECT_EQ(c.query(QStringLiteral("SELECT COUNT(*) AS n FROM MovimentiMagazzino WHERE Esercizio = 1 AND Numero = ?"),
                      {s.value(QStringLiteral("RifNumero"))})
                  .integer(QStringLiteral("n")),
              1);
}

TEST(DocumentSavePostgres, TwoConnectionsSaveDistinctNumbersWithoutGaps) {
    test::DocumentsDatabase db(db::Engine::PostgreSQL);
    SeedFeeCompany(db);
    const long long service = OpenService(db.connection());
    // A connection for each thread. Sharing one would put both saves in the same transaction and
    // test nothing.
    auto first = db.openAnother();
    auto second = db.openAnother();
    // Each worker counts down once and waits for the other, so the latch must be opened with
    // exactly the number of workers.
    std::latch start(2);
    const auto ready = [&] { start.arrive_and_wait(); };
    // Each thread fills its own list, and both are read after the joins, so no lock is needed.
    QStringList a, b;
    std::thread ta([&] { a = SaveNotes(*first, kSavesEach, service, ready); });
    std::thread tb([&] { b = SaveNotes(*second, kSavesEach, service, ready); });
    ta.join();
    tb.join();
    ExpectDistinctNumbersWithoutGaps(db.connection(), a, b, service);
}

// The worker of the next test, run in a process of its own.
TEST(DocumentSaveWorker, SaveNotesIntoFile) {
    const QString database = qEnvironmentVariable("VELMARP_SAVE_DB");
    // In an ordinary run of all the tests the variable is not set, and the worker has nothing to
    // do.
    if (database.isEmpty()) GTEST_SKIP() << "run by TwoProcessesSaveDistinctNumbersWithoutGaps";
    auto connection = test::OpenWorkerCompany(database);
    QFile out(qEnvironmentVariable("VELMARP_SAVE_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    const QString barrier = qEnvironmentVariable("VELMARP_SAVE_BARRIER");
    const long long service = qEnvironmentVariable("VELMARP_SAVE_SERVICE").toLongLong();
    // The saves are all finished before the first line is written, so writing the file does not
    // slow down the competition.
    for (const QString& line : SaveNotes(*connection, kSavesEach, service, [&] { test::MeetAtBarrier(barrier, 2); }))
        out.write(line.toUtf8() + '\n');
}

// Same checks as the PostgreSQL test, but with two processes on one database file, as two
// workstations would be.
TEST(DocumentSaveSQLite, TwoProcessesSaveDistinctNumbersWithoutGaps) {
    test::DocumentsDatabase db(db::Engine::SQLite);
    SeedFeeCompany(db);
    const long long service = OpenService(db.connection());
    // Holds the two result files and the meeting point of the workers, and is removed with its
    // contents at the end.
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELMARP_SAVE_DB", db.settings().path);
        // A file of its own for each worker, so their lines cannot mix.
        env.insert("VELMARP_SAVE_OUT", dir.filePath(QString::number(i)));
        env.insert("VELMARP_SAVE_BARRIER", dir.filePath("barriera"));
        env.insert("VELMARP_SAVE_SERVICE", QString::number(service));
        p->setProcessEnvironment(env);
        // Starts this same test program again, limited to the worker test by the filter; the
        // environment tells it what to do.
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DocumentSaveWorker.SaveNotesIntoFile"});
        // Both are started before either is waited for. Waiting for the first here would leave it
        // at the barrier with nobody to meet.
        workers.push_back(std::move(p));
    }
    QStringList saved[2];
    for (int i = 0; i < 2; ++i) {
        // At most four minutes, expressed in milliseconds, so a worker stuck on a lock fails the
        // test instead of hanging it.
        ASSERT_TRUE(workers[size_t(i)]->waitForFinished(240000));
        // The program ends with a code other than zero when one of its checks fails; its output is
        // shown here because the parent would otherwise hide the reason.
        ASSERT_EQ(workers[size_t(i)]->exitCode(), 0) << workers[size_t(i)]->readAllStandardOutput().toStdString();
        QFile in(dir.filePath(QString::number(i)));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // The line break after the last entry yields one empty piece, which is not a result.
        for (const QByteArray& line : in.readAll().split('\n'))
            if (!line.isEmpty()) saved[i] << QString::fromUtf8(line);
        // Refused saves are written too, so each worker must report all its 200 attempts; a worker
        // that stopped early is noticed here.
        EXPECT_EQ(saved[i].size(), kSavesEach);
    }
    ExpectDistinctNumbersWithoutGaps(db.connection(), saved[0], saved[1], service);
}

}  // namespace
}  // namespace velmarp::documents
