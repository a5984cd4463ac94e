// Deleting a document the documents run made gives its sources back as they
// were before the run (rows, header, stock), so they can be taken again; a
// source is not deleted while rows of another document refer to it.

#include <gtest/gtest.h>

#include "db/Connection.h"
#include "editor/DocumentDelete.h"
#include "services/DocumentsRunFixture.h"
#include "types/DocumentType.h"

namespace velmarp::services {
namespace {

using test::D;
using test::M;
using test::SourceDocSpec;
using test::SourceRowSpec;

class GeneratedDocumentDelete : public ::testing::TestWithParam<db::Engine> {
protected:
    // Runs after db and company are constructed, so it can already use both. The committed stock
    // starts at 50, which lets a taking and its reversal show up as changes of the balance.
    void SetUp() override {
        // The processed rows leave the committed stock of their article.
        c().execute(QStringLiteral("INSERT INTO TabCauMagaz (Codice, Descrizione, TipoMov, ImpegnatoQTA) "
                                   "VALUES ('EVA', 'Evasione impegni', 'V', -1)"));
        c().execute(QStringLiteral("UPDATE TipiDoc SET MovMagCau = 'EVA' WHERE Codice = 'PROF'"));
        c().execute(QStringLiteral("INSERT INTO SaldiMagazzino (Esercizio, Deposito, CodArt, ImpegnatoQTA) "
                                   "VALUES (1, '000', 'ONO', ?)"),
                    {Value(D("50"))});
    }

    db::Connection& c() { return db.connection(); }

    // What a run changes on a source and on the stock, as text.
    QString sourceState(long long numero) {
        // Two snapshots are compared as whole strings, so the queries need a fixed row order;
        // otherwise equal data could give different text.
        QString text;
        for (const QString& sql :
             {QStringLiteral("SELECT Stato, Link_Numero FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?"),
              QStringLiteral("SELECT NumRiga, Stato, Evasa, Qte, Qtp, ImpEvaso, DataEvasione FROM MovimentiMagazzino "
                             "WHERE Esercizio = 1 AND Numero = ? ORDER BY NumRiga")}) {
            for (db::Recordset r = c().query(sql, {Value(numero)}); !r.eof(); r.moveNext()) {
                // The separator keeps neighbouring values apart: without it 1 and 23 would read
                // the same as 12 and 3.
                for (int i = 0; i < r.fieldCount(); ++i) text += r.value(i).toText() + QLatin1Char('|');
                text += QLatin1Char('\n');
            }
        }
        // The balances are not limited to the document: every one is included, so a stock row
        // added or left changed by a deletion shows too.
        for (db::Recordset r = c().query(QStringLiteral("SELECT ImpegnatoQTA, EsistenzaQTA FROM SaldiMagazzino "
                                                         "ORDER BY Esercizio, Deposito, CodArt"));
             !r.eof(); r.moveNext())
            text += r.value(0).toText() + QLatin1Char('|') + r.value(1).toText() + QLatin1Char('\n');
        return text;
    }

    documents::DeleteOutcome remove(long long numero) {
        // The deletion request needs the type, series, number and date as well as the key, so they
        // are read from the stored header.
        const db::Recordset h = c().query(
            QStringLiteral("SELECT TipoDoc, SerieDoc, NumDoc, DataDoc FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?"),
            {Value(numero)});
        documents::DeleteRequest r;
        r.type = documents::RecuperoParametriTipoDocumento(db.context().documents, h.text("TipoDoc"));
        r.esercizio = 1;
        r.numero = numero;
        r.serieDoc = h.text("SerieDoc");
        r.numDoc = h.integer("NumDoc");
        r.dataDoc = h.dateTime("DataDoc");
        // The outcome is returned unchecked because one test expects a refusal.
        return documents::DeleteDocument(db.context().documents, r);
    }

