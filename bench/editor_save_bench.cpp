// Saving a new 400-row fee note from the document editor and saving it
// again, against plain inserts of the same header, rows and VAT summary rows
// in one transaction, in the same run. SQLite always; PostgreSQL too when the
// private server's folder is given. Prints "name: value unit" lines.

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

#include "BenchSupport.h"
#include "Catalogues.h"
#include "db/Connection.h"
#include "db/TableInserter.h"
#include "db/schema/DatabaseCreation.h"
#include "editor/DocumentSave.h"
#include "seeds/ClientSeeds.h"
#include "seeds/FeeSeeds.h"
#include "seeds/ShippedDocumentTypes.h"
#include "seeds/ShippedVatCodes.h"

using namespace velmarp;
using namespace velmarp::documents;

namespace {

// measure seeds the database, builds one draft in memory and, in each round, times SaveDocument on
// it as a new document, SaveDocument again on the number just given, and plainInserts of the same
// content. The draft is built once, outside the timings, through the editor's own row reading and
// totals, so the plain inserts start from amounts already worked out. measure doesn't remove the
// saved documents, so later rounds work on fuller tables.
constexpr int kRows = 400;
constexpr int kRuns = 5;

void fill(db::Connection& c) {
    // The fiscal year covers the whole of 2026, so the draft's date of 10 March falls inside it.
    c.execute("INSERT INTO TbEsercizi (escznum, esczanno, esczdatini, esczdatfin, CodVal) VALUES (1, 2026, ?, ?, 'EUR')",
              {Value(QDate(2026, 1, 1)), Value(QDate(2026, 12, 31))});
    c.execute("INSERT INTO Ditta (DtCodice_Ditta) VALUES ('DEMO')");
    schema::AddShippedVatCodes(c);
    schema::AddShippedDocumentTypes(c);
    schema::SeedDemoFeeCodes(c);
    schema::SeedDemoClients(c);
}

DocumentDraft draft(const DocumentContext& ctx) {
    DocumentDraft d;
    // The type is looked up through the context, so fill must have added the shipped document
    // types before draft runs.
    d.type = RecuperoParametriTipoDocumento(ctx, QStringLiteral("NOTA"));
    d.columns = DocGridColumns(d.type, false);
    d.esercizio = 1;
    d.dataDoc = QDateTime(QDate(2026, 3, 10), QTime(0, 0));
    d.causale = d.type.CodCauMag;
    d.codVal = QStringLiteral("EUR");
    d.tipoControparte = QStringLiteral("C");
    d.contropartita = QStringLiteral("000002");
    std::vector<std::vector<QString>> grid;
    // Prices run from 80 to 86, and each fifth row, starting with the first, takes code E15 with a
    // blank rate. For r = 10 the price is 80 + 10 % 7 = 83 and the code E15; for r = 11 they are
    // 84 and 22. That makes 80 rows with E15 and 320 with 22.
    for (int r = 0; r < kRows; ++r) {
        std::vector<QString> cells(d.columns.size());
        // Cells are found by column key, so the draft doesn't depend on the column order. Each key
        // used below must be in the type's layout, because the index found is used as it comes.
        auto set = [&](const char* key, const QString& text) { cells[size_t(DocColumnIndex(d.columns, QString::fromLatin1(key)))] = text; };
        set("articolo", QStringLiteral("CONS"));
        set("descrizione", QStringLiteral("Consulenza %1").arg(r + 1));
        set("Qta", QStringLiteral("1"));
        set("prezzo", QString::number(80 + r % 7));
        set("codiva", r % 5 ? QStringLiteral("22") : QStringLiteral("E15"));
        set("%iva", r % 5 ? QStringLiteral("22") : QString());
        set("codrit", QStringLiteral("R20"));
        set("aliqrit", QStringLiteral("20"));
        grid.push_back(cells);
    }
    EditorEngine engine{EditorSettings{}};
    d.rows = ReadDraftRows(d.columns, grid, {}, engine);
    // Recalc takes no arguments and works on what the engine holds, so it has to follow
    // ReadDraftRows, which is given the same engine.
    d.totals = engine.Recalc();
    return d;
}

// The same header, rows and VAT rows as plain inserts, then removed again.
double plainInserts(db::Connection& c, const DocumentDraft& d, long long numero) {
    return bench::MillisOf([&] {
        db::Transaction t = c.transaction();
        c.execute("INSERT INTO MovMagTestata (Esercizio, Numero, TipoDoc, NumDoc, DataDoc, Causale, TipoControparte, "
                  "Contropartita, CodVal, Imponibile, Imposta, Totale) VALUES (1, ?, 'NOTA', ?, ?, 'VEN', 'C', '000002', "
                  "'EUR', ?, ?, ?)",
                  {Value(numero), Value(numero), Value(d.dataDoc), Value(d.totals.taxable), Value(d.totals.tax),
                   Value(d.totals.total)});
        // The header insert doesn't set ID, so it is read back within the same transaction; the
        // VAT rows below need it as their IDRec.
        const long long id = c.query("SELECT ID FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?", {Value(numero)})
                                 .integer(QStringLiteral("ID"));
        db::TableInserter rows(c, QStringLiteral("MovimentiMagazzino"),
                               {"Esercizio", "Numero", "NumRiga", "Articolo", "Descrizione", "Quantita", "Costounitario",
                                "CodIVA", "Aliquota", "CodRit", "AliqRit", "TotImp", "TotIVA", "TotRiga"});
        long long n = 0;
        // NumRiga counts up from 1 in draft order. The description is taken from the second cell
        // by position, so this line, unlike draft, depends on the column order.
        for (const DraftRow& r : d.rows)
            rows.insert({Value(1), Value(numero), Value(++n), Value(r.amounts.articolo), Value(r.cells[1]),
                         Value(r.amounts.qta), Value(r.amounts.prezzo), Value(r.amounts.codIva), Value(r.amounts.aliqIva),
                         Value(r.amounts.codRit), Value(r.amounts.aliqRit), Value(r.amounts.imponibile),
                         Value(r.amounts.imposta), Value(r.amounts.totale)});
        db::TableInserter vat(c, QStringLiteral("MovMagExt"), {"IDRec", "Tipo", "Codice", "Sng1", "dbl1", "Dbl2"});
        // One row for each entry of the draft's VAT summary, with its rate, taxable amount and
        // tax.
        for (const SummaryEntry& e : d.totals.vat)
            vat.insert({Value(id), Value(QStringLiteral("IVA")), Value(e.code), Value(e.rate), Value(e.taxable), Value(e.amount)});
        t.commit();
        db::Transaction undo = c.transaction();
        c.execute("DELETE FROM MovMagExt WHERE IDRec = ?", {Value(id)});
        c.execute("DELETE FROM MovMagTestata WHERE Esercizio = 1 AND Numero = ?", {Value(numero)});
        undo.commit();
    });
}

void measure(const char* engine, db::Connection& c) {
    fill(c);
    const DocumentContext ctx{c, QStringLiteral("bench"), QString(), QStringLiteral("EUR"), 1};
    DocumentDraft d = draft(ctx);
    std::vector<double> saveNew, saveAgain, plain;
    for (int i = 0; i < kRuns; ++i) {
        // The draft is reused, so each round must turn it back into a new document after the
        // previous round's second save cleared the flag.
        d.newDocument = true;
        SaveOutcome out;
        saveNew.push_back(bench::MillisOf([&] { out = SaveDocument(ctx, d); }));
        // A refused save is only reported; its time still goes into the median, so a message here
        // means the figures can't be used.
        if (!out.saved) std::fprintf(stderr, "not saved\n");
        d.newDocument = false;
        // The number and document number handed back by the first save make the second one address
        // the document just stored.
        d.numero = out.numero;
        d.numDoc = out.numDoc;
        saveAgain.push_back(bench::MillisOf([&] { SaveDocument(ctx, d); }));
        // Rounds use numbers 100000 to 100004, so no two plain headers share a number.
        plain.push_back(plainInserts(c, d, 100000 + i));
    }
    const double n = bench::Median(saveNew), a = bench::Median(saveAgain), p = bench::Median(plain);
    std::printf("editor_save_new_400_rows_%s: %.1f ms\n", engine, n);
    std::printf("editor_save_again_400_rows_%s: %.1f ms\n", engine, a);
    std::printf("editor_plain_inserts_400_rows_%s: %.1f ms\n", engine, p);
    std::printf("editor_save_new_vs_plain_%s: %.1f x\n", engine, n / p);
    std::printf("editor_save_again_vs_plain_%s: %.1f x\n", engine, a / p);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::RunOnBothEngines(argc, argv, QStringLiteral("velmarp_editor_save_bench"),
                                   [](db::Connection& c, const QString& engine) {
                                       c.setCatalogue(&schema::CompanyCatalogue());
                                       db::CreateDatabase(c, schema::CompanyCatalogue());
                                       // qPrintable points into a temporary that lives until this
                                       // call ends: measure may use the name while it runs but
                                       // must not keep it.
                                       measure(qPrintable(engine), c);
                                   });
}