    test::ServicesDatabase db{GetParam()};
    test::DocumentsRunCompany company{db};
};

// adjust changes the loaded row before the run goes on, as a user's review would; when empty, the
// proposed quantities are used as they are.
struct TakingCase {
    const char* name;
    bool review;
    SourceRowSpec row;
    std::function<void(DocLine&)> adjust;
};

TEST_P(GeneratedDocumentDelete, GivesEveryKindOfTakingBackAndTheSourceCanBeTakenAgain) {
    // Each row builds on the one before: 10 pieces at 10 each, then the same with 4 processed and
    // 6 left, then the same again with 3 marked to be processed next.
    SourceRowSpec fresh;
    fresh.quantita = "10";
    fresh.prezzo = "10";
    SourceRowSpec partly = fresh;  // 4 already processed by an earlier document
    partly.qte = "4";
    partly.stato = 7;
    SourceRowSpec pending = partly;
    pending.qtp = "3";
    // The last case shows why the marked quantity cannot be worked out backwards. Taking 6 when 3
    // are marked would give -3, which is floored at 0; adding 6 back would then give 6, not 3. In
    // the amount cases 30 and 40 are both below the 60 left (6 x 10), so the state, not the
    // amount, tells a part from the balance.
    const std::vector<TakingCase> cases = {
        {"whole row, no review", false, fresh, {}},
        {"the rest of the row", true, partly, {}},
        {"part of the row", true, partly, [](DocLine& l) { l.toTake = D("2"), l.state = TakePartial, l.taken = D("2"); }},
        {"an amount against the row", true, partly,
         [](DocLine& l) { l.toTake = D("1"), l.state = TakeAmountPartial, l.totImp = M("30"); }},
        {"an amount as the balance", true, partly,
         [](DocLine& l) { l.toTake = D("1"), l.state = TakeAmountBalance, l.totImp = M("40"); }},
        {"quantity to process floored at zero", true, pending,
         [](DocLine& l) { l.toTake = D("6"), l.state = TakeFinal; }},
    };
    for (const TakingCase& k : cases) {
        SCOPED_TRACE(k.name);
        c().execute(QStringLiteral("UPDATE TipiDoc SET RichiediEvasione = ? WHERE Codice = 'PROF'"), {Value(k.review)});
        SourceDocSpec d;
        // The header gets the state of its only row, so a partly processed row sits in a note that
        // is partly processed too.
        d.stato = k.row.stato;
        d.rows = {k.row};
        const long long numero = company.numeroOf(company.add(d));
        const QString before = sourceState(numero);

        // Used twice with the same source and the same adjustment, so that the second taking can
        // be compared with the first. An ASSERT that fails in the inner lambda leaves only that
        // lambda, not the test.
        const auto run = [&] {
            return test::RunDocuments(db, test::DocumentsRun({company.ids().back()}), [&](DocumentsRunInput& in) {
                ASSERT_EQ(in.lines.size(), 1u);
                if (k.adjust) k.adjust(in.lines[0]);
            });
        };
        const DocumentsRunOutcome first = run();
        ASSERT_EQ(first.result, DocumentsRunDone) << first.stopMessage.toStdString();
        // This cell of the result buffer holds the new invoice's Numero, the key that remove()
        // needs.
        const long long invoice = first.buffer[1][13].toInt();
        const QString taken = sourceState(numero);  // the source names the invoice made from it
        // Guards the comparison after the deletion: if the run had changed nothing, finding the
        // old state again would prove nothing.
        ASSERT_NE(taken, before);

        const documents::DeleteOutcome gone = remove(invoice);
        ASSERT_TRUE(gone.deleted) << (gone.messages.empty() ? "" : gone.messages[0].text.toStdString());
        EXPECT_EQ(sourceState(numero), before);
        // The records kept of the takings must go with the invoice.
        EXPECT_EQ(db.count(QStringLiteral("SELECT COUNT(*) FROM MovMagExt WHERE Tipo = 'EVASIONE'")), 0);

        // Taken again, it goes just as the first time.
        const DocumentsRunOutcome again = run();
        ASSERT_EQ(again.result, DocumentsRunDone) << again.stopMessage.toStdString();
        // The snapshot includes Link_Numero, so the second invoice also has to get the same Numero
        // as the deleted one.
        EXPECT_EQ(sourceState(numero), taken);
        // Deleting the second invoice as well puts the stock back for the next case, which uses
        // the same balances.
        ASSERT_TRUE(remove(again.buffer[1][13].toInt()).deleted);
    }
}

TEST_P(GeneratedDocumentDelete, ASourceWaitsForItsDocumentAndOlderDocumentsGiveBackTheirRows) {
    // Takes back the causal given in SetUp, so this test is about rows and headers and not about
    // committed stock.
    c().execute(QStringLiteral("UPDATE TipiDoc SET MovMagCau = NULL WHERE Codice = 'PROF'"));
    SourceDocSpec d;
    d.rows = {SourceRowSpec{}, SourceRowSpec{}};
    const long long numero = company.numeroOf(company.add(d));
    const QString before = sourceState(numero);
    const DocumentsRunOutcome out = test::RunDocuments(db, test::DocumentsRun({company.ids().back()}));
    ASSERT_EQ(out.result, DocumentsRunDone) << out.stopMessage.toStdString();
    const long long invoice = out.buffer[1][13].toInt();

    // The source goes only after the document whose rows refer to it, named.
    const db::Recordset made =
        c().query(QStringLiteral("SELECT NumDoc FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?"), {Value(invoice)});
    // Taken after the run, to show that the refused deletion leaves the source untouched.
    const QString taken = sourceState(numero);
    const documents::DeleteOutcome refused = remove(numero);
    EXPECT_FALSE(refused.deleted);
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(refused.messages[0].text,
              QStringLiteral("Eliminare prima il documento collegato FATT N° %1 del 30/06/2026").arg(made.integer("NumDoc")));
    EXPECT_EQ(sourceState(numero), taken);

    // A document made before the takings were kept gives its rows back.
    c().execute(QStringLiteral("DELETE FROM MovMagExt WHERE Tipo = 'EVASIONE'"));
    // With the kept records gone, the deletion has to restore the source without them.
    ASSERT_TRUE(remove(invoice).deleted);
    EXPECT_EQ(sourceState(numero), before);
    // The same call was refused above; it succeeds now because no rows refer to the source any
    // more.
    EXPECT_TRUE(remove(numero).deleted);
}

// Runs both tests once per engine, each with a database of its own.
VELMARP_ON_BOTH_ENGINES(GeneratedDocumentDelete);

}  // namespace
}  // namespace velmarp::services
